/*
 * Opens one X connection per thread, counts its users and hands what arrives on it to the windows
 * registered with Add. Acquire creates or reuses the connection, and the Release that brings the
 * count to zero deletes the object. Pump drains the events first, then runs due timers, then
 * paints; Wait sleeps between pumps. Handlers may destroy windows or start a nested Pump, so the
 * delivery code looks windows up by XID again instead of keeping pointers across calls.
 */
#include "platform/x11/TX11Display.h"

#include "platform/x11/TX11ErrorTrap.h"
#include "platform/x11/TX11Window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quillorn
{

namespace
{
thread_local TX11Display* ThreadDisplay = nullptr;
// One switch for all threads, hence atomic; relaxed order is enough because no other data is
// published through it.
std::atomic<bool> SharedMemoryAllowed{true};

// The events a modal box withholds from the other windows; everything else, such as Expose, still
// reaches them.
bool IsInput(int type)
{
    return type == ButtonPress || type == ButtonRelease || type == MotionNotify ||
           type == KeyPress || type == KeyRelease;
}
} // namespace

TX11Display* TX11Display::Acquire()
{
    if (ThreadDisplay == nullptr)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return nullptr;
        const int screen = DefaultScreen(display);
        Visual* visual = DefaultVisual(display, screen);
        int depth = DefaultDepth(display, screen);
        Colormap colourMap = DefaultColormap(display, screen);
        // When the default visual is not true-colour, a 24-bit one is looked for. The default
        // colour map does not fit another visual, so None tells the constructor to create one.
        if (visual->c_class != TrueColor)
        {
            XVisualInfo info;
            if (XMatchVisualInfo(display, screen, 24, TrueColor, &info) == 0)
            {
                XCloseDisplay(display);
                return nullptr;
            }
            visual = info.visual;
            depth = info.depth;
            colourMap = None;
        }
        ThreadDisplay = new TX11Display(display, screen, visual, depth, colourMap);
    }
    // The count starts at 0 in a new object, so the first user brings it to 1.
    ++ThreadDisplay->FUsers;
    return ThreadDisplay;
}

void TX11Display::Release()
{
    if (--FUsers > 0)
        return;
    // The thread's pointer is cleared before the delete, so a later Acquire opens a new
    // connection.
    if (ThreadDisplay == this)
        ThreadDisplay = nullptr;
    delete this;
}

TX11Display* TX11Display::Current()
{
    return ThreadDisplay;
}

TX11Display::TX11Display(Display* display, int screen, Visual* visual, int depth,
                         Colormap colourMap)
    : FDisplay(display), FScreen(screen), FRoot(RootWindow(display, screen)), FVisual(visual),
      FDepth(depth), FColourMap(colourMap), FOwnColourMap(colourMap == None)
{
    if (FOwnColourMap)
        FColourMap = XCreateColormap(FDisplay, FRoot, FVisual, AllocNone);
    FShmExtension = XShmQueryExtension(FDisplay) != False;
    // False makes the server create a name it does not know yet, so the atoms can be compared and
    // sent without a check for None.
    const auto atom = [this](const char* name) { return XInternAtom(FDisplay, name, False); };
    FAtoms.WmProtocols = atom("WM_PROTOCOLS");
    FAtoms.WmDeleteWindow = atom("WM_DELETE_WINDOW");
    FAtoms.WmTransientFor = atom("WM_TRANSIENT_FOR");
    FAtoms.NetWmName = atom("_NET_WM_NAME");
    FAtoms.NetWmWindowType = atom("_NET_WM_WINDOW_TYPE");
    FAtoms.NetWmWindowTypeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    FAtoms.Utf8String = atom("UTF8_STRING");
    FAtoms.Clipboard = atom("CLIPBOARD");
    FAtoms.Targets = atom("TARGETS");
    FAtoms.Text = atom("TEXT");
}

TX11Display::~TX11Display()
{
    if (FOwnColourMap)
        XFreeColormap(FDisplay, FColourMap);
    XCloseDisplay(FDisplay);
}

bool TX11Display::SharedMemory() const
{
    return FShmExtension && SharedMemoryAllowed.load(std::memory_order_relaxed);
}

void TX11Display::SetSharedMemoryAllowed(bool allowed)
{
    SharedMemoryAllowed.store(allowed, std::memory_order_relaxed);
}

// For example, 2160 pixels on 340 mm give 2160 * 25.4 / 340 = 161.4, so 161. A missing size or a
// result outside 1 to 9999 falls back to 96.
int TX11Display::PixelsPerInch() const
{
    const int pixels = DisplayHeight(FDisplay, FScreen);
    const int millimetres = DisplayHeightMM(FDisplay, FScreen);
    if (pixels <= 0 || millimetres <= 0)
        return 96;
    const long ppi = std::lrint(pixels * 25.4 / millimetres);
    return ppi > 0 && ppi < 10000 ? static_cast<int>(ppi) : 96;
}

// Only the pointer is kept, not ownership: a window has to be removed before it is destroyed, or
// Find would read a dead object.
void TX11Display::Add(TX11Window& window)
{
    FWindows.push_back(&window);
}

void TX11Display::Remove(TX11Window& window)
{
    std::erase(FWindows, &window);
    // Otherwise LastInputTopLevel would start from the XID of a window that is gone.
    if (FLastInput == window.Xid())
        FLastInput = None;
}

