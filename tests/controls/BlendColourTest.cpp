/*
 * Runs BlendColour over a table of colour pairs, ranges and values and compares each packed result
 * exactly, which pins down rounding, an empty range, overshoot and NaN.
 */
#include "controls/BlendColour.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillorn
{
namespace
{

TEST(BlendColour, MixesEachChannelTruncatingTowardTheFirstColour)
{
    struct Case
    {
        TColour c1, c2;
        double lo, hi, v;
        TColour expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The step is truncated, not the sum: in the tick row green starts at 240 and moves by 0.3 *
    // -192 = -57.6, cut to -57, giving 183 (0xB7).
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0, 1, 0.5, 0x7F7F7F}, // 127.5 up: 127
        {0xFFFFFF, 0x000000, 0, 1, 0.5, 0x808080}, // 127.5 down: 255 - 127
        {0x102030, 0x908070, 0, 1, 0, 0x102030},
        {0x102030, 0x908070, 0, 1, 1, 0x908070},
        {0x102030, 0x908070, 2, 6, 4, 0x505050},
        {0x102030, 0x908070, 3, 3, 9, 0x102030},   // hi = lo: the first colour
        {0xF8F0F8, 0x303030, 0, 1, 0.3, 0xBCB7BC}, // the knob's tick blend
        {0x000040, 0x000080, 0, 1, 3, 0x000000},   // 0x40 + 3 * 0x40 = 0x100, kept to 8 bits
        {0x102030, 0x908070, 0, 1, nan, 0x102030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColour(c.c1, c.c2, c.lo, c.hi, c.v), c.expected)
            << std::hex << c.c1 << " " << c.c2 << " " << c.v;
}

} // namespace
} // namespace quillorn
