/*
 * Hands out numbers as window handles and ignores the other requests, so a form's state is held
 * only in the caller's own fields.
 */
#include "platform/NativeWindow.h"

#include <atomic>
#include <cstdint>

namespace quillorn
{

namespace
{
// Starts above zero so that the first token is not null; the tokens run 0x1000, 0x1010 and so on.
std::atomic<uintptr_t> NextHandle{0x1000};
}

WindowHandle CreateNativeWindow(int, int) noexcept
{
    // Distinct, never-null, never-dereferenced tokens.
    return reinterpret_cast<WindowHandle>(NextHandle.fetch_add(0x10, std::memory_order_relaxed));
}

void DestroyNativeWindow(WindowHandle) noexcept {}
void SetNativeParent(WindowHandle, WindowHandle) noexcept {}
void MoveNativeWindow(WindowHandle, int, int) noexcept {}
void ShowNativeWindow(WindowHandle, bool) noexcept {}
void EnableNativeWindow(WindowHandle, bool) noexcept {}

} // namespace quillorn
