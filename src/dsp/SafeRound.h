#pragma once
// Float-to-integer conversion for the building blocks: to the nearest integer
// with halves to even (the default rounding mode), defined for every input so
// that a stray NaN or infinity cannot reach an undefined conversion.

#include <cmath>
#include <cstdint>

namespace quillorn::dsp
{

// NaN gives 0; values beyond the 32-bit range saturate.
inline int32_t SaturatingRound(double x) noexcept
{
    if (!(x == x))
        return 0;
    constexpr double Limit = 2147483520.0; // below 2^31, exactly representable
    if (x > Limit)
        return INT32_MAX;
    if (x < -Limit)
        return -INT32_MAX;
    return static_cast<int32_t>(std::nearbyint(x));
}

// The same for a value formed in extended precision, rounded in that
// precision: going through double first could move a value just below a half
// onto it.
inline int32_t SaturatingRoundExtended(long double x) noexcept
{
    if (!(x == x))
        return 0;
    constexpr long double Limit = 2147483520.0L;
    if (x > Limit)
        return INT32_MAX;
    if (x < -Limit)
        return -INT32_MAX;
    return static_cast<int32_t>(std::lrint(x));
}

} // namespace quillorn::dsp
