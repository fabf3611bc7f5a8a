// Real Win32 windows, under wine with an X server of the test's own
// (with-wine-display.sh): a form's child window in a host window shows the
// form's surface, clicks sent as input reach the control under the pointer,
// the mouse stays with the control that got the button down, the timer runs
// from the message loop, and the modal boxes answer as the user did.
#include "TSampleForm.h"
#include "common/win32/WindowCapture.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TNativeWindow.h"
#include "platform/win32/TWin32InputBox.h"

#include <gtest/gtest.h>

// After the form library's headers.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace quillorn
{
namespace
{
using namespace std::chrono_literals;

constexpr COLORREF HostColour = RGB(0x33, 0x66, 0x99);

// Runs the message loop until the condition holds or ten seconds have passed, and returns false in
// the latter case. The condition is tested before the first pump, so one that already holds
// returns at once. It sleeps only when PumpNativeEvents() returns false.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (!PumpNativeEvents())
            Sleep(5);
    }
    return true;
}

// A host program's top-level window, as a plug-in host would give.
class THostWindow
{
public:
    THostWindow()
    {
        FBrush = CreateSolidBrush(HostColour);
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.hbrBackground = FBrush;
        type.lpszClassName = "QuillornTestHost";
        RegisterClassExA(&type);
        // The 400 by 300 is the wanted client area. Adjusting grows the rectangle outwards, so
        // left and top become negative and the window's size is the difference of the edges.
        RECT frame{0, 0, 400, 300};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        FWindow = CreateWindowExA(0, "QuillornTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        UpdateWindow(FWindow);
    }
    ~THostWindow()
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        Destroy();
        UnregisterClassA("QuillornTestHost", GetModuleHandleA(nullptr));
        DeleteObject(FBrush);
    }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    void Destroy()
    {
        if (FWindow != nullptr)
            DestroyWindow(FWindow);
        // Cleared so that the destructor does nothing more after a test has destroyed the window
        // itself.
        FWindow = nullptr;
    }
    HWND Handle() const { return FWindow; }

private:
    HBRUSH FBrush;
    HWND FWindow = nullptr;
};

using win32test::CaptureWindow;
using win32test::cpPrintWindow;
using win32test::cpScreen;
using win32test::TCapture;

// Compares sizes first, so that the pixel loop stays within both bitmaps, and prints the first
// differing pixel to make a failed capture easier to understand.
bool Same(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
            {
                std::fprintf(stderr, "first difference at (%d, %d): %06x, not %06x\n", x, y,
                             a.Pixel(x, y), b.Pixel(x, y));
                return false;
            }
    return true;
}

// Takes a new capture on each round, since the window is painted from the message loop and may lag
// behind the surface. False means that the two still differed when PumpUntil() gave up.
bool WaitUntilShows(TForm& form, TCapture how)
{
    HWND window = static_cast<HWND>(form.Handle());
    bool same = false;
    PumpUntil(
        [&]
        {
            same = Same(CaptureWindow(window, how, form.ClientWidth(), form.ClientHeight()),
                        form.Surface());
            return same;
        });
    return same;
}

// The event happens wherever the pointer is, so PointAt() has to come first. It arrives through
// the system's input queue, so the caller must pump messages before expecting an effect.
void SendMouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// Moves the pointer to a point of the form's client area (or beyond it).
void PointAt(TForm& form, int x, int y)
{
    POINT point{x, y};
    // Negative points are fine here and lie to the left of or above the child window.
    ClientToScreen(static_cast<HWND>(form.Handle()), &point);
    SetCursorPos(point.x, point.y);
    // Lets the form handle the pointer's move before the caller sends a button.
    PumpNativeEvents();
}

