/*
 * Copies a window's client area into an off-screen 32-bit section, either from the screen or by
 * having the window draw itself, then converts that memory pixel by pixel into the returned
 * bitmap.
 */
#include "common/win32/WindowCapture.h"

#include <cstdint>

namespace quillorn::win32test
{

TBitmap CaptureWindow(HWND window, TCapture how, int width, int height)
{
    TBitmap picture(width, height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so y * width + x below needs no flip.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    if (how == cpScreen)
    {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    }
    else
    {
        PrintWindow(window, memory, PW_CLIENTONLY);
    }
    // GDI may batch drawing, which must finish before the section's memory is read directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t p = pixels[y * width + x];
            // The section keeps blue in the low byte, RGB puts red there: 0x00FF8000 becomes
            // 0x000080FF.
            picture.SetPixel(x, y, RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    }
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

} // namespace quillorn::win32test
