#include "platform/ui/TBitmap.h"

#include <algorithm>

namespace quillorn
{

namespace
{
constexpr TColour NoPixel = 0xFFFFFFFF;
}

TBitmap::TBitmap() : FCanvas(this) {}

TBitmap::TBitmap(int width, int height) : FCanvas(this)
{
    SetSize(width, height);
}

TBitmap::TBitmap(const TBitmap& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FPixels(other.FPixels),
      FTransparent(other.FTransparent), FTransparentColourSet(other.FTransparentColourSet),
      FTransparentColour(other.FTransparentColour), FCanvas(this)
{
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other)
    {
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        FPixels = other.FPixels;
        FTransparent = other.FTransparent;
        FTransparentColourSet = other.FTransparentColourSet;
        FTransparentColour = other.FTransparentColour;
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight)
        return;
    std::vector<TColour> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                clWhite);
    const int w = std::min(width, FWidth);
    for (int y = 0; y < std::min(height, FHeight); ++y)
        std::copy_n(ScanLine(y), w,
                    pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    FPixels = std::move(pixels);
    FWidth = width;
    FHeight = height;
}

TColour TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return NoPixel;
    return ScanLine(y)[x];
}

void TBitmap::SetPixel(int x, int y, TColour colour)
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return;
    ScanLine(y)[x] = colour;
}

TColour TBitmap::TransparentColour() const
{
    if (FTransparentColourSet || Empty())
        return FTransparentColour;
    return ScanLine(FHeight - 1)[0];
}

void TBitmap::SetTransparentColour(TColour colour)
{
    FTransparentColour = colour;
    FTransparentColourSet = true;
}

} // namespace quillorn
