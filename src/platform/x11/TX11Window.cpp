/*
 * Connects a form to one X window: the form's requests become Xlib calls, and the events that
 * TX11Display passes to HandleEvent become calls to the form or to the listener. Whether the
 * window is mapped or gone is learned from the server's events, not from the requests made, and
 * most requests do nothing once it is gone. Painting and timer ticks are recorded here and
 * collected through TakePaint and TakeTimer. Selection texts are stored in the object and handed
 * out when another client asks. The object holds one use of the display from construction to the
 * end of its destructor.
 */
#include "platform/x11/TX11Window.h"

#include "platform/x11/TX11Display.h"
#include "platform/x11/TX11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace quillorn
{

namespace
{
// StructureNotifyMask brings the map, unmap and destroy events that FMapped and FGone depend on.
// Selection events and client messages need no mask; X sends them regardless.
constexpr long EventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           FocusChangeMask | KeyPressMask | StructureNotifyMask;

// The form library's texts are bytes, ASCII in practice: valid UTF-8 is kept
// as it is, anything else is taken as Latin-1.
std::string ToUtf8(std::string_view text)
{
    std::size_t i = 0;
    bool valid = true;
    while (valid && i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence; 0 marks a byte that cannot start one,
        // such as a lone continuation byte.
        const std::size_t length = c < 0x80         ? 1
                                   : (c >> 5) == 6  ? 2
                                   : (c >> 4) == 14 ? 3
                                   : (c >> 3) == 30 ? 4
                                                    : 0;
        // The length is checked against the end first, so the loop below cannot read past the
        // text.
        valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        i += length;
    }
    if (valid)
        return std::string(text);
    // One bad sequence turns the whole text into Latin-1, so bytes that did form UTF-8 are
    // converted one by one too. A lone E9 asks for three bytes, fails the check and becomes C3 A9.
    std::string utf8;
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
        {
            utf8 += ch;
        }
        else
        {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool ToMouseButton(unsigned int button, TMouseButton& out)
{
    switch (button)
    {
    case Button1:
        out = mbLeft;
        return true;
    case Button2:
        out = mbMiddle;
        return true;
    case Button3:
        out = mbRight;
        return true;
    default:
        return false; // the wheel and extra buttons
    }
}
} // namespace

// An early return leaves FWindow at None, which is what Valid() reports; the destructor then just
// gives back the display. Sizes are raised to at least 1 because X rejects a window with a zero
// side.
TX11Window::TX11Window(TX11Display& display, const TNativeWindowOptions& options,
                       TNativeWindowEvents& events)
    : FDisplay(display), FEvents(events), FTopLevel(options.Parent == nullptr),
      FWidth(std::max(options.ClientWidth, 1)), FHeight(std::max(options.ClientHeight, 1))
{
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    Window parent = FDisplay.Root();
    if (!FTopLevel)
    {
        parent = static_cast<Window>(reinterpret_cast<std::uintptr_t>(options.Parent));
        XWindowAttributes attributes;
        // This call waits for the server's answer, so a handle that is no window is found before
        // anything is made.
        if (XGetWindowAttributes(d, parent, &attributes) == 0 || trap.Failed())
            return;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // every pixel comes from the surface
    // The visual and depth may differ from the parent's. X then fails the creation with BadMatch
    // unless a border pixel and a matching colour map are given.
    attributes.border_pixel = 0;
    attributes.colormap = FDisplay.ColourMap();
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = EventMask;
    const Window window = XCreateWindow(
        d, parent, options.Left, options.Top, static_cast<unsigned int>(FWidth),
        static_cast<unsigned int>(FHeight), 0, FDisplay.Depth(), InputOutput,
        FDisplay.TrueColourVisual(),
        CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
    if (trap.Failed())
    {
        // The parent went away between the check and the creation.
        return;
    }
    FWindow = window;
    FGc = XCreateGC(d, FWindow, 0, nullptr);
    if (FTopLevel)
    {
        // The title is set twice: WM_NAME gets the caption's bytes as they are, and _NET_WM_NAME,
        // which newer window managers prefer, gets UTF-8.
        const std::string title = ToUtf8(options.Caption);
        XStoreName(d, FWindow, options.Caption.c_str());
        XChangeProperty(d, FWindow, FDisplay.Atoms().NetWmName, FDisplay.Atoms().Utf8String, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        XSizeHints* size = XAllocSizeHints();
        if (size != nullptr)
        {
            // A fixed client area, where the options put it.
            size->flags = PPosition | USPosition | PMinSize | PMaxSize;
            size->x = options.Left;
            size->y = options.Top;
            // Equal minimum and maximum sizes are how a client tells the window manager that the
            // window cannot be resized.
            size->min_width = size->max_width = FWidth;
            size->min_height = size->max_height = FHeight;
            XSetWMNormalHints(d, FWindow, size);
            XFree(size);
        }
        XClassHint* type = XAllocClassHint();
        if (type != nullptr)
        {
            // Writable arrays, since XClassHint takes plain char pointers. XFree below releases
            // the structure and not the strings.
            char name[] = "quillorn";
            char kind[] = "Quillorn";
            type->res_name = name;
            type->res_class = kind;
            XSetClassHint(d, FWindow, type);
            XFree(type);
        }
        // Without this protocol a window manager may cut the program's whole connection when the
        // user closes the window, instead of sending the ClientMessage that HandleEvent expects.
        Atom protocols[] = {FDisplay.Atoms().WmDeleteWindow};
        XSetWMProtocols(d, FWindow, protocols, 1);
    }
    FImage = std::make_unique<TX11Image>(FDisplay, FWidth, FHeight);
    FDisplay.Add(*this);
}

TX11Window::~TX11Window()
{
    if (FWindow != None)
    {
        // Taken off the display first, so that no event, paint or tick can reach a half-destroyed
        // object.
        FDisplay.Remove(*this);
        Display* d = FDisplay.Connection();
        TX11ErrorTrap trap(d);
        FImage.reset();
        if (FGrabbed)
            XUngrabPointer(d, CurrentTime);
        // The graphics context is a server resource of its own and outlives the window, so it is
        // freed even when the window went away with its parent.
        XFreeGC(d, FGc);
        if (!FGone)
            XDestroyWindow(d, FWindow);
    }
    // Comes last, after the trap's scope has closed, because everything above uses the connection.
    // It also runs for a window that was not made, as the constructor took over the use in that
    // case too.
    FDisplay.Release();
}

WindowHandle TX11Window::Handle() const
{
    return reinterpret_cast<WindowHandle>(static_cast<std::uintptr_t>(FWindow));
}

void TX11Window::SetVisible(bool visible)
{
    // FMapped is not changed here; it follows when MapNotify or UnmapNotify arrives, so Present
    // still draws nothing right after this call.
    if (FGone)
        return;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    if (visible)
        XMapWindow(d, FWindow);
    else
        XUnmapWindow(d, FWindow);
}

void TX11Window::MoveTo(int left, int top)
{
    if (FGone)
        return;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    XMoveWindow(d, FWindow, left, top);
}

void TX11Window::Invalidate(const TRect& area)
{
    // Nothing is drawn yet. The pending area is a single rectangle, so two distant areas also
    // repaint what lies between them.
    FPendingPaint = FPendingPaint.Union(area.Intersect({0, 0, FWidth, FHeight}));
}

void TX11Window::Present(const TBitmap& surface, const TRect& area)
{
    // A paint dropped while unmapped is not lost: mapping the window brings an Expose that asks
    // for it again.
    if (FGone || !FMapped || FImage == nullptr)
        return;
    TX11ErrorTrap trap(FDisplay.Connection());
    FImage->Put(FWindow, FGc, surface, area);
}

void TX11Window::SetMouseCapture(bool captured)
{
    if (FGone || captured == FGrabbed)
        return;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    if (captured)
    {
        // Not owner events: every pointer event comes to this window, in its
        // coordinates, wherever the pointer is.
        const int status = XGrabPointer(
            d, FWindow, False,
            static_cast<unsigned int>(ButtonPressMask | ButtonReleaseMask | PointerMotionMask),
            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        // The grab fails when another client already holds the pointer. FGrabbed then stays false,
        // so a later release does nothing and a later capture tries again.
        FGrabbed = status == GrabSuccess;
    }
    else
    {
        XUngrabPointer(d, CurrentTime);
        FGrabbed = false;
    }
}

void TX11Window::SetTimer(int milliseconds)
{
    // Zero or a negative value stops the timer. Each call starts a full interval from now, even
    // when the interval is unchanged.
    FTimerInterval = std::max(milliseconds, 0);
    FNextTimer = TClock::now() + std::chrono::milliseconds(FTimerInterval);
}

bool TX11Window::TakeTimer(TClock::time_point now)
{
    if (FTimerInterval <= 0 || now < FNextTimer)
        return false;
    const auto interval = std::chrono::milliseconds(FTimerInterval);
    // Ticks missed while the thread was busy are not made up for.
    FNextTimer += interval;
    // With an interval of 100 and a tick due at 1000, a call at 1030 sets the next to 1100 and
    // keeps the rhythm. A call at 1250 finds 1100 already past and sets 1350, having reported one
    // tick for the three that came due.
    if (FNextTimer <= now)
        FNextTimer = now + interval;
    return true;
}

TRect TX11Window::TakePaint()
{
    // The pending area is kept while the window is unmapped and handed out after it is mapped.
    if (!FMapped || FGone)
        return {};
    // Emptied before the caller paints, so an Invalidate made during painting waits for the next
    // round.
    const TRect area = FPendingPaint;
    FPendingPaint = {};
    return area;
}

void TX11Window::MakeDialog(Window owner)
{
    if (FGone || !FTopLevel)
        return;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    if (owner != None)
        XSetTransientForHint(d, FWindow, owner);
    // For format 32 Xlib reads an array of C longs, whatever their size; Atom is an unsigned long,
    // so its address can be passed as it is.
    Atom type = FDisplay.Atoms().NetWmWindowTypeDialog;
    XChangeProperty(d, FWindow, FDisplay.Atoms().NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
}

void TX11Window::TakeFocus()
{
    // X answers BadMatch for a window that is not viewable. FMapped can lag behind the server, so
    // the request is also made under a trap.
    if (FGone || !FMapped)
        return;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    XSetInputFocus(d, FWindow, RevertToParent, CurrentTime);
}

// X keeps just the owner of a selection, not its contents. The text therefore stays in this
// object, and other clients can paste it as long as the window lives and its events are pumped.
// Any atom other than XA_PRIMARY is taken as the clipboard.
void TX11Window::SetSelection(Atom selection, std::string_view text)
{
    if (FGone)
        return;
    (selection == XA_PRIMARY ? FPrimary : FClipboard) = text;
    Display* d = FDisplay.Connection();
    TX11ErrorTrap trap(d);
    XSetSelectionOwner(d, selection, FWindow, CurrentTime);
}

void TX11Window::OfferText(std::string_view text)
{
    SetSelection(XA_PRIMARY, text);
    SetSelection(FDisplay.Atoms().Clipboard, text);
}

void TX11Window::AnswerSelectionRequest(const XSelectionRequestEvent& request)
{
    Display* d = FDisplay.Connection();
    const TX11Display::TAtoms& atoms = FDisplay.Atoms();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients give no property: answer in the target's name.
    const Atom property = request.property != None ? request.property : request.target;
    // None means refusal and stays in place for an unknown selection or target. The reply is sent
    // in either case, since the other client waits for it.
    reply.property = None;
    const std::string* text = request.selection == XA_PRIMARY        ? &FPrimary
                              : request.selection == atoms.Clipboard ? &FClipboard
                                                                     : nullptr;
    if (text != nullptr)
    {
        if (request.target == atoms.Targets)
        {
            // A client usually asks for TARGETS first and then picks one of these, so each entry
            // needs a branch below that serves it.
            const Atom targets[] = {atoms.Targets, atoms.Utf8String, XA_STRING, atoms.Text};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        }
        else if (request.target == atoms.Utf8String || request.target == atoms.Text)
        {
            // TEXT leaves the encoding to the owner, so the property's type is UTF8_STRING for
            // both targets and tells the client what it got.
            const std::string utf8 = ToUtf8(*text);
            XChangeProperty(d, request.requestor, property, atoms.Utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()),
                            static_cast<int>(utf8.size()));
            reply.property = property;
        }
        else if (request.target == XA_STRING)
        {
            XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text->data()),
                            static_cast<int>(text->size()));
            reply.property = property;
        }
    }
    // Sent after the property is written, because the client reads the property as soon as this
    // event arrives.
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

void TX11Window::HandleEvent(XEvent& event)
{
    // Every branch calls the form last: a handler may destroy this window.
    TMouseButton button{};
    switch (event.type)
    {
    case Expose:
        FPendingPaint =
            FPendingPaint.Union(TRect::FromSize(event.xexpose.x, event.xexpose.y,
                                                event.xexpose.width, event.xexpose.height)
                                    .Intersect({0, 0, FWidth, FHeight}));
        break;
    case MapNotify:
        FMapped = true;
        break;
    case UnmapNotify:
        FMapped = false;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == FWindow)
        {
            // Set before the listener is called, so that whatever it asks of this window in return
            // does nothing.
            FGone = true;
            FMapped = false;
            if (FListener != nullptr)
                FListener->X11CloseRequest();
        }
        break;
    case ButtonPress:
        // A disabled window drops pointer input, but paints, keys and close requests still come
        // through.
        if (FEnabled && ToMouseButton(event.xbutton.button, button))
        {
            // A window without a listener leaves the keyboard focus where it is, which matters
            // when it is embedded in another program's window.
            if (FListener != nullptr)
                TakeFocus();
            FEvents.NativeMouseDown(button, event.xbutton.x, event.xbutton.y);
        }
        break;
    case ButtonRelease:
        if (FEnabled && ToMouseButton(event.xbutton.button, button))
            FEvents.NativeMouseUp(button, event.xbutton.x, event.xbutton.y);
        break;
    case MotionNotify:
        if (FEnabled)
            FEvents.NativeMouseMove(event.xmotion.x, event.xmotion.y);
        break;
    case FocusIn:
    case FocusOut:
        // Focus moving among our own child windows, or to the pointer's
        // window, says nothing about this window.
        if (event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
            FEvents.NativeFocus(event.type == FocusIn);
        break;
    case KeyPress:
        if (FListener != nullptr)
        {
            char text[16];
            KeySym key = NoSymbol;
            // The text is not ended by a null byte, so its length must go along with it. Keys such
            // as the arrows give a length of 0 and are known by their KeySym.
            const int length = XLookupString(&event.xkey, text, sizeof text, &key, nullptr);
            FListener->X11KeyPress(
                key, event.xkey.state,
                std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == FDisplay.Atoms().WmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == FDisplay.Atoms().WmDeleteWindow)
        {
            // With a listener the window stays up and the listener decides; without one it is
            // hidden and flagged, and the object lives on until its owner destroys it.
            if (FListener != nullptr)
            {
                FListener->X11CloseRequest();
            }
            else
            {
                FCloseRequested = true;
                SetVisible(false);
            }
        }
        break;
    case SelectionRequest:
        AnswerSelectionRequest(event.xselectionrequest);
        break;
    // Another client has become the owner, so the stored text is no longer this window's to offer.
    case SelectionClear:
        (event.xselectionclear.selection == XA_PRIMARY ? FPrimary : FClipboard).clear();
        break;
    default:
        break;
    }
}

} // namespace quillorn
