#pragma once
// The pixels a real Win32 window shows, for comparing a window on the screen
// with the form surface it was painted from. Windows build only.

#include "platform/ui/TBitmap.h"

// After the form library's headers.
#include <windows.h>

namespace quillorn::win32test
{

enum TCapture : int
{
    cpScreen,     // BitBlt from the screen's DC
    cpPrintWindow // PrintWindow (WM_PRINTCLIENT)
};

// The window's client area as TColour pixels.
TBitmap CaptureWindow(HWND window, TCapture how, int width, int height);

} // namespace quillorn::win32test
