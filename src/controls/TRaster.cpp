/*
 * Reads, writes and quantises single pixels of the floating-point raster: colours are multiplied
 * by alpha when stored and divided back when read, and Pack turns a finished pixel into 32 bits
 * for both ToOpaque and ToKeyed.
 */
#include "controls/TRaster.h"

#include <cmath>

namespace quillorn::art
{

TRaster::TRaster(int32_t width, int32_t height)
    : FWidth(width), FHeight(height),
      FPixels(static_cast<size_t>(width) * static_cast<size_t>(height))
{
}

TColour TRaster::ColourAt(int32_t x, int32_t y) const noexcept
{
    const TPixel& p = At(x, y);
    // Nothing covers the pixel, so there is no colour to recover; returning black avoids a
    // division by zero.
    if (p.A <= 0.0f)
        return {};
    return {p.R / p.A, p.G / p.A, p.B / p.A};
}

float TRaster::AlphaAt(int32_t x, int32_t y) const noexcept
{
    return At(x, y).A;
}

void TRaster::Set(int32_t x, int32_t y, TColour colour, float alpha) noexcept
{
    At(x, y) = {colour.R * alpha, colour.G * alpha, colour.B * alpha, alpha};
}

void TRaster::Over(int32_t x, int32_t y, TColour colour, float alpha) noexcept
{
    TPixel& p = At(x, y);
    const float keep = 1.0f - alpha;
    p.R = colour.R * alpha + p.R * keep;
    p.G = colour.G * alpha + p.G * keep;
    p.B = colour.B * alpha + p.B * keep;
    p.A = alpha + p.A * keep;
}

std::vector<uint32_t> TRaster::ToOpaque() const
{
    std::vector<uint32_t> out;
    out.reserve(FPixels.size());
    // Premultiplied channels already equal the pixel laid over black, so alpha is not needed here.
    for (const TPixel& p : FPixels)
        out.push_back(Pack({p.R, p.G, p.B}));
    return out;
}

uint32_t TRaster::Pack(TColour colour) noexcept
{
    const auto channel = [](float v) -> uint32_t
    {
        // Clamped first, so the conversion is always defined (NaN gives 0).
        if (!(v > 0.0f))
            return 0;
        if (v >= 255.0f)
            return 255;
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        return static_cast<uint32_t>(std::lrint(v));
    };
    const uint32_t packed = channel(colour.R) | channel(colour.G) << 8 | channel(colour.B) << 16;
    return packed == KeyColour ? 0xFEFEFEu : packed;
}

} // namespace quillorn::art
