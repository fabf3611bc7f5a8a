#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillorn
{
namespace
{

TEST(ScopedFloatMode, SetsLibraryModeAndRestoresCallers)
{
    // A host with a different mode: round toward zero, 53-bit x87, FTZ and DAZ on.
    const FloatControl host{0x0E7F, 0xFFC0};
    const FloatControl before = ReadFloatControl();
    WriteFloatControl(host);
    {
        ScopedFloatMode mode;
        const FloatControl inside = ReadFloatControl();
        EXPECT_EQ(inside.X87, LibraryX87Control);
        EXPECT_EQ(inside.Sse & 0xFFC0u, LibrarySseControl & 0xFFC0u);

        // Division by zero and invalid operations give IEEE results, no trap.
        volatile float zero = 0.0f;
        EXPECT_TRUE(std::isinf(1.0f / zero));
        EXPECT_TRUE(std::isnan(zero / zero));
        // Denormals survive: no flush-to-zero.
        volatile float tiny = std::numeric_limits<float>::min();
        EXPECT_GT(tiny / 4.0f, 0.0f);
        // Ties to even.
        EXPECT_EQ(std::nearbyint(2.5), 2.0);
        // Extended precision: 1 + 2^-63 survives in long double.
        volatile long double small = std::ldexp(1.0L, -63);
        volatile long double sum = 1.0L + small;
        EXPECT_NE(sum, 1.0L);
    }
    const FloatControl after = ReadFloatControl();
    EXPECT_EQ(after.X87, host.X87);
    EXPECT_EQ(after.Sse & 0xFFC0u, host.Sse & 0xFFC0u);
    WriteFloatControl(before);
}

} // namespace
} // namespace quillorn
