/*
 * Registers a window class for its first user and unregisters it after the last, by a count of
 * users. Each successful Acquire needs one Release; a failed one is not counted and needs none.
 */
#include "platform/win32/TWin32WindowClass.h"

#include <windows.h>

namespace quillorn
{

namespace
{
// An address inside this module.
const char ModuleMarker = 0;
} // namespace

void* TWin32WindowClass::Instance() const
{
    // Looks the module up by an address inside it, so a DLL gets its own handle and not the
    // program's. The reference count stays unchanged, so nothing has to be freed.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &ModuleMarker, &module);
    return module;
}

const char* TWin32WindowClass::Acquire()
{
    if (FUsers == 0)
    {
        WNDCLASSEXA type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = reinterpret_cast<WNDPROC>(FProcedure);
        type.hInstance = static_cast<HINSTANCE>(Instance());
        type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        // A system colour given in place of a brush has to be passed as its index plus 1.
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = FName;
        if (RegisterClassExA(&type) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
    }
    ++FUsers;
    return FName;
}

void TWin32WindowClass::Release()
{
    // A call without a user left does nothing.
    if (FUsers > 0 && --FUsers == 0)
        UnregisterClassA(FName, static_cast<HINSTANCE>(Instance()));
}

} // namespace quillorn
