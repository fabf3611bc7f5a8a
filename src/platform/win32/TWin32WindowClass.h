#pragma once
// A window class of the back end's own, registered with the module that holds
// the back end (the DLL, or the program it is linked into) while windows of
// it exist, and unregistered after the last one, so that an unloaded and
// reloaded library never meets a class whose window procedure is gone.
// Thread: [ui] (one user-interface thread per process).

namespace quillorn
{

class TWin32WindowClass
{
public:
    // The procedure is a WNDPROC; this header leaves <windows.h> out.
    template <class P>
    TWin32WindowClass(const char* name, P procedure)
        : FName(name), FProcedure(reinterpret_cast<void*>(procedure))
    {
    }

    // The class name to create a window with, registered if needed; nullptr
    // when registration failed. Pair with Release.
    const char* Acquire();
    void Release();
    // The module's instance handle (an HINSTANCE).
    void* Instance() const;

private:
    const char* FName;
    void* FProcedure;
    int FUsers = 0;
};

} // namespace quillorn
