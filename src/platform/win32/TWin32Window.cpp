/*
 * Ties one HWND to a form: window messages become TNativeWindowEvents calls, and the form's
 * requests become Win32 calls. FormWindowProc finds the object through GWLP_USERDATA and hands the
 * message to HandleMessage; what that declines goes to DefWindowProcA. For painting, Paint lends
 * its device context through FPaintDc while the form runs, and Present draws to it. FWindow is
 * null when no window was made or it is gone, and the operations on the window check this first. A
 * made window holds one use of FormClass, given back by the destructor or by WM_NCDESTROY,
 * whichever comes first.
 */
#include "platform/win32/TWin32Window.h"

#include "platform/ui/TBitmap.h"
#include "platform/win32/TWin32WindowClass.h"

// After the form library's headers (TextOut and DrawText become macros).
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

namespace quillorn
{

namespace
{
// One timer per window: setting it again under the same identifier replaces the running one.
constexpr UINT_PTR TimerId = 1;

HWND AsHwnd(WindowHandle handle)
{
    return static_cast<HWND>(handle);
}

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stored this early because CreateWindowExA sends further messages before it returns, while
    // FWindow is still null. That is why HandleMessage gets the handle as an argument.
    if (message == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<TWin32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window != nullptr)
    {
        try
        {
            std::intptr_t result = 0;
            if (window->HandleMessage(hwnd, message, wParam, lParam, result))
                return result;
        }
        catch (...)
        {
            // Nothing may cross the system's window procedure.
            return 0;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TWin32WindowClass FormClass("QuillornForm", &FormWindowProc);
} // namespace

// Sizes are raised to at least 1, so a requested width of 0 becomes 1. Each early return leaves
// FWindow null, which Valid() reports.
TWin32Window::TWin32Window(const TNativeWindowOptions& options, TNativeWindowEvents& events)
    : FEvents(events), FTopLevel(options.Parent == nullptr),
      FWidth(std::max(options.ClientWidth, 1)), FHeight(std::max(options.ClientHeight, 1))
{
    HWND parent = AsHwnd(options.Parent);
    if (!FTopLevel && IsWindow(parent) == FALSE)
        return;
    const char* className = FormClass.Acquire();
    if (className == nullptr)
        return;
    DWORD style = 0;
    DWORD extended = 0;
    // Starts as the client rectangle. For a top-level window it grows outwards by the caption and
    // border, so the client area keeps the requested place and size; a child has no border and
    // uses it as it is.
    RECT frame{options.Left, options.Top, options.Left + FWidth, options.Top + FHeight};
    if (FTopLevel)
    {
        style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
        AdjustWindowRectEx(&frame, style, FALSE, extended);
    }
    else
    {
        style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }
    HWND hwnd = CreateWindowExA(extended, className, options.Caption.c_str(), style, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                FTopLevel ? nullptr : parent, nullptr,
                                static_cast<HINSTANCE>(FormClass.Instance()), this);
    if (hwnd == nullptr)
    {
        FormClass.Release();
        return;
    }
    FWindow = hwnd;
}

TWin32Window::~TWin32Window()
{
    if (FWindow != nullptr)
    {
        HWND hwnd = AsHwnd(FWindow);
        // No message reaches this object any more.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // With the pointer cleared above, the WM_NCDESTROY sent from here does not reach
        // HandleMessage, so the class is released once, below.
        DestroyWindow(hwnd);
        FWindow = nullptr;
        FormClass.Release();
    }
}

void TWin32Window::SetVisible(bool visible)
{
    // SW_SHOWNA shows a child without activating it; a top-level window is activated.
    if (FWindow != nullptr)
        ShowWindow(AsHwnd(FWindow), visible ? (FTopLevel ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
}

void TWin32Window::SetEnabled(bool enabled)
{
    if (FWindow != nullptr)
        EnableWindow(AsHwnd(FWindow), enabled ? TRUE : FALSE);
}

void TWin32Window::MoveTo(int left, int top)
{
    // The two zeros are a size that SWP_NOSIZE makes the call ignore.
    if (FWindow != nullptr)
        SetWindowPos(AsHwnd(FWindow), nullptr, left, top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::Invalidate(const TRect& area)
{
    if (FWindow == nullptr)
        return;
    const RECT r{area.Left, area.Top, area.Right, area.Bottom};
    // Only marks the area; the drawing follows with a later WM_PAINT. FALSE asks for no erasing,
    // as the surface covers the background.
    InvalidateRect(AsHwnd(FWindow), &r, FALSE);
}

void TWin32Window::Present(const TBitmap& surface, const TRect& area)
{
    if (FWindow == nullptr)
        return;
    // Clipped to the window and to the surface, as the loop below reads the rows without further
    // checks. An area 200 wide on a window of 150 and a surface of 120 leaves 120.
    const TRect a = area.Intersect({0, 0, FWidth, FHeight})
                        .Intersect({0, 0, surface.Width(), surface.Height()});
    if (a.IsEmpty())
        return;
    const int w = a.Width();
    const int h = a.Height();
    // The rows are packed without padding: at 4 bytes a pixel they meet the DIB's four-byte row
    // alignment for any width. The buffer is a member, so its memory is reused by the next call.
    FRows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint32_t* out = FRows.data();
    for (int y = a.Top; y < a.Bottom; ++y)
    {
        // The loop swaps the outer two colour bytes and keeps the middle one: 0x00112233 becomes
        // 0x00332211.
        const TColour* row = surface.ScanLine(y);
        for (int x = a.Left; x < a.Right; ++x)
        {
            // 0x00BBGGRR to the DIB's 0x00RRGGBB (blue in the low byte).
            const TColour c = row[x];
            *out++ = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HWND hwnd = AsHwnd(FWindow);
    // During Paint the lent context is used, which for WM_PRINTCLIENT may not belong to the window
    // at all. Otherwise one is borrowed here and released below.
    HDC dc = FPaintDc != nullptr ? static_cast<HDC>(FPaintDc) : GetDC(hwnd);
    if (dc == nullptr)
        return;
    // The source origin is 0, 0 because FRows holds just the clipped area, not the whole surface.
    SetDIBitsToDevice(dc, a.Left, a.Top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), FRows.data(), &info, DIB_RGB_COLORS);
    if (FPaintDc == nullptr)
        ReleaseDC(hwnd, dc);
}

void TWin32Window::SetMouseCapture(bool captured)
{
    if (FWindow == nullptr)
        return;
    HWND hwnd = AsHwnd(FWindow);
    // Capture is released only if this window holds it, so another window's capture is left alone.
    if (captured)
        SetCapture(hwnd);
    else if (GetCapture() == hwnd)
        ReleaseCapture();
}

void TWin32Window::SetTimer(int milliseconds)
{
    if (FWindow == nullptr)
        return;
    HWND hwnd = AsHwnd(FWindow);
    // The :: is needed, as the member function of the same name hides the Win32 one.
    if (milliseconds > 0)
        ::SetTimer(hwnd, TimerId, static_cast<UINT>(milliseconds), nullptr);
    else
        KillTimer(hwnd, TimerId);
}

void TWin32Window::Paint(void* dc, const TRect& area)
{
    FPaintDc = dc;
    // The destructor clears FPaintDc even when NativePaint throws. FormWindowProc swallows the
    // exception, and a later Present would otherwise draw to a context that is no longer valid.
    struct TReset
    {
        void*& Dc;
        ~TReset() { Dc = nullptr; }
    } reset{FPaintDc};
    FEvents.NativePaint(area);
}

bool TWin32Window::HandleMessage(WindowHandle window, unsigned int message, std::uintptr_t wParam,
                                 std::intptr_t lParam, std::intptr_t& result)
{
    HWND hwnd = AsHwnd(window);
    // The coordinates are signed: a low word of 0xFFFB reads as -5, which occurs when the mouse is
    // captured and left of the window. They mean something for the mouse messages only.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    result = 0;
    // Each case calls the form last: a handler may destroy this window.
    switch (message)
    {
    case WM_ERASEBKGND:
        result = 1; // every pixel comes from the surface
        return true;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        const RECT& r = paint.rcPaint;
        // Pairs BeginPaint with EndPaint on every way out, an exception from the form included.
        struct TEnd
        {
            HWND Window;
            PAINTSTRUCT& Paint;
            ~TEnd() { EndPaint(Window, &Paint); }
        } end{hwnd, paint};
        if (dc != nullptr && r.right > r.left && r.bottom > r.top)
            Paint(dc, {r.left, r.top, r.right, r.bottom});
        return true;
    }
    case WM_PRINTCLIENT:
        // Here wParam is the sender's device context, and the whole client area is drawn since
        // there is no update rectangle.
        Paint(reinterpret_cast<void*>(wParam), {0, 0, FWidth, FHeight});
        return true;
    case WM_LBUTTONDOWN:
        // A click does not give a child window the keyboard focus by itself. SetFocus sends its
        // messages at once, so a form gaining the focus hears of it before the mouse press.
        SetFocus(hwnd);
        FEvents.NativeMouseDown(mbLeft, x, y);
        return true;
    case WM_RBUTTONDOWN:
        FEvents.NativeMouseDown(mbRight, x, y);
        return true;
    case WM_MBUTTONDOWN:
        FEvents.NativeMouseDown(mbMiddle, x, y);
        return true;
    case WM_LBUTTONUP:
        FEvents.NativeMouseUp(mbLeft, x, y);
        return true;
    case WM_RBUTTONUP:
        FEvents.NativeMouseUp(mbRight, x, y);
        return true;
    case WM_MBUTTONUP:
        FEvents.NativeMouseUp(mbMiddle, x, y);
        return true;
    case WM_MOUSEMOVE:
        FEvents.NativeMouseMove(x, y);
        return true;
    case WM_SETFOCUS:
        FEvents.NativeFocus(true);
        return true;
    case WM_KILLFOCUS:
        FEvents.NativeFocus(false);
        return true;
    case WM_TIMER:
        if (wParam != TimerId)
            return false;
        FEvents.NativeTimer();
        return true;
    case WM_CLOSE:
        if (!FTopLevel)
            return false;
        // The default handling would destroy the window. Hiding it keeps the handle valid until
        // the owner, seeing CloseRequested, deletes the object.
        FCloseRequested = true;
        ShowWindow(hwnd, SW_HIDE);
        return true;
    case WM_NCDESTROY:
        // Destroyed with its parent: the object outlives the window.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        // A null handle makes the destructor skip its own DestroyWindow and Release. Returning
        // false still lets DefWindowProcA finish its part.
        FWindow = nullptr;
        FormClass.Release();
        return false;
    default:
        return false;
    }
}

} // namespace quillorn
