#pragma once
// A form's native window on Win32: a child window (WS_CHILD) of the host's
// HWND, or a top-level window of its own, of a window class registered by
// the back end. WM_PAINT and WM_PRINTCLIENT ask the form to paint, and its
// surface goes to the window with SetDIBitsToDevice (TColour, red in the low
// byte, turned into the DIB's blue-green-red order); the mouse buttons, moves,
// focus and WM_TIMER go to the form, and SetCapture holds the mouse while the
// form captures it. The messages come from the loop of the thread that made
// the window: the host's own, or PumpNativeEvents for programs without one.
//
// This header leaves <windows.h> out (the handles are kept as the interface's
// WindowHandle). A window that its parent's destruction took away is gone;
// the object then does nothing more. Thread: [ui], the thread that made it.

#include "platform/ui/TNativeWindow.h"

#include <cstdint>
#include <vector>

namespace quillorn
{

class TWin32Window : public TNativeWindow
{
public:
    // Valid() tells whether the window was made (a parent that is no window
    // makes none).
    TWin32Window(const TNativeWindowOptions& options, TNativeWindowEvents& events);
    ~TWin32Window() override;
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    bool Valid() const { return FWindow != nullptr; }

    WindowHandle Handle() const override { return FWindow; }
    bool IsOnScreen() const override { return true; }
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void MoveTo(int left, int top) override;
    void Invalidate(const TRect& area) override;
    void Present(const TBitmap& surface, const TRect& area) override;
    void SetMouseCapture(bool captured) override;
    void SetTimer(int milliseconds) override;

    // The close box of a top-level window was used; the window was hidden.
    bool CloseRequested() const { return FCloseRequested; }

    // The window procedure's work for the window (which may still be being
    // created): true when the message was handled, with its result.
    bool HandleMessage(WindowHandle window, unsigned int message, std::uintptr_t wParam,
                       std::intptr_t lParam, std::intptr_t& result);

private:
    void Paint(void* dc, const TRect& area);

    TNativeWindowEvents& FEvents;
    WindowHandle FWindow = nullptr;
    void* FPaintDc = nullptr; // while painting
    bool FTopLevel;
    bool FCloseRequested = false;
    int FWidth;
    int FHeight;
    std::vector<std::uint32_t> FRows; // the converted area
};

} // namespace quillorn
