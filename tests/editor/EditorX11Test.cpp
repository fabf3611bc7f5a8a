// The editor in a real X11 window, as a host embeds it: DelphiCreateEditor
// with a window of another client as the parent (the library's editor thread
// then runs the editor), under an X server of the test's own. What the window
// shows must be the headless picture of the same settings, and a click on a
// preset button in it must change the parameters the host reads back.
#include "QuillornProduct.h"
#include "ScreenTools.h"
#include "editor/tQuillornEditForm.h"
#include "engine/tQuillorn.h"
#include "host/QuillornExports.h"
#include "host/TEditorThread.h"
#include "host/TEffectRegistration.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines None.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace quillorn
{
namespace
{
using namespace std::chrono_literals;

// A top-level window of another connection, as a host's plug-in frame is.
class THostWindow
{
public:
    THostWindow()
    {
        FDisplay = XOpenDisplay(nullptr);
        if (FDisplay == nullptr)
            return;
        const int screen = DefaultScreen(FDisplay);
        FWindow = XCreateSimpleWindow(FDisplay, RootWindow(FDisplay, screen), 0, 0, 900, 420, 0, 0,
                                      0x336699);
        XStoreName(FDisplay, FWindow, "Host");
        XMapWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~THostWindow()
    {
        if (FDisplay == nullptr)
            return;
        XDestroyWindow(FDisplay, FWindow);
        XCloseDisplay(FDisplay);
    }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    bool Made() const { return FDisplay != nullptr; }
    QuillornWindow Handle() const
    {
        return reinterpret_cast<QuillornWindow>(static_cast<std::uintptr_t>(FWindow));
    }

private:
    Display* FDisplay = nullptr;
    Window FWindow = None;
};

std::string Hex(QuillornWindow window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
    return text;
}

// The settings both editors are given by their hosts.
void GiveSettings(QuillornEffect effect)
{
    DelphiSetParameter(effect, piFiltAmt, 0.8f);
    DelphiSetParameter(effect, piOsc1Wave, 1.0f);
}

// The headless editor after the same preset press as the real one.
const TBitmap& ShownAfterDubBass(TForm* headless)
{
    auto* editor = dynamic_cast<tQuillornEditForm*>(headless);
    editor->SelectPreset(8);
    editor->Repaint();
    return editor->Surface();
}

template <class F> bool WaitFor(F&& done)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(EditorX11, AChildOfAHostWindowShowsTheHeadlessPictureAndTakesClicks)
{
    BuildFactoryPresets();
    RegisterEffect(product::EffectName, product::EffectDesc, product::EffectHelpFile,
                   product::PropertiesName, product::EffectCLSID, product::PropertiesCLSID,
                   &tQuillorn::CreateInstance, &tQuillornEditForm::CreateInstance);
    THostWindow host;
    ASSERT_TRUE(host.Made()) << "no X server";

    // The headless picture: an editor on this thread, without a parent.
    const QuillornEffect reference = DelphiCreateEffect();
    QuillornWindow referenceWindow = nullptr;
    QuillornEditor referenceEditor = 0;
    DelphiCreateEditor(0, nullptr, &referenceWindow, &referenceEditor);
    DelphiConnectEditor(reference, referenceEditor);
    GiveSettings(reference);
    auto* headless = reinterpret_cast<TForm*>(referenceEditor);
    headless->Repaint();
    EXPECT_EQ(TEditorThread::Running(), nullptr) << "a headless editor stays on the host's thread";

    // The real one, in the host's window, set from this thread.
    const QuillornEffect effect = DelphiCreateEffect();
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    ASSERT_EQ(DelphiCreateEditor(0, host.Handle(), &window, &editor), 0);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(TEditorThread::Running(), nullptr);
    DelphiConnectEditor(effect, editor);
    GiveSettings(effect);
    EXPECT_TRUE(WaitUntilWindowShows(
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)), headless->Surface()));

    // Dub Bass: preset button 8, at 550, 14 (24 x 34).
    const std::string click =
        "xdotool mousemove --sync --window " + Hex(window) + " 562 31 click 1";
    DelphiSetParamsDirty(effect, 0);
    ASSERT_EQ(RunCommand(click), 0) << click;
    EXPECT_TRUE(WaitFor([&] { return DelphiGetParamsDirty(effect) == -1; }));
    EXPECT_TRUE(WaitFor([&] { return DelphiGetParameter(effect, piOsc2Vol) == 0.007f; }));
    EXPECT_EQ(DelphiGetParameter(effect, piFiltAmt), 0.0f);
    EXPECT_EQ(DelphiGetParameter(effect, piFilePoles), 0.0f);

    // Repainting every control is handed to the editor's thread too.
    EXPECT_EQ(DelphiFocusEditor(effect), 0);
    EXPECT_TRUE(
        WaitUntilWindowShows(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)),
                             ShownAfterDubBass(headless)));

    DelphiDestroyEditor(effect);
    EXPECT_EQ(TEditorThread::Running(), nullptr) << "the thread ends with its last editor";
    DelphiFreeEffect(effect);
    DelphiDestroyEditor(reference);
    DelphiFreeEffect(reference);
}

} // namespace
} // namespace quillorn
