#pragma once
// The system's one policy for turning floating-point values into integers, and
// for narrowing extended-precision results to single precision.
//
// Rounding is to the nearest integer with halves to the even neighbour (the
// round-to-nearest mode that ScopedFloatMode sets), done in the precision of
// the argument, so that a value formed in extended precision is never moved
// onto a half by an earlier narrowing. Truncation is toward zero. Every
// conversion is defined for every input: NaN gives 0, and a result beyond the
// target type saturates to that type's limits (an infinity included).
//
// All functions are [any]; they neither allocate nor touch the floating-point
// status beyond what the rounding itself does.

#include <cmath>
#include <concepts>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <limits>

namespace quillorn
{

static_assert(std::numeric_limits<float>::is_iec559, "single precision must be IEEE binary32");

namespace detail
{
// An integral value r (or an infinity, or NaN) as Int, saturated.
template <class Int, std::floating_point T> inline Int SaturateIntegral(T r) noexcept
{
    if (!(r == r))
        return 0;
    // -2^(bits-1) and 2^(bits-1) are exact in every floating-point format.
    constexpr T Limit = -static_cast<T>(std::numeric_limits<Int>::min());
    if (r >= Limit)
        return std::numeric_limits<Int>::max();
    if (r < -Limit)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(r);
}
} // namespace detail

// Nearest integer of x, halves to even; NaN gives 0, and values beyond the
// 32-bit range give INT32_MIN or INT32_MAX.
//
// Single and double arguments inside the range go straight to cvtss2si /
// cvtsd2si, which round in the SSE mode as nearbyint does (nearest, halves to
// even, under ScopedFloatMode); the rest take the saturating path.
template <std::floating_point T> inline int32_t RoundToInt32(T x) noexcept
{
#if defined(__SSE2__)
    if constexpr (std::same_as<T, double>)
    {
        // Every double strictly between these rounds into the 32-bit range.
        if (x > -2147483648.5 && x < 2147483647.5)
            return _mm_cvtsd_si32(_mm_set_sd(x));
    }
    else if constexpr (std::same_as<T, float>)
    {
        // Singles of this size are whole numbers already.
        if (x >= -2147483648.0f && x < 2147483648.0f)
            return _mm_cvtss_si32(_mm_set_ss(x));
    }
#endif
    return detail::SaturateIntegral<int32_t>(std::nearbyint(x));
}

// The same in the 64-bit range.
template <std::floating_point T> inline int64_t RoundToInt64(T x) noexcept
{
    return detail::SaturateIntegral<int64_t>(std::nearbyint(x));
}

// x toward zero; NaN gives 0, values beyond the 32-bit range saturate.
template <std::floating_point T> inline int32_t TruncateToInt32(T x) noexcept
{
#if defined(__SSE2__)
    if constexpr (std::same_as<T, double>)
    {
        if (x > -2147483649.0 && x < 2147483648.0)
            return _mm_cvttsd_si32(_mm_set_sd(x));
    }
    else if constexpr (std::same_as<T, float>)
    {
        if (x >= -2147483648.0f && x < 2147483648.0f)
            return _mm_cvttss_si32(_mm_set_ss(x));
    }
#endif
    return detail::SaturateIntegral<int32_t>(std::trunc(x));
}

// The low byte of the rounded value (two's complement), so -1 gives 255.
inline uint8_t LowByteOfRound(long double x) noexcept
{
    return static_cast<uint8_t>(static_cast<uint64_t>(RoundToInt64(x)) & 0xFFu);
}

// x rounded to single precision. Beyond the largest single the result is the
// infinity of that sign, except for values that still round down to the
// largest single (below it plus half a unit in the last place).
inline float ToSingle(long double x) noexcept
{
    constexpr long double Max = std::numeric_limits<float>::max();
    constexpr long double Overflow = Max + 0x1p103L; // halfway to 2^128
    if (x >= Overflow)
        return std::numeric_limits<float>::infinity();
    if (x <= -Overflow)
        return -std::numeric_limits<float>::infinity();
    if (x > Max)
        return std::numeric_limits<float>::max();
    if (x < -Max)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(x);
}

} // namespace quillorn
