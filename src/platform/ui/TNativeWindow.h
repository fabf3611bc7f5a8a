#pragma once
// The native window under a form, and the entry points of the window back end.
//
// A back end is a library target that defines the five functions at the end of
// this header; a program or plug-in links exactly one of them:
//   quillorn_window_headless  off-screen only (tests, servers)
//   quillorn_window_x11       X11 windows (Linux)
//   quillorn_window_win32     Win32 windows (the Windows DLL)
// and `quillorn_window` names the one the build uses. A back end that cannot
// make a window of its kind (no display, a parent handle of 0 for a child
// window) makes a THeadlessWindow instead, so forms work everywhere.
//
// Threads: everything here is [ui]. A window is created, used and destroyed
// on one thread, the user-interface thread, and its events are delivered on
// that thread: from the host's message loop (Win32) or from PumpNativeEvents,
// which that thread calls regularly (X11 has no shared message loop). No part
// of it may be touched from the audio thread.
//
// Win32 sources: <windows.h> turns TextOut and DrawText into macros; include
// it after the form library's headers and do not call those two members from
// such a source (or #undef them first).
//
// The window's pixels are the form's surface, a TBitmap of TColour values (red
// in the low byte); a back end converts them for the screen in Present.

#include "platform/ui/TMouseButton.h"
#include "platform/ui/TRect.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillorn
{

class TBitmap;

// HWND on Windows, the XID of a Window on X11 (stored in the pointer's bits),
// a distinct token for headless windows. nullptr is no window.
using WindowHandle = void*;

struct TNativeWindowOptions
{
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Left = 0; // in the parent's client area (or on the screen)
    int Top = 0;
    // A child window of Parent (WS_CHILD on Win32, an X11 child window), or,
    // with Parent nullptr and TopLevel set, a window of its own on the screen.
    // Parent nullptr without TopLevel gives a headless window.
    WindowHandle Parent = nullptr;
    bool TopLevel = false;
    // The title of a top-level window.
    std::string Caption;
};

// What a native window tells its form. Coordinates are in the client area;
// positions outside it occur while the mouse is captured.
class TNativeWindowEvents
{
public:
    // The area must be shown: the form brings its surface up to date and
    // calls Present (at least) for the area. Comes after Invalidate and when
    // the window was exposed.
    virtual void NativePaint(const TRect& area) = 0;
    virtual void NativeMouseDown(TMouseButton button, int x, int y) = 0;
    virtual void NativeMouseMove(int x, int y) = 0;
    virtual void NativeMouseUp(TMouseButton button, int x, int y) = 0;
    virtual void NativeFocus(bool focused) = 0;
    // The interval set by SetTimer has passed.
    virtual void NativeTimer() = 0;

protected:
    ~TNativeWindowEvents() = default;
};

// Created hidden, for one TNativeWindowEvents (the form) that outlives it; no
// event is delivered after destruction. The destructor destroys the window (a
// back end copes with a window that its parent's destruction already took
// away).
class TNativeWindow
{
public:
    virtual ~TNativeWindow() = default;

    virtual WindowHandle Handle() const = 0;
    // False for the headless fallback.
    virtual bool IsOnScreen() const = 0;

    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0; // a disabled window gets no mouse events
    virtual void MoveTo(int left, int top) = 0;

    // Asks for a NativePaint of the area soon (Win32: InvalidateRect; X11:
    // at the next PumpNativeEvents). Never calls back from inside.
    virtual void Invalidate(const TRect& area) = 0;
    // Copies the area of the surface (ClientWidth x ClientHeight) to the
    // screen now.
    virtual void Present(const TBitmap& surface, const TRect& area) = 0;
    // While captured, the window gets the mouse events even outside itself.
    virtual void SetMouseCapture(bool captured) = 0;
    // NativeTimer every interval milliseconds; 0 stops it.
    virtual void SetTimer(int milliseconds) = 0;
    // Offers text to other programs to paste, as the clipboard's contents
    // (X11: and the PRIMARY selection), until another program takes them;
    // nothing where the back end has no clipboard of its own.
    virtual void OfferText(std::string_view text) { (void)text; }
};

// The back end's entry points, all [ui].

// Never fails: gives a THeadlessWindow when no real window can be made.
std::unique_ptr<TNativeWindow> CreateNativeWindow(const TNativeWindowOptions& options,
                                                  TNativeWindowEvents& events);
// Delivers the pending events of every window of this thread (X11) and returns
// whether there were any; does nothing where the host's loop delivers them.
bool PumpNativeEvents();
// Modal boxes; without a display they write to standard error and answer as
// the default button would (InputQuery: OK, the text unchanged).
void NativeShowMessage(std::string_view text);
bool NativeInputQuery(std::string_view caption, std::string_view prompt, std::string& text);
// The screen's pixels per inch (96 when unknown or headless).
int NativeScreenPixelsPerInch();

} // namespace quillorn