// Aims at the middle of the control and returns without waiting for the click to be handled; the
// tests wait with PumpUntil().
void ClickAt(TForm& form, const TControl& control)
{
    const TRect r = control.BoundsRect();
    PointAt(form, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

// The parameter is the way the window's picture is captured, so the test runs once for each way.
class Win32Child : public testing::TestWithParam<TCapture>
{
};

TEST_P(Win32Child, ShowsTheSurfaceInItsHostWindowAndTakesClicks)
{
    THostWindow host;
    ASSERT_NE(host.Handle(), nullptr);
    TSampleForm form;
    form.MoveTo(30, 40);
    // Set before the form is shown, so that its window is created as a child of the host.
    form.SetParentWindow(host.Handle());
    form.SetVisible(true);
    ASSERT_TRUE(form.NativeWindow()->IsOnScreen());
    HWND child = static_cast<HWND>(form.Handle());
    EXPECT_EQ(GetParent(child), host.Handle());
    ASSERT_TRUE(WaitUntilShows(form, GetParam()));

    // A change is shown once the loop ran.
    form.Title->SetCaption("Changed caption");
    ASSERT_TRUE(WaitUntilShows(form, GetParam()));

    ClickAt(form, *form.Right);
    // Waits for the first click before the pointer moves on to the next button.
    ASSERT_TRUE(PumpUntil([&] { return !form.Clicks.empty(); }));
    ClickAt(form, *form.Left);
    ASSERT_TRUE(PumpUntil([&] { return form.Clicks.size() == 2; }));
    EXPECT_EQ(form.Clicks, (std::vector<std::string>{"Right", "Left"}));

    // The host destroys its window first; the form's went with it.
    host.Destroy();
    // Nothing is compared after this; the form just has to cope with both calls although its
    // window no longer exists.
    form.Repaint();
    form.SetVisible(false);
}

INSTANTIATE_TEST_SUITE_P(Capture, Win32Child, testing::Values(cpScreen, cpPrintWindow),
                         [](const testing::TestParamInfo<TCapture>& param)
                         { return param.param == cpScreen ? "Screen" : "PrintWindow"; });

TEST(Win32Window, TheMouseStaysWithTheControlThatGotTheButtonDown)
{
    THostWindow host;
    TSampleForm form;
    form.MoveTo(30, 40);
    form.SetParentWindow(host.Handle());
    form.SetVisible(true);
    ASSERT_TRUE(WaitUntilShows(form, cpScreen));
    const TRect probe = form.Probe->BoundsRect();
    // Points 5 right of and 6 below the probe's corner, hence the "5,6" expected below.
    PointAt(form, probe.Left + 5, probe.Top + 6);
    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return form.Probe->Events.size() == 1; }));
    // Beyond the child window, over the host's client area.
    PointAt(form, -20, -30);
    // The form sits at (30,40) in the host, so (-20,-30) is the host's client point (10,10). The
    // release reaches the probe only because the mouse was captured, and its position is counted
    // from the probe's corner, which makes it negative.
    SendMouse(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(PumpUntil([&] { return form.Probe->Events.size() == 2; }));
    EXPECT_EQ(form.Probe->Events[0], "down " + std::to_string(mbRight) + " 5,6");
    EXPECT_EQ(form.Probe->Events[1], "up " + std::to_string(mbRight) + " " +
                                         std::to_string(-20 - probe.Left) + "," +
                                         std::to_string(-30 - probe.Top));
    EXPECT_GT(form.Probe->Moves, 0);
    // Once the last button is up, the capture must be given back to the system.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Win32Window, TheTimerTicksFromTheMessageLoop)
{
    THostWindow host;
    TSampleForm form;
    form.SetParentWindow(host.Handle());
    form.SetVisible(true);
    form.SetTimerInterval(10);
    ASSERT_TRUE(PumpUntil([&] { return form.Ticks >= 3; }));
    form.SetTimerInterval(0);
    // Ticks arrive through the message loop and nothing was pumped since the timer was stopped, so
    // this count is final. The loop below then waits 100 ms in all, ten of the former intervals,
    // for a tick that must not come.
    const int ticks = form.Ticks;
    for (int i = 0; i < 5; ++i)
    {
        PumpNativeEvents();
        Sleep(20);
    }
    EXPECT_EQ(form.Ticks, ticks);
}

TEST(Win32Window, IsHeadlessWithoutAParentWindow)
{
    TSampleForm form;
    form.SetVisible(true);
    EXPECT_FALSE(form.NativeWindow()->IsOnScreen());
    TSampleForm orphan;
    // A handle that names no window must leave the form off screen, just like having no parent at
    // all.
    orphan.SetParentWindow(reinterpret_cast<WindowHandle>(std::uintptr_t{0x7FFF0}));
    orphan.SetVisible(true);
    EXPECT_FALSE(orphan.NativeWindow()->IsOnScreen());
    HDC screen = GetDC(nullptr);
    // Even a form without a window on screen takes its resolution from the screen.
    EXPECT_EQ(form.PixelsPerInch(), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
}

// Plays the user on another thread: waits for the box, then acts on it.
class TUser
{
public:
    // The thread starts here and is joined by the destructor. The tests put the object in an inner
    // block, so whatever the thread wrote can be read after that block.
    explicit TUser(std::function<void()> act) : FThread(std::move(act)) {}
    ~TUser() { FThread.join(); }
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

private:
    std::thread FThread;
};

// Tries for about ten seconds, 1000 times 10 ms, and returns null if no such window shows up. A
// window that exists but is still hidden does not count, as it may not be ready for input.
HWND WaitForWindow(const char* type, const char* caption)
{
    for (int i = 0; i < 1000; ++i)
    {
        HWND window = FindWindowA(type, caption);
        if (window != nullptr && IsWindowVisible(window) != FALSE)
            return window;
        Sleep(10);
    }
    return nullptr;
}

std::string ClipboardText()
{
    std::string text;
    // Opening fails while another window has the clipboard open, so it is retried for up to about
    // a second.
    for (int i = 0; i < 100 && OpenClipboard(nullptr) == FALSE; ++i)
        Sleep(10);
    if (HANDLE data = GetClipboardData(CF_TEXT))
    {
        if (const char* chars = static_cast<const char*>(GlobalLock(data)))
        {
            // The clipboard keeps ownership of the data, so the text is copied while it is locked
            // and the handle is not freed.
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(Win32InputBox, StartsWithTheTextSelectedCopiesItAndAnswersAsTheUserDid)
{
    struct TSeen
    {
        // Start values that differ from the expected 0 and 20, so an unanswered EM_GETSEL would
        // show.
        DWORD SelStart = 1;
        DWORD SelEnd = 0;
        std::string Copied;
    } seen;
    {
        TUser user(
            [&]
            {
                HWND box = WaitForWindow("QuillornInputBox", "Current settings");
                HWND edit = GetDlgItem(box, TWin32InputBox::EditId);
                // Sent from the user's thread, this waits until the box's thread has answered, so
                // the selection and the copy are complete before Enter is posted.
                SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.SelStart),
                             reinterpret_cast<LPARAM>(&seen.SelEnd));
                SendMessageA(edit, WM_COPY, 0, 0);
                seen.Copied = ClipboardText();
                PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
            });
        std::string text = "Preset1|Tracking=0.5";
        // Blocks in the box's modal loop until the user thread answers it.
        EXPECT_TRUE(InputQuery("Current settings", "Copy and store", text));
        EXPECT_EQ(text, "Preset1|Tracking=0.5");
    }
    EXPECT_EQ(seen.SelStart, 0u);
    // The whole text is selected: 7 characters for "Preset1", 1 for the bar and 12 for
    // "Tracking=0.5".
    EXPECT_EQ(seen.SelEnd, 20u);
    EXPECT_EQ(seen.Copied, "Preset1|Tracking=0.5");

    struct TCase
    {
        const char* Name;
        const char* Typed;
        UINT Key; // 0: the OK button
        bool Confirmed;
        const char* Text;
    };
    // Escape leaves the caller's text as it was, although "xyz" had been typed into the box.
    const TCase cases[] = {
        {"typing replaces the selection, Enter", "Lead 2", VK_RETURN, true, "Lead 2"},
        {"Escape cancels", "xyz", VK_ESCAPE, false, "Preset1"},
        {"the OK button", "by button", 0, true, "by button"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::string text = "Preset1";
        {
            TUser user(
                [&]
                {
                    HWND box = WaitForWindow("QuillornInputBox", "Box");
                    HWND edit = GetDlgItem(box, TWin32InputBox::EditId);
                    // The first character replaces the selected "Preset1" and the following ones
                    // are added behind it.
                    for (const char* p = c.Typed; *p != '\0'; ++p)
                        SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*p), 0);
                    if (c.Key != 0)
                        PostMessageA(edit, WM_KEYDOWN, c.Key, 0);
                    else
                        PostMessageA(GetDlgItem(box, TWin32InputBox::OkId), BM_CLICK, 0, 0);
                });
            EXPECT_EQ(InputQuery("Box", "Prompt", text), c.Confirmed);
        }
        EXPECT_EQ(text, c.Text);
    }
}

TEST(Win32MessageBox, IsAModalBoxThatOkCloses)
{
    std::atomic<bool> found{false};
    {
        TUser user(
            [&]
            {
                char path[MAX_PATH];
                const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
                std::string title(path, length);
                // The box's title is the program's file name without folder and extension:
                // "C:\dir\tests.exe" gives "tests". Without a separator, npos + 1 is 0 and the
                // whole name is kept.
                title = title.substr(title.find_last_of("\\/") + 1);
                title = title.substr(0, title.rfind('.'));
                HWND box = WaitForWindow("#32770", title.c_str());
                found = box != nullptr;
                // Has the effect of pressing OK. ShowMessage() returns only when the box is
                // closed, so without this the test would hang.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            });
        ShowMessage("You have not called RegisterEffect");
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace quillorn
