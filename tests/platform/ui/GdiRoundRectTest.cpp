// The Windows build only: the canvas's rounded rectangle against the system's
// own (GDI's RoundRect on a 32-bit DIB section), pixel for pixel.
#include "platform/ui/TBitmap.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

constexpr TColour Background = RGB(1, 2, 3), Pen = RGB(255, 0, 0), Brush = RGB(0, 0, 255);

// GDI's picture of RoundRect(2, 2, 2 + W, 2 + H, r, r) on a bitmap 4 pixels
// larger, as TColour values.
TBitmap SystemRoundRect(int W, int H, int r)
{
    // The two spare pixels on each side are part of the comparison, so drawing outside the
    // rectangle counts as a difference too.
    TBitmap result(W + 4, H + 4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = W + 4;
    info.bmiHeader.biHeight = -(H + 4); // top-down
    info.bmiHeader.biPlanes = 1;
    // With 32 bits per pixel the rows need no alignment padding, which is why pixels can be
    // indexed with y * (W + 4) + x.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    auto* pixels = static_cast<DWORD*>(bits);
    // DIB pixels are 0x00RRGGBB; TColour is 0x00BBGGRR.
    const auto dib = [](TColour c)
    { return static_cast<DWORD>(RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c)); };
    for (int i = 0; i < (W + 4) * (H + 4); ++i)
        pixels[i] = dib(Background);
    HPEN pen = CreatePen(PS_SOLID, 1, Pen);
    HBRUSH brush = CreateSolidBrush(Brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    RoundRect(dc, 2, 2, 2 + W, 2 + H, r, r);
    // GDI may batch drawing calls. Without the flush the loop below could read the bits before the
    // rectangle has reached them.
    GdiFlush();
    for (int y = 0; y < H + 4; ++y)
        for (int x = 0; x < W + 4; ++x)
        {
            const DWORD p = pixels[y * (W + 4) + x];
            result.SetPixel(x, y, RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    // A GDI object must not be deleted while it is selected into a device context, so the old ones
    // are selected back before the deletions.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return result;
}

TEST(GdiRoundRect, CanvasMatchesTheSystemPixelForPixel)
{
    struct TCase
    {
        int W, H, Rounding;
    };
    std::vector<TCase> cases = {{352, 54, 10},  {429, 54, 10},  {174, 212, 10}, {174, 104, 10},
                                {429, 104, 10}, {532, 104, 10}, {249, 104, 10}, {83, 29, 10}};
    // Adds every rounding from 0 to 15 at one size, so that odd and even corner diameters and the
    // square corner are all covered.
    for (int r = 0; r <= 15; ++r)
        cases.push_back({80, 60, r});
    for (const TCase& c : cases)
    {
        const TBitmap expected = SystemRoundRect(c.W, c.H, c.Rounding);
        TBitmap drawn(c.W + 4, c.H + 4);
        // Gives the canvas picture the same background as the system's, since the unpainted
        // corners and the margin are compared as well.
        drawn.Canvas().Brush().Colour = Background;
        drawn.Canvas().FillRect({0, 0, c.W + 4, c.H + 4});
        drawn.Canvas().Pen().Colour = Pen;
        drawn.Canvas().Brush().Colour = Brush;
        drawn.Canvas().RoundRect(2, 2, 2 + c.W, 2 + c.H, c.Rounding, c.Rounding);
        // Counting the mismatches gives one failure per case, with its size and rounding, instead
        // of one per pixel.
        int differences = 0;
        for (int y = 0; y < c.H + 4; ++y)
            for (int x = 0; x < c.W + 4; ++x)
                differences += drawn.Pixel(x, y) != expected.Pixel(x, y);
        EXPECT_EQ(differences, 0) << c.W << " x " << c.H << ", rounding " << c.Rounding;
    }
}

} // namespace
} // namespace quillorn
