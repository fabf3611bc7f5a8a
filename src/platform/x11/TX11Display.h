#pragma once
// The connection to the X server of one user-interface thread, shared by all
// the windows and modal boxes that thread makes. It is opened (from DISPLAY)
// by the first window of the thread and closed when the last one is gone, and
// it is used by that thread only: Xlib is not told to be thread-safe
// (XInitThreads), so a connection must never be shared between threads. A
// plug-in host that runs editors on several threads gets a connection per
// thread.
//
// X11 has no message loop shared by the windows of a process, so the thread
// calls Pump (through PumpNativeEvents) regularly: it delivers the events that
// arrived for the thread's windows, the timers that fell due and the paints
// that were asked for, in that order. While a modal box runs its own loop,
// input for the thread's other windows is dropped; their paints and timers go
// on. Thread: [ui], the thread that opened the connection.

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace quillorn
{

class TX11Window;

class TX11Display
{
public:
    // The calling thread's connection, opened on first use; nullptr when no
    // X server can be reached (no DISPLAY, or nobody answers) or it offers no
    // true-colour visual. Every successful Acquire is paired with a Release.
    static TX11Display* Acquire();
    void Release();
    // The calling thread's connection if it has one open, else nullptr.
    static TX11Display* Current();

    TX11Display(const TX11Display&) = delete;
    TX11Display& operator=(const TX11Display&) = delete;

    Display* Connection() const { return FDisplay; }
    int Screen() const { return FScreen; }
    Window Root() const { return FRoot; }
    Visual* TrueColourVisual() const { return FVisual; }
    int Depth() const { return FDepth; }
    Colormap ColourMap() const { return FColourMap; }
    // Whether the server offers MIT-SHM and shared memory is allowed.
    bool SharedMemory() const;
    // Tests use it to run the plain XPutImage path on a server with MIT-SHM;
    // it applies to images made afterwards.
    static void SetSharedMemoryAllowed(bool allowed);

    // The screen's pixels per inch, from its height in millimetres (96 when
    // the server does not know its size).
    int PixelsPerInch() const;

    struct TAtoms
    {
        Atom WmProtocols;
        Atom WmDeleteWindow;
        Atom WmTransientFor;
        Atom NetWmName;
        Atom NetWmWindowType;
        Atom NetWmWindowTypeDialog;
        Atom Utf8String;
        Atom Clipboard;
        Atom Targets;
        Atom Text;
    };
    const TAtoms& Atoms() const { return FAtoms; }

    void Add(TX11Window& window);
    void Remove(TX11Window& window);
    // The window of this connection with the XID, or nullptr.
    TX11Window* Find(Window xid) const;

    // Delivers the pending events, the timers that are due and the pending
    // paints; true when anything was delivered.
    bool Pump();
    // Returns when events are waiting or the next timer is due, after at most
    // milliseconds.
    void Wait(int milliseconds);

    // A modal window takes the input of this thread's windows while it is
    // the innermost one.
    void PushModal(Window xid);
    void PopModal();
    // The top-level window (a child of the root) of the window of ours that
    // last got a button press, or None.
    Window LastInputTopLevel();

private:
    TX11Display(Display* display, int screen, Visual* visual, int depth, Colormap colourMap);
    ~TX11Display();
    bool DeliverEvent(XEvent& event);
    bool DeliverTimers();
    bool DeliverPaints();
    std::vector<Window> WindowIds() const;

    Display* FDisplay;
    int FScreen;
    Window FRoot;
    Visual* FVisual;
    int FDepth;
    Colormap FColourMap;
    bool FOwnColourMap;
    bool FShmExtension;
    TAtoms FAtoms{};
    int FUsers = 0;
    std::vector<TX11Window*> FWindows;
    std::vector<Window> FModal;
    Window FLastInput = None;
};

} // namespace quillorn
