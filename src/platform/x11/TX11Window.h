#pragma once
// A form's native window on X11: a child window of a given parent window (an
// XID in the handle's bits, the way hosts embed plug-in editors) or a
// top-level window of its own, on the calling thread's connection
// (TX11Display). It shows the form's surface through a TX11Image, reports
// exposure, buttons 1 to 3, pointer motion and focus to the form, grabs the
// pointer while the form holds the mouse, and keeps the form's timer, which
// Pump delivers. Paints asked for by Invalidate and by exposure are gathered
// and delivered at the next Pump.
//
// The back end's own windows (the modal boxes) also get keys, the window
// manager's close request, and can own the PRIMARY and CLIPBOARD selections.
//
// A window whose parent was destroyed is gone with it; the object then does
// nothing more. Thread: [ui], the thread that made it.

#include "platform/ui/TNativeWindow.h"
#include "platform/x11/TX11Image.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace quillorn
{

class TX11Display;

// What the back end's own windows hear beyond a form's events.
class TX11WindowListener
{
public:
    // text: what the key types (Latin-1), empty for keys that type nothing.
    virtual void X11KeyPress(KeySym key, unsigned int state, std::string_view text) = 0;
    // The window manager's close button.
    virtual void X11CloseRequest() = 0;

protected:
    ~TX11WindowListener() = default;
};

class TX11Window : public TNativeWindow
{
public:
    using TClock = std::chrono::steady_clock;

    // Takes over one use of the display (TX11Display::Acquire), given back
    // when the window is destroyed. Valid() tells whether the server made the
    // window (a parent that is no window makes none).
    TX11Window(TX11Display& display, const TNativeWindowOptions& options,
               TNativeWindowEvents& events);
    ~TX11Window() override;
    TX11Window(const TX11Window&) = delete;
    TX11Window& operator=(const TX11Window&) = delete;

    bool Valid() const { return FWindow != None; }
    Window Xid() const { return FWindow; }
    // Mapped on the screen (as far as the events delivered so far tell), and
    // not destroyed with its parent.
    bool Mapped() const { return FMapped; }
    bool Gone() const { return FGone; }

    WindowHandle Handle() const override;
    bool IsOnScreen() const override { return true; }
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override { FEnabled = enabled; }
    void MoveTo(int left, int top) override;
    void Invalidate(const TRect& area) override;
    void Present(const TBitmap& surface, const TRect& area) override;
    void SetMouseCapture(bool captured) override;
    void SetTimer(int milliseconds) override;
    // Both the PRIMARY selection and the CLIPBOARD.
    void OfferText(std::string_view text) override;

    // Whether the surface goes through MIT-SHM.
    bool SharedMemory() const { return FImage != nullptr && FImage->SharedMemory(); }
    // The window manager asked a top-level window without a listener to
    // close; the window was hidden.
    bool CloseRequested() const { return FCloseRequested; }

    void SetListener(TX11WindowListener* listener) { FListener = listener; }
    // Marks a top-level window as a dialog of owner (None: of nobody).
    void MakeDialog(Window owner);
    // Gives the window the keyboard focus (once it is mapped).
    void TakeFocus();
    // Makes text the contents of the selection (XA_PRIMARY or the CLIPBOARD
    // atom), owned by this window until another client takes it.
    void SetSelection(Atom selection, std::string_view text);

    // For TX11Display.
    void HandleEvent(XEvent& event);
    // True once when the timer is due at now (and schedules the next tick).
    bool TakeTimer(TClock::time_point now);
    bool TimerRunning() const { return FTimerInterval > 0; }
    TClock::time_point NextTimer() const { return FNextTimer; }
    // The area waiting to be painted, emptied; empty when the window is not
    // mapped.
    TRect TakePaint();
    TNativeWindowEvents& Events() { return FEvents; }

private:
    void AnswerSelectionRequest(const XSelectionRequestEvent& request);

    TX11Display& FDisplay;
    TNativeWindowEvents& FEvents;
    TX11WindowListener* FListener = nullptr;
    Window FWindow = None;
    GC FGc = nullptr;
    bool FTopLevel;
    bool FEnabled = true;
    bool FMapped = false;
    bool FGone = false;
    bool FGrabbed = false;
    bool FCloseRequested = false;
    int FWidth;
    int FHeight;
    TRect FPendingPaint;
    int FTimerInterval = 0;
    TClock::time_point FNextTimer;
    std::unique_ptr<TX11Image> FImage;
    std::string FPrimary;
    std::string FClipboard;
};

} // namespace quillorn
