// The entry points of the Win32 window back end. A child window needs a
// parent HWND: with none (and not top-level), or a parent that is no window,
// the headless window stands in. QUILLORN_HEADLESS=1 in the environment keeps
// everything headless, boxes included (tests of off-screen forms).
#include "platform/ui/THeadlessWindow.h"
#include "platform/ui/TNativeWindow.h"
#include "platform/win32/TWin32InputBox.h"
#include "platform/win32/TWin32Window.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace quillorn
{

namespace
{
bool HeadlessForced()
{
    const char* value = std::getenv("QUILLORN_HEADLESS");
    return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

// The program's file name without its folder and extension, as the title of
// a message box.
std::string ProgramName()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}
} // namespace

std::unique_ptr<TNativeWindow> CreateNativeWindow(const TNativeWindowOptions& options,
                                                  TNativeWindowEvents& events)
{
    if ((options.Parent == nullptr && !options.TopLevel) || HeadlessForced())
        return std::make_unique<THeadlessWindow>(options);
    auto window = std::make_unique<TWin32Window>(options, events);
    if (!window->Valid())
        return std::make_unique<THeadlessWindow>(options);
    return window;
}

bool PumpNativeEvents()
{
    // For programs and tests without a message loop of their own; under a
    // host, the host's loop delivers the messages.
    bool delivered = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE)
    {
        if (message.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
        delivered = true;
    }
    return delivered;
}

void NativeShowMessage(std::string_view text)
{
    if (HeadlessForced())
    {
        THeadlessWindow::ShowMessage(text);
        return;
    }
    const std::string message(text);
    const std::string title = ProgramName();
    HWND owner = GetActiveWindow();
    if (MessageBoxA(owner, message.c_str(), title.c_str(),
                    MB_OK | (owner == nullptr ? MB_TASKMODAL : 0)) == 0)
        THeadlessWindow::ShowMessage(text);
}

bool NativeInputQuery(std::string_view caption, std::string_view prompt, std::string& text)
{
    if (!HeadlessForced())
    {
        TWin32InputBox box(caption, prompt, text);
        const bool confirmed = box.Run();
        if (box.Made())
        {
            if (confirmed)
                text = box.Text();
            return confirmed;
        }
    }
    return THeadlessWindow::InputQuery(caption, prompt, text);
}

int NativeScreenPixelsPerInch()
{
    if (HeadlessForced())
        return THeadlessWindow::ScreenPixelsPerInch();
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return THeadlessWindow::ScreenPixelsPerInch();
    const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return ppi > 0 ? ppi : 96;
}

} // namespace quillorn
