// The editor of the built DLL in a real Win32 window, as a host embeds it:
// loaded by path, DelphiCreateEditor with a window of the host's as the
// parent, the host's message loop delivering its messages; under wine, on an
// X server of the test's own. What the window shows must be the headless
// picture of the same settings (drawn by an editor in this program), and a
// click on a preset button in it must change the parameters the host reads
// back.
#include "common/LoadedLibrary.h"
#include "common/win32/WindowCapture.h"
#include "editor/tQuillornEditForm.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "platform/ui/TNativeWindow.h"

#include <gtest/gtest.h>

// After the form library's headers.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace quillorn
{
namespace
{
using namespace std::chrono_literals;
using namespace quillorn::testing;

// Runs the host's message loop until done() holds, for up to ten seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        MSG message;
        bool any = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE)
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            any = true;
        }
        if (!any)
            Sleep(5);
    }
    return true;
}

// The host program's window that it gives the plug-in's editor.
class THostWindow
{
public:
    THostWindow()
    {
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        type.lpszClassName = "QuillornEditorHost";
        RegisterClassExA(&type);
        RECT frame{0, 0, 900, 420};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        FWindow = CreateWindowExA(0, "QuillornEditorHost", "Host",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        UpdateWindow(FWindow);
    }
    ~THostWindow()
    {
        DestroyWindow(FWindow);
        UnregisterClassA("QuillornEditorHost", GetModuleHandleA(nullptr));
    }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    HWND Handle() const { return FWindow; }

private:
    HWND FWindow = nullptr;
};

int Differences(const TBitmap& a, const TBitmap& b, TPoint& first)
{
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y) && count++ == 0)
                first = {x, y};
    return count;
}

void Settings(const TQuillornExports& api, QuillornEffect effect)
{
    api.SetParameter(effect, piFiltAmt, 0.8f);
    api.SetParameter(effect, piOsc1Wave, 1.0f);
}

void ClickAt(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    INPUT input[2]{};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof input[0]);
}

TEST(EditorWin32, AChildOfAHostWindowShowsTheHeadlessPictureAndTakesClicks)
{
    const TQuillornExports& api = Api();
    ASSERT_NE(api.CreateEditor, nullptr);

    // The headless picture: an editor of this program without a window.
    BuildFactoryPresets();
    tQuillorn reference;
    tQuillornEditForm headless;
    reference.ConnectEditor(&headless);
    reference.SetParameter(piFiltAmt, 0.8f);
    reference.SetParameter(piOsc1Wave, 1.0f);
    headless.Repaint();

    THostWindow host;
    ASSERT_NE(host.Handle(), nullptr);
    const QuillornEffect effect = api.CreateEffect();
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    ASSERT_EQ(api.CreateEditor(0, host.Handle(), &window, &editor), 0);
    HWND child = static_cast<HWND>(window);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), host.Handle());
    api.ConnectEditor(effect, editor);
    Settings(api, effect);

    TBitmap shown;
    TPoint first;
    int differences = -1;
    PumpUntil(
        [&]
        {
            shown = win32test::CaptureWindow(child, win32test::cpScreen, 829, 387);
            differences = Differences(shown, headless.Surface(), first);
            return differences == 0;
        });
    EXPECT_EQ(differences, 0) << "first at (" << first.X << ", " << first.Y << "): " << std::hex
                              << shown.Pixel(first.X, first.Y) << ", not "
                              << headless.Surface().Pixel(first.X, first.Y);

    // Dub Bass: preset button 8, at 550, 14 (24 x 34).
    api.SetParamsDirty(effect, 0);
    ClickAt(child, 562, 31);
    EXPECT_TRUE(PumpUntil([&] { return api.GetParameter(effect, piOsc2Vol) == 0.007f; }));
    EXPECT_EQ(api.GetParamsDirty(effect), -1);
    EXPECT_EQ(api.GetParameter(effect, piFiltAmt), 0.0f);

    api.DestroyEditor(effect);
    EXPECT_FALSE(IsWindow(child));
    api.FreeEffect(effect);
}

} // namespace
} // namespace quillorn
