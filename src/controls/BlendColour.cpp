/*
 * Blends two packed colours by turning v into one fraction and applying it to red, green and blue
 * separately.
 */
#include "controls/BlendColour.h"

#include "platform/core/Rounding.h"

#include <cstdint>

namespace quillorn
{

namespace
{

uint32_t BlendChannel(int from, int to, double t) noexcept
{
    // From 200 to 100 at t = 0.125, -12.5 truncates to -12, giving 188.
    const int32_t step = TruncateToInt32(static_cast<double>(to - from) * t);
    // Two's complement wrap to the low byte, without signed overflow.
    return (static_cast<uint32_t>(from) + static_cast<uint32_t>(step)) & 0xFFu;
}

} // namespace

TColour BlendColour(TColour c1, TColour c2, double lo, double hi, double v) noexcept
{
    // A reversed range works too: lo 10, hi 0, v 5 gives 0.5.
    const double t = hi == lo ? 0.0 : (v - lo) / (hi - lo);
    return BlendChannel(RedOf(c1), RedOf(c2), t) | BlendChannel(GreenOf(c1), GreenOf(c2), t) << 8 |
           BlendChannel(BlueOf(c1), BlueOf(c2), t) << 16;
}

} // namespace quillorn
