// The sliding band magnitudes against the one-centre function, bit for bit, on
// spectra with huge, subnormal, signed-zero, infinite and NaN bins.

#include "engine/TBandMagnitudes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quillorn
{
namespace
{

TEST(BandMagnitudes, SlidingWindowMatchesTheOneCentreSumBitForBit)
{
    const float tiny = std::numeric_limits<float>::denorm_min() * 3.0f;
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {1e30f, -1e30f, tiny, -tiny, -0.0f, 0.0f, 3.4e38f, 1e-20f};
    for (const int32_t half : {4, 5, 16, 1024})
        for (const int32_t h : {0, 1, 5, 10, 20, 31})
            for (const bool withNonFinite : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << "half " << half << " h " << h << " non-finite " << withNonFinite);
                ASSERT_TRUE(TBandMagnitudes::Fits(h));
                std::vector<float> spectrum(static_cast<size_t>(2 * half + 2));
                uint32_t seed = 12345u + static_cast<uint32_t>(half * 64 + h);
                for (size_t i = 0; i < spectrum.size(); ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    const float r = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                    spectrum[i] = i % 7 == 3 ? special[(seed >> 4) % std::size(special)] : r;
                }
                if (withNonFinite && half > 8)
                {
                    spectrum[20] = inf;
                    spectrum[31] = std::nanf("");
                }
                // Every centre from below the spectrum to past its end, and a
                // run that skips centres, as the band's bins beyond the
                // spectrum are skipped.
                for (const int32_t step : {1, 3})
                {
                    TBandMagnitudes sliding(spectrum.data(), half, h);
                    for (int32_t c = -2; c <= half + 2; c += step)
                    {
                        const float expected = BandMagnitude(spectrum.data(), half, c, h);
                        const float got = sliding.At(c);
                        if (std::isnan(expected))
                            EXPECT_TRUE(std::isnan(got)) << "centre " << c;
                        else
                            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                                << "centre " << c << ": " << got << " vs " << expected;
                    }
                }
            }
    EXPECT_FALSE(TBandMagnitudes::Fits(32));
    EXPECT_FALSE(TBandMagnitudes::Fits(-1));
}

} // namespace
} // namespace quillorn