TX11Window* TX11Display::Find(Window xid) const
{
    for (TX11Window* window : FWindows)
    {
        if (window->Xid() == xid)
            return window;
    }
    return nullptr;
}

// A copy to loop over while handlers add or remove windows, which would invalidate iterators into
// FWindows.
std::vector<Window> TX11Display::WindowIds() const
{
    std::vector<Window> ids;
    ids.reserve(FWindows.size());
    for (const TX11Window* window : FWindows)
        ids.push_back(window->Xid());
    return ids;
}

bool TX11Display::Pump()
{
    // A handler may destroy windows, open a modal box (which pumps in turn)
    // or even the last window and with it this object: keep it alive here.
    struct TUse
    {
        TX11Display& Display;
        explicit TUse(TX11Display& display) : Display(display) { ++Display.FUsers; }
        ~TUse() { Display.Release(); }
    } use(*this);
    // Declared after the use count so that it is destroyed first: its destructor still syncs the
    // connection, which the Release may close.
    TX11ErrorTrap trap(FDisplay);
    bool delivered = false;
    while (XPending(FDisplay) > 0)
    {
        XEvent event;
        XNextEvent(FDisplay, &event);
        // The call stands on the left of || so that it runs even when something was delivered
        // before; the same holds for the timers and paints below.
        delivered = DeliverEvent(event) || delivered;
    }
    delivered = DeliverTimers() || delivered;
    delivered = DeliverPaints() || delivered;
    return delivered;
}

bool TX11Display::DeliverEvent(XEvent& event)
{
    TX11Window* window = Find(event.xany.window);
    if (window == nullptr)
        return false;
    // Only the innermost modal window gets input. With two boxes open, the outer one is blocked
    // until PopModal removes the inner one.
    if (IsInput(event.type) && !FModal.empty() && FModal.back() != event.xany.window)
        return false;
    if (event.type == MotionNotify)
    {
        // Only the latest of the positions that follow each other matters
        // (never one from beyond a button event).
        XEvent next;
        while (XPending(FDisplay) > 0 && XPeekEvent(FDisplay, &next) != 0 &&
               next.type == MotionNotify && next.xany.window == event.xany.window)
            XNextEvent(FDisplay, &event);
    }
    // Recorded before the handler runs: it may destroy the window, and Remove must then find the
    // XID here to clear it.
    if (event.type == ButtonPress)
        FLastInput = event.xany.window;
    window->HandleEvent(event);
    return true;
}

bool TX11Display::DeliverTimers()
{
    bool delivered = false;
    // One time for the whole pass, so slow handlers do not make further timers fall due within it.
    const auto now = TX11Window::TClock::now();
    for (Window id : WindowIds())
    {
        // An earlier handler in this pass may have destroyed the window, so the XID is looked up
        // anew.
        TX11Window* window = Find(id);
        if (window != nullptr && window->TakeTimer(now))
        {
            window->Events().NativeTimer();
            delivered = true;
        }
    }
    return delivered;
}

bool TX11Display::DeliverPaints()
{
    bool delivered = false;
    for (Window id : WindowIds())
    {
        TX11Window* window = Find(id);
        if (window == nullptr)
            continue;
        // An empty area means that the window has nothing to paint.
        const TRect area = window->TakePaint();
        if (!area.IsEmpty())
        {
            window->Events().NativePaint(area);
            delivered = true;
        }
    }
    return delivered;
}

void TX11Display::Wait(int milliseconds)
{
    // Events Xlib has already read no longer make the socket readable, so poll would sleep past
    // them. XPending also flushes requests still in the output buffer.
    if (XPending(FDisplay) > 0)
        return;
    auto timeout = std::chrono::milliseconds(std::max(milliseconds, 0));
    const auto now = TX11Window::TClock::now();
    for (const TX11Window* window : FWindows)
    {
        if (window->TimerRunning())
        {
            // Rounded up: a timer due in 0.3 ms gives 1 ms, where rounding down would give 0 and
            // make the caller spin until it is due. An overdue timer gives 0.
            const auto due = std::chrono::ceil<std::chrono::milliseconds>(
                std::max(window->NextTimer() - now, TX11Window::TClock::duration::zero()));
            timeout = std::min(timeout, due);
        }
    }
    pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
    // The result does not matter: after an event, a timeout or a signal alike, the next Pump finds
    // out what there is to do.
    poll(&connection, 1, static_cast<int>(timeout.count()));
}

void TX11Display::PushModal(Window xid)
{
    FModal.push_back(xid);
}

void TX11Display::PopModal()
{
    if (!FModal.empty())
        FModal.pop_back();
}

// Climbs from parent to parent until the next one is the root. For a window embedded in a host's
// frame this passes through windows of the host, which can vanish meanwhile; the trap turns that
// into a failed query and the result None.
Window TX11Display::LastInputTopLevel()
{
    if (FLastInput == None)
        return None;
    TX11ErrorTrap trap(FDisplay);
    Window window = FLastInput;
    for (;;)
    {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(FDisplay, window, &root, &parent, &children, &count) == 0)
            return None;
        // XQueryTree allocates the list of children even though only the parent is wanted.
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

} // namespace quillorn
