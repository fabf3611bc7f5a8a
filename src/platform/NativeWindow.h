#pragma once
// The thin native-window layer under TForm. One back end per platform; the
// headless one keeps the state in memory and draws nowhere. Thread: [ui].

#include <cstdint>

namespace quillorn
{

using WindowHandle = void*; // HWND on Windows

WindowHandle CreateNativeWindow(int clientWidth, int clientHeight) noexcept;
void DestroyNativeWindow(WindowHandle window) noexcept;
void SetNativeParent(WindowHandle window, WindowHandle parent) noexcept;
void MoveNativeWindow(WindowHandle window, int left, int top) noexcept;
void ShowNativeWindow(WindowHandle window, bool visible) noexcept;
void EnableNativeWindow(WindowHandle window, bool enabled) noexcept;

} // namespace quillorn
