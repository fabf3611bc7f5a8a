#pragma once
// An off-screen bitmap of 32-bit pixels holding TColour values (red in the low
// byte), rows from top to bottom, Width() pixels per row. It has a canvas to
// draw on, and a transparent flag and colour that Draw and StretchDraw honour
// when the bitmap is drawn onto another canvas. Until a transparent colour is
// set, the bitmap's bottom-left pixel is its transparent colour (as with the
// Windows form library's automatic mode).
//
// Copying a bitmap copies its pixels and its transparency; the copy has a
// fresh canvas of its own. Thread: [ui].

#include "platform/ui/TCanvas.h"
#include "platform/ui/TColour.h"

#include <vector>

namespace quillorn
{

class TBitmap
{
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    // Keeps the pixels that lie in both the old and the new size; new pixels
    // are white. Negative sizes count as 0.
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    // Outside the bitmap Pixel gives 0xFFFFFFFF (which no TColour is) and
    // SetPixel does nothing.
    TColour Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColour colour);
    // Row y (0 <= y < Height()), Width() pixels.
    TColour* ScanLine(int y) { return FPixels.data() + static_cast<std::size_t>(y) * Row(); }
    const TColour* ScanLine(int y) const
    {
        return FPixels.data() + static_cast<std::size_t>(y) * Row();
    }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent) { FTransparent = transparent; }
    TColour TransparentColour() const;
    void SetTransparentColour(TColour colour);

    TCanvas& Canvas() { return FCanvas; }

private:
    std::size_t Row() const { return static_cast<std::size_t>(FWidth); }

    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColour> FPixels;
    bool FTransparent = false;
    bool FTransparentColourSet = false;
    TColour FTransparentColour = clWhite;
    TCanvas FCanvas;
};

} // namespace quillorn
