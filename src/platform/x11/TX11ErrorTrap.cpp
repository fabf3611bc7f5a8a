#include "platform/x11/TX11ErrorTrap.h"

namespace quillorn
{

namespace
{
// The innermost trap of this thread; Xlib's handler is process-wide, but each
// connection is used by one thread only.
thread_local TX11ErrorTrap* Innermost = nullptr;
// The handler in force before the outermost trap of any thread was set.
int (*Previous)(Display*, XErrorEvent*) = nullptr;
} // namespace

TX11ErrorTrap::TX11ErrorTrap(Display* display) : FDisplay(display), FOuter(Innermost)
{
    // Errors of requests made before the trap belong to whoever made them.
    XSync(FDisplay, False);
    if (FOuter == nullptr)
    {
        FPrevious = XSetErrorHandler(&Handler);
        // A handler of ours can be in force already when another thread's
        // trap is open; never chain to ourselves.
        if (FPrevious != &Handler)
            Previous = FPrevious;
    }
    Innermost = this;
}

TX11ErrorTrap::~TX11ErrorTrap()
{
    XSync(FDisplay, False);
    Innermost = FOuter;
    if (FOuter == nullptr && FPrevious != &Handler)
        XSetErrorHandler(FPrevious);
}

bool TX11ErrorTrap::Failed()
{
    XSync(FDisplay, False);
    return FErrors != 0;
}

int TX11ErrorTrap::Handler(Display* display, XErrorEvent* error)
{
    for (TX11ErrorTrap* trap = Innermost; trap != nullptr; trap = trap->FOuter)
    {
        if (trap->FDisplay == display)
        {
            ++trap->FErrors;
            return 0;
        }
    }
    if (Previous != nullptr)
        return Previous(display, error);
    return 0;
}

} // namespace quillorn
