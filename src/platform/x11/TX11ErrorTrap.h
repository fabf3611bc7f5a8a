#pragma once
// Catches the X protocol errors of one display connection for the time it
// lives, so that a request on a window that went away (a child window whose
// host destroyed the parent, a parent handle that names no window) is a failed
// call and not the end of the process, which is what Xlib's default handler
// makes of it. Errors of other connections (the host's own) go on to the
// handler that was installed before. Traps nest; the outermost one restores
// the previous handler.
//
// The destructor waits for the server to have handled every request made so
// far (XSync), so that each error arrives while its trap still stands.
// Thread: [ui], the thread that owns the connection.

#include <X11/Xlib.h>

namespace quillorn
{

class TX11ErrorTrap
{
public:
    explicit TX11ErrorTrap(Display* display);
    ~TX11ErrorTrap();
    TX11ErrorTrap(const TX11ErrorTrap&) = delete;
    TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

    // Waits for the requests made so far and tells whether any of them failed
    // since the trap was set (or since the last Reset).
    bool Failed();
    void Reset() { FErrors = 0; }

private:
    static int Handler(Display* display, XErrorEvent* error);

    Display* FDisplay;
    TX11ErrorTrap* FOuter;
    int (*FPrevious)(Display*, XErrorEvent*) = nullptr;
    int FErrors = 0;
};

} // namespace quillorn
