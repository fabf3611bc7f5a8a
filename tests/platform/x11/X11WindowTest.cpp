// Real X11 windows under the X server that with-xvfb.sh starts: what a form
// shows on the screen is its surface, clicks sent from outside (xdotool) reach
// the control under the pointer, the pointer stays with the control that got
// the button down, and the timer runs from PumpNativeEvents.
// GoogleTest before Xlib, whose None and Bool macros it would not survive.
#include <gtest/gtest.h>

#include "ScreenTools.h"
#include "TSampleForm.h"

#include "platform/ui/TNativeWindow.h"
#include "platform/x11/TX11Display.h"
#include "platform/x11/TX11Window.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillorn
{
namespace
{

unsigned long Xid(TForm& form)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(form.Handle()));
}

std::string Hex(unsigned long window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// Clicks the middle of the control with button 1, through the X server.
void Click(TForm& form, const TControl& control)
{
    const TRect r = control.BoundsRect();
    const std::string command = "xdotool mousemove --sync --window " + Hex(Xid(form)) + " " +
                                std::to_string((r.Left + r.Right) / 2) + " " +
                                std::to_string((r.Top + r.Bottom) / 2) + " click 1";
    ASSERT_EQ(RunCommand(command), 0) << command;
}

// A top-level window of another client, as a host's editor frame would be.
class TForeignParent
{
public:
    TForeignParent()
    {
        FDisplay = XOpenDisplay(nullptr);
        if (FDisplay == nullptr)
            return;
        const int screen = DefaultScreen(FDisplay);
        FWindow = XCreateSimpleWindow(FDisplay, RootWindow(FDisplay, screen), 0, 0, 400, 300, 0, 0,
                                      0x336699);
        XStoreName(FDisplay, FWindow, "Foreign host");
        XMapWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~TForeignParent()
    {
        if (FDisplay == nullptr)
            return;
        Destroy();
        XCloseDisplay(FDisplay);
    }
    TForeignParent(const TForeignParent&) = delete;
    TForeignParent& operator=(const TForeignParent&) = delete;

    void Destroy()
    {
        if (FWindow == None)
            return;
        XDestroyWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
        FWindow = None;
    }
    WindowHandle Handle() const
    {
        return reinterpret_cast<WindowHandle>(static_cast<std::uintptr_t>(FWindow));
    }
    unsigned long Xid() const { return FWindow; }

private:
    Display* FDisplay = nullptr;
    Window FWindow = None;
};

TEST(X11Window, DisplayIsThere)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under with-xvfb.sh";
    EXPECT_EQ(std::getenv("QUILLORN_HEADLESS"), nullptr);
}

// With and without MIT-SHM.
class X11TopLevel : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { TX11Display::SetSharedMemoryAllowed(GetParam()); }
    void TearDown() override { TX11Display::SetSharedMemoryAllowed(true); }
};

TEST_P(X11TopLevel, ShowsTheSurfaceRepaintsWhatChangedAndTakesClicks)
{
    TSampleForm form;
    form.SetTopLevel(true);
    form.MoveTo(20, 30);
    form.SetVisible(true);
    auto* window = dynamic_cast<TX11Window*>(form.NativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsOnScreen());
    EXPECT_EQ(window->SharedMemory(), GetParam());
    ASSERT_TRUE(WaitUntilWindowShows(Xid(form), form.Surface()));

    // A change is shown after the next pump.
    form.Title->SetCaption("Changed caption");
    ASSERT_TRUE(WaitUntilWindowShows(Xid(form), form.Surface()));

    Click(form, *form.Right);
    ASSERT_TRUE(PumpUntil([&] { return !form.Clicks.empty(); }));
    Click(form, *form.Left);
    ASSERT_TRUE(PumpUntil([&] { return form.Clicks.size() == 2; }));
    EXPECT_EQ(form.Clicks, (std::vector<std::string>{"Right", "Left"}));
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, X11TopLevel, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param)
                         { return param.param ? "MitShm" : "PlainPutImage"; });

