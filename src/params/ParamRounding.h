#pragma once
// Conversions shared by the parameter kinds: rounding to integers with halves
// to even, and narrowing of extended-precision results to single precision.
//
// Every conversion is defined for every input: NaN rounds to 0, values beyond
// the integer range saturate, and a result beyond the single-precision range
// becomes an infinity as IEEE narrowing gives it. All functions are [any] and
// do not allocate.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillorn
{

static_assert(std::numeric_limits<float>::is_iec559, "single precision must be IEEE binary32");

// Nearest integer of x, halves to the even neighbour (under the default
// round-to-nearest mode); NaN gives 0, values beyond the 64-bit range saturate.
inline int64_t RoundToInt64(long double x) noexcept
{
    if (std::isnan(x))
        return 0;
    const long double r = std::nearbyint(x);
    constexpr long double Limit = 9223372036854775808.0L; // 2^63
    if (r >= Limit)
        return std::numeric_limits<int64_t>::max();
    if (r < -Limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// As RoundToInt64, saturated to the 32-bit range.
inline int32_t RoundToInt32(long double x) noexcept
{
    const int64_t r = RoundToInt64(x);
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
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
