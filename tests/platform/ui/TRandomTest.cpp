#include "platform/ui/TRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quillorn
{
namespace
{

TEST(Random, SeedsRepeatTheirSequenceAndDiffer)
{
    TRandom a(7), b(7), c(8);
    int same = 0;
    for (int i = 0; i < 100; ++i)
    {
        const std::uint32_t x = a.NextBits();
        EXPECT_EQ(x, b.NextBits());
        same += x == c.NextBits();
    }
    EXPECT_LT(same, 3);
    a.Seed(7);
    TRandom fresh(7);
    EXPECT_EQ(a.NextBits(), fresh.NextBits());
}

TEST(Random, NextIsUniformOverItsRange)
{
    // Chi-square over 0..100 (as the brushed metal draws them) and over a
    // range just above a power of two, where a plain modulo would be skewed.
    for (const int n : {101, 15, 65537})
    {
        TRandom random;
        const int draws = n * 200;
        std::vector<int> counts(static_cast<std::size_t>(n));
        for (int i = 0; i < draws; ++i)
        {
            const int v = random.Next(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++counts[static_cast<std::size_t>(v)];
        }
        double chi = 0;
        for (const int count : counts)
            chi += (count - 200.0) * (count - 200.0) / 200.0;
        // Mean n - 1, standard deviation about sqrt(2n): six deviations.
        EXPECT_LT(chi, n - 1 + 6 * std::sqrt(2.0 * n)) << n;
        EXPECT_GT(chi, n - 1 - 6 * std::sqrt(2.0 * n)) << n;
    }
    TRandom random;
    EXPECT_EQ(random.Next(1), 0);
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(-5), 0);
}

} // namespace
} // namespace quillorn
