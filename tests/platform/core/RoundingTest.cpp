#include "platform/core/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillorn
{
namespace
{

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

struct TCase
{
    double X;
    int32_t Rounded;
    int32_t Truncated;
};

// Every case in each precision that holds it exactly: the policy is the same
// whatever the argument's type.
TEST(Rounding, HalvesToEvenTowardZeroAndSaturatesInEveryPrecision)
{
    const TCase cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -1},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {-2.9, -3, -2},
        {NaN, 0, 0},
        {Inf, Max32, Max32},
        {-Inf, Min32, Min32},
        // The edges of the 32-bit range, and values just inside it that
        // round exactly.
        {2147483646.5, 2147483646, 2147483646},
        {2147483647.0, Max32, Max32},
        {2147483647.5, Max32, Max32},
        {2147483600.4, 2147483600, 2147483600},
        {-2147483648.0, Min32, Min32},
        {-2147483648.5, Min32, Min32},
        {-2147483649.0, Min32, Min32},
        {-2147483600.6, -2147483601, -2147483600},
        {1e300, Max32, Max32},
        {-1e300, Min32, Min32},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(RoundToInt32(c.X), c.Rounded) << c.X;
        EXPECT_EQ(TruncateToInt32(c.X), c.Truncated) << c.X;
        EXPECT_EQ(RoundToInt32(static_cast<long double>(c.X)), c.Rounded) << c.X;
        EXPECT_EQ(TruncateToInt32(static_cast<long double>(c.X)), c.Truncated) << c.X;
        const auto f = static_cast<float>(c.X);
        if (static_cast<double>(f) == c.X || std::isnan(c.X))
        {
            EXPECT_EQ(RoundToInt32(f), c.Rounded) << c.X;
            EXPECT_EQ(TruncateToInt32(f), c.Truncated) << c.X;
        }
    }
}

TEST(Rounding, RoundsInThePrecisionOfItsArgument)
{
    // Just below a half in extended precision; narrowed to double first it
    // would land on the half and go to the even neighbour above.
    const long double below = 3.5L - 0x1p-60L;
    if (static_cast<long double>(static_cast<double>(below)) != below)
    {
        EXPECT_EQ(RoundToInt32(below), 3);
        EXPECT_EQ(RoundToInt32(static_cast<double>(below)), 4);
    }
    // The same one level down: a double just below a half, which single
    // precision holds only as the half itself.
    const double belowHalf = 8388605.5 - 0x1p-20;
    EXPECT_EQ(RoundToInt32(belowHalf), 8388605);
    EXPECT_EQ(RoundToInt32(static_cast<float>(belowHalf)), 8388606);
    EXPECT_EQ(RoundToInt32(8388607.5f), 8388608);
}

// The conversion instructions inside the range against the library's rounding
// and truncation through nearbyint and trunc, right up to both range edges.
TEST(Rounding, FastConversionsAgreeWithTheSaturatingPath)
{
    const double edges[] = {0.0,
                            -0.0,
                            0x1p-1074,
                            -0x1p-1074,
                            0x1p-149,
                            0.49999999999999994,
                            -0.49999999999999994,
                            3.5,
                            -3.5,
                            4.5,
                            -4.5,
                            8388607.5,
                            -8388608.5,
                            2147483647.0,
                            2147483647.4999998,
                            2147483647.5,
                            2147483647.5000002,
                            2147483647.9999998,
                            2147483648.0,
                            -2147483648.0,
                            -2147483648.4999998,
                            -2147483648.5,
                            -2147483648.5000002,
                            -2147483648.9999998,
                            -2147483649.0,
                            1e30,
                            -1e30};
    auto check = [](auto x)
    {
        const int32_t rounded = detail::SaturateIntegral<int32_t>(std::nearbyint(x));
        const int32_t truncated = detail::SaturateIntegral<int32_t>(std::trunc(x));
        EXPECT_EQ(RoundToInt32(x), rounded) << static_cast<double>(x);
        EXPECT_EQ(TruncateToInt32(x), truncated) << static_cast<double>(x);
    };
    for (const double e : edges)
    {
        check(e);
        check(static_cast<float>(e));
        // Neighbours one unit in the last place either side.
        check(std::nextafter(e, Inf));
        check(std::nextafter(e, -Inf));
        check(std::nextafter(static_cast<float>(e), std::numeric_limits<float>::infinity()));
        check(std::nextafter(static_cast<float>(e), -std::numeric_limits<float>::infinity()));
    }
    // Every quarter in a span around zero.
    for (int32_t i = -40; i <= 40; ++i)
    {
        check(i * 0.25);
        check(static_cast<float>(i) * 0.25f);
    }
}

TEST(Rounding, SixtyFourBitsAndTheLowByte)
{
    constexpr int64_t Min64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(RoundToInt64(4.5L), 4);
    EXPECT_EQ(RoundToInt64(-5.5L), -6);
    EXPECT_EQ(RoundToInt64(3e9), 3000000000);
    EXPECT_EQ(RoundToInt64(0x1p63L - 1.0L), Max64);
    EXPECT_EQ(RoundToInt64(0x1p63L), Max64);
    EXPECT_EQ(RoundToInt64(-0x1p63L), Min64);
    EXPECT_EQ(RoundToInt64(-0x1p64L), Min64);
    EXPECT_EQ(RoundToInt64(static_cast<long double>(NaN)), 0);
    EXPECT_EQ(RoundToInt64(Inf), Max64);

    // Two's complement: -1 gives 255; the saturated limits give 255 and 0.
    EXPECT_EQ(LowByteOfRound(-1.0L), 255);
    EXPECT_EQ(LowByteOfRound(-0.5L), 0);
    EXPECT_EQ(LowByteOfRound(256.5L), 0);
    EXPECT_EQ(LowByteOfRound(257.5L), 2);
    EXPECT_EQ(LowByteOfRound(1e30L), 255);
    EXPECT_EQ(LowByteOfRound(-1e30L), 0);
    EXPECT_EQ(LowByteOfRound(static_cast<long double>(NaN)), 0);
}

TEST(Rounding, ToSingleOverflowsOnlyPastHalfAUnitBeyondTheLargest)
{
    constexpr long double Max = std::numeric_limits<float>::max();
    constexpr float FloatInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(ToSingle(Max), std::numeric_limits<float>::max());
    EXPECT_EQ(ToSingle(Max + 0x1p102L), std::numeric_limits<float>::max());
    EXPECT_EQ(ToSingle(Max + 0x1p103L), FloatInf);
    EXPECT_EQ(ToSingle(-(Max + 0x1p103L)), -FloatInf);
    EXPECT_EQ(ToSingle(-(Max + 0x1p102L)), -std::numeric_limits<float>::max());
    EXPECT_EQ(ToSingle(1e4000L), FloatInf);
    EXPECT_EQ(ToSingle(0.1L), 0.1f);
    EXPECT_TRUE(std::isnan(ToSingle(static_cast<long double>(NaN))));
}

} // namespace
} // namespace quillorn
