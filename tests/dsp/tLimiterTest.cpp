#include "dsp/tLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillorn
{
namespace
{

TEST(tLimiter, QuietInputPassesUnchanged)
{
    tLimiter limiter(44100, 0.4f, 0.05f, 100.0f, 0.5f, true);
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ(limiter.Process(0.2f), 0.2f);
    EXPECT_EQ(limiter.Gain(), 1.0f);
}

TEST(tLimiter, AttackIsImmediateAndLinearReleaseTakesRoundedSteps)
{
    tLimiter limiter(44100, 0.7f, 0.025f, 40.0f, 1.0f, true);
    limiter.Process(1.4f);
    EXPECT_EQ(limiter.Gain(), 0.5f);
    // Target 1.0: steps = 44100 x 0.5 x 0.025 = 551.25, rounded to 551.
    limiter.Process(0.2f);
    EXPECT_FLOAT_EQ(limiter.Gain(), 0.5f + 0.5f / 551.0f);

    // The rate stays near 1 / (rate x release time) per sample until the
    // remaining difference rounds to no step, then the gain snaps to 1.
    int samples = 1;
    while (limiter.Gain() < 1.0f && samples < 2000)
    {
        const float before = limiter.Gain();
        limiter.Process(0.2f);
        ++samples;
        if (limiter.Gain() < 1.0f)
        {
            EXPECT_NEAR(limiter.Gain() - before, 1.0f / 1102.5f, 2e-5f);
        }
    }
    EXPECT_EQ(limiter.Gain(), 1.0f);
    EXPECT_NEAR(samples, 551, 2);
}

TEST(tLimiter, LogarithmicReleaseMovesTheLogGain)
{
    tLimiter limiter(44100, 0.5f, 0.1f, 0.0f, 0.0f, false);
    limiter.Process(2.0f);
    EXPECT_EQ(limiter.Gain(), 0.25f);
    limiter.Process(0.0f);
    // diff 0.75, steps = round(44100 x 0.75 x 0.1) = 3308.
    EXPECT_FLOAT_EQ(limiter.Gain(), float(std::exp(std::log(0.25) + -std::log(0.25) / 3308)));
    for (int n = 0; n < 20000; ++n)
        limiter.Process(0.0f);
    EXPECT_EQ(limiter.Gain(), 1.0f);
}

TEST(tLimiter, SoftClipBendsAboveTheKnee)
{
    // No limiting and no smoothing: only the clipper acts.
    for (float clip : {0.5f, 1.0f})
    {
        SCOPED_TRACE(clip);
        tLimiter limiter(44100, 100.0f, 0.05f, 0.0f, clip, true);
        const float knee = 0.8f * clip;
        EXPECT_EQ(limiter.Process(knee), knee);
        EXPECT_EQ(limiter.Process(-knee), -knee);
        const float above = std::nextafter(knee, 1.0f);
        EXPECT_NEAR(limiter.Process(above), knee, 2e-7f);
        for (float ratio : {0.81f, 1.2f, 2.0f, 4.0f, -1.5f})
        {
            const float y = limiter.Process(ratio * clip);
            EXPECT_NEAR(y, clip * std::tanh(1.3732654 * ratio), 1e-6);
            EXPECT_LT(std::fabs(y), clip);
        }
        EXPECT_EQ(limiter.Process(1e30f), clip); // rounds onto the asymptote
    }
    tLimiter limiter(44100, 100.0f, 0.05f, 0.0f, 0.5f, true);
    EXPECT_NEAR(limiter.Process(0.6f), 0.464, 5e-4);
}

TEST(tLimiter, SmoothedGainLetsOvershootThroughToTheClipper)
{
    tLimiter limiter(44100, 0.4f, 0.05f, 100.0f, 0.5f, true);
    // The smoother as the limiter designs it, fed the deviation from unity.
    tFilter smoother;
    smoother.SetParams(44100, ftLowPass, 100.0f, 1.0f, 0.0f);
    std::vector<float> input(400, 0.1f);
    input.resize(4000, 0.6f);
    std::vector<float> output;
    float gain = 1.0f;
    for (size_t n = 0; n < input.size(); ++n)
    {
        const float y = limiter.Process(input[n]);
        const float target = input[n] > 0.4f ? 0.4f / input[n] : 1.0f;
        gain = std::min(gain, target);
        EXPECT_EQ(limiter.Gain(), gain);
        const float unclipped = input[n] * (smoother.Process(gain - 1.0f) + 1.0f);
        const double expected =
            std::fabs(unclipped) > 0.4f ? 0.5 * std::tanh(1.3732654 * unclipped / 0.5) : unclipped;
        ASSERT_NEAR(y, expected, 1e-6) << "sample " << n;
        output.push_back(y);
    }
    // Just after the jump the applied gain has hardly moved: 0.6 is bent to
    // about 0.464; later the output settles at the threshold.
    EXPECT_NEAR(output[400], 0.464f, 5e-4f);
    EXPECT_NEAR(output.back(), 0.4f, 1e-4f);
    EXPECT_LT(*std::max_element(output.begin(), output.end()), 0.5f);
}

TEST(tLimiter, SampleRateChangesTheSmootherButNotItsDesign)
{
    tLimiter limiter(44100, 0.7f, 0.025f, 40.0f, 1.0f, true);
    const float b0 = limiter.Smoother().B0();
    limiter.Process(1.4f);
    limiter.SetSampleRate(96000);
    EXPECT_EQ(limiter.SampleRate(), 96000);
    EXPECT_EQ(limiter.Gain(), 0.5f);
    EXPECT_EQ(limiter.Smoother().B0(), b0); // designed at 44100 whatever the rate
    EXPECT_NE(limiter.Smoother().Y1(), 0.0f);
    // The release now counts steps at the new rate: 96000 x 0.5 x 0.025 = 1200.
    limiter.Process(0.2f);
    EXPECT_FLOAT_EQ(limiter.Gain(), 0.5f + 0.5f / 1200.0f);
}

} // namespace
} // namespace quillorn
