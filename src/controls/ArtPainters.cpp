#include "controls/ArtPainters.h"

#include "controls/ArtMath.h"

namespace quillorn::art
{

TColour PanelPixel(float green, int32_t x, int32_t y, uint32_t seed) noexcept
{
    // The panels add -2..+1 to each channel and skip a step that would go
    // below 0, so red and blue (0) come out 0 or 1.
    const uint32_t h = Hash(x, y, seed ^ 0x5EEDu);
    const auto step = [](uint32_t bits) { return static_cast<float>(bits & 3u) - 2.0f; };
    const float r = step(h) > 0.0f ? 1.0f : 0.0f;
    const float b = step(h >> 4) > 0.0f ? 1.0f : 0.0f;
    return {r, green + step(h >> 2), b};
}

TVec3 LightDirection() noexcept
{
    return Normalise({-0.55f, -0.7f, 0.95f});
}

TVec3 HalfVector() noexcept
{
    const TVec3 l = LightDirection();
    return Normalise({l.X, l.Y, l.Z + 1.0f});
}

} // namespace quillorn::art