TEST(X11Window, ChildOfAForeignWindowShowsTheSurfaceInPlaceAndOutlivesItsParent)
{
    TForeignParent parent;
    ASSERT_NE(parent.Xid(), 0u);
    TSampleForm form;
    form.MoveTo(30, 40);
    form.SetParentWindow(parent.Handle());
    form.SetVisible(true);
    ASSERT_NE(dynamic_cast<TX11Window*>(form.NativeWindow()), nullptr);
    ASSERT_TRUE(WaitUntilWindowShows(Xid(form), form.Surface()));

    // In the parent's picture, at its place.
    const std::vector<std::uint8_t> host = GrabWindow(parent.Xid());
    ASSERT_EQ(host.size(), 400u * 300u * 3u);
    const std::vector<std::uint8_t> own = RgbOf(form.Surface());
    for (int y = 0; y < TSampleForm::Height; ++y)
    {
        const auto row = static_cast<std::size_t>(y) * TSampleForm::Width * 3;
        const auto hostRow = (static_cast<std::size_t>(y + 40) * 400 + 30) * 3;
        ASSERT_TRUE(
            std::equal(own.begin() + static_cast<std::ptrdiff_t>(row),
                       own.begin() + static_cast<std::ptrdiff_t>(row) + TSampleForm::Width * 3,
                       host.begin() + static_cast<std::ptrdiff_t>(hostRow)))
            << "row " << y;
    }
    // The parent's own background around it.
    EXPECT_EQ(host[0], 0x33);
    EXPECT_EQ(host[1], 0x66);
    EXPECT_EQ(host[2], 0x99);

    Click(form, *form.Left);
    ASSERT_TRUE(PumpUntil([&] { return !form.Clicks.empty(); }));
    EXPECT_EQ(form.Clicks, std::vector<std::string>{"Left"});

    // The host destroys its window first; the form's window went with it.
    parent.Destroy();
    form.Title->SetCaption("After the parent");
    for (int i = 0; i < 20; ++i)
        PumpNativeEvents();
    form.Repaint();
    EXPECT_TRUE(form.NativeWindow()->IsOnScreen());
}

TEST(X11Window, ThePointerStaysWithTheControlThatGotTheButtonDown)
{
    TSampleForm form;
    form.SetTopLevel(true);
    form.MoveTo(100, 100);
    form.SetVisible(true);
    ASSERT_TRUE(WaitUntilWindowShows(Xid(form), form.Surface()));
    const TRect probe = form.Probe->BoundsRect();
    // Down on the probe, away beyond the window's left and top edges, up there.
    const std::string command = "xdotool mousemove --sync --window " + Hex(Xid(form)) + " " +
                                std::to_string(probe.Left + 5) + " " +
                                std::to_string(probe.Top + 6) +
                                " mousedown 3 sleep 0.1 mousemove --sync 10 10 sleep 0.1 mouseup 3";
    ASSERT_EQ(RunCommand(command), 0);
    ASSERT_TRUE(PumpUntil([&] { return form.Probe->Events.size() == 2; }));
    EXPECT_EQ(form.Probe->Events[0], "down " + std::to_string(mbRight) + " 5,6");
    // The window is at (100, 100): the pointer at (10, 10) of the screen is
    // at (-90, -90) of the window, (-108, -182) of the probe.
    EXPECT_EQ(form.Probe->Events[1], "up " + std::to_string(mbRight) + " " +
                                         std::to_string(10 - 100 - probe.Left) + "," +
                                         std::to_string(10 - 100 - probe.Top));
    EXPECT_GT(form.Probe->Moves, 0);
    EXPECT_EQ(form.MouseCaptureControl(), nullptr);
    EXPECT_TRUE(form.Clicks.empty());
}

TEST(X11Window, TheTimerTicksFromThePump)
{
    TSampleForm form;
    form.SetTopLevel(true);
    form.SetVisible(true);
    form.SetTimerInterval(10);
    ASSERT_TRUE(PumpUntil([&] { return form.Ticks >= 3; }));
    form.SetTimerInterval(0);
    const int ticks = form.Ticks;
    for (int i = 0; i < 5; ++i)
    {
        PumpNativeEvents();
        TX11Display::Current()->Wait(20);
    }
    EXPECT_EQ(form.Ticks, ticks);
}

TEST(X11Window, FallsBackToHeadlessWhereNoWindowCanBeMade)
{
    TSampleForm offScreen; // neither a parent nor top-level
    offScreen.SetVisible(true);
    EXPECT_FALSE(offScreen.NativeWindow()->IsOnScreen());

    TSampleForm orphan; // a parent that is no window
    orphan.SetParentWindow(reinterpret_cast<WindowHandle>(std::uintptr_t{0x3FFFFFF}));
    orphan.SetVisible(true);
    EXPECT_FALSE(orphan.NativeWindow()->IsOnScreen());

    setenv("QUILLORN_HEADLESS", "1", 1);
    TSampleForm forced;
    forced.SetTopLevel(true);
    forced.SetVisible(true);
    EXPECT_FALSE(forced.NativeWindow()->IsOnScreen());
    EXPECT_EQ(NativeScreenPixelsPerInch(), 96);
    unsetenv("QUILLORN_HEADLESS");
}

TEST(X11Window, PixelsPerInchComeFromTheScreenSize)
{
    const char* dpi = std::getenv("QUILLORN_XVFB_DPI");
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(NativeScreenPixelsPerInch(), std::atoi(dpi));
    TSampleForm form;
    EXPECT_EQ(form.PixelsPerInch(), std::atoi(dpi));
}

} // namespace
} // namespace quillorn
