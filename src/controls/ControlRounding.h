#pragma once
// Float-to-integer conversions of the controls' geometry and colour arithmetic.
// Rounding is to the nearest integer with halves to even (the default rounding
// mode), as everywhere in the system; truncation is toward zero. Both are
// defined for every input: NaN gives 0 and values beyond the 32-bit range
// saturate, so a degenerate setting (a radius of 0, a one-step scale) can give
// an odd picture but never an undefined conversion. [any], no allocation.

#include <cmath>
#include <cstdint>

namespace quillorn
{

namespace detail
{
// Saturates an already integral value to the 32-bit range; NaN gives 0.
inline int32_t SaturateIntegral(double r) noexcept
{
    if (!(r == r))
        return 0;
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}
} // namespace detail

// Nearest integer, halves to the even neighbour.
inline int32_t RoundToNearest(double x) noexcept
{
    return detail::SaturateIntegral(std::nearbyint(x));
}

// Toward zero.
inline int32_t TruncateTowardZero(double x) noexcept
{
    return detail::SaturateIntegral(std::trunc(x));
}

// A pixel coordinate computed from settings (a centre plus a rounded radius
// term), kept within +-2^28: far off any bitmap, yet room enough for the
// small offsets added to it afterwards without overflow.
inline int32_t ClampCoordinate(int64_t x) noexcept
{
    constexpr int64_t Limit = int64_t{1} << 28;
    return static_cast<int32_t>(x < -Limit ? -Limit : x > Limit ? Limit : x);
}

} // namespace quillorn
