#include "dsp/tLimiter.h"
#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/Rounding.h"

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

// The limiter's arithmetic written out with the smoother run at every
// sample: the limiter skips the smoother while it sits on a fixed point, and
// must give the same bits.
struct TPlainLimiter
{
    TPlainLimiter(int32_t rate, float threshold, float release, float cutoff, float clip,
                  bool linear)
        : Rate(rate), Threshold(threshold), Release(release), Clip(clip), Linear(linear),
          Smoothing(double(cutoff) > 1e-6), SoftClip(double(clip) > 1e-6)
    {
        if (Smoothing)
            Smoother.SetParams(rate, ftLowPass, cutoff, 1.0f, 0.0f);
    }
    float Process(float x)
    {
        const float magnitude = std::fabs(x);
        const float target = magnitude > Threshold ? Threshold / magnitude : 1.0f;
        if (double(target) + 1e-6 < Gain)
            Gain = target;
        else if (double(target) - 1e-6 > Gain)
        {
            const float diff = target - Gain;
            const int32_t steps = RoundToInt32(double(Rate) * double(diff) * double(Release));
            if (steps == 0)
                Gain = target;
            else if (Linear)
                Gain = static_cast<float>(double(Gain) + double(diff) / steps);
            else
            {
                const double lnGain = std::log(double(Gain));
                Gain = static_cast<float>(
                    std::exp(lnGain + (std::log(double(target)) - lnGain) / steps));
            }
        }
        const float g = Smoothing ? Smoother.Process(Gain - 1.0f) + 1.0f : Gain;
        float y = x * g;
        if (SoftClip && std::fabs(y / Clip) > 0.8f)
        {
            const double e = std::exp(2.7465308 * double(y) / double(Clip));
            y = static_cast<float>(-double(Clip) * (2.0 / (e + 1.0) - 1.0));
        }
        return y;
    }
    int32_t Rate;
    float Threshold, Release, Clip;
    bool Linear, Smoothing, SoftClip;
    float Gain = 1.0f;
    tFilter Smoother;
};

// Long rests (where the smoother settles), quiet and loud passages, spikes
// of 1e30, subnormals, -0 and NaN.
std::vector<float> AdversarialInput()
{
    std::vector<float> input;
    auto add = [&input](size_t count, float value) { input.insert(input.end(), count, value); };
    add(3000, 0.0f);
    add(200, 0.3f);
    add(5, 1e30f);
    add(3000, -0.0f);
    add(50, 0.9f);
    add(2500, 0x1p-140f);
    add(1, -1e30f);
    add(2500, 0.0f);
    for (int32_t i = 0; i < 4000; ++i)
        input.push_back(0.8f * std::sin(0.01f * static_cast<float>(i)));
    add(2000, std::numeric_limits<float>::denorm_min());
    add(1, std::nanf(""));
    add(3000, 0.2f);
    return input;
}

// A limiter's settings: threshold, release time, smoothing cut-off, clip
// level and the kind of release.
struct TSettings
{
    float Threshold, Release, Cutoff, Clip;
    bool Linear;
};

// AdversarialInput, then level steps of alternating sign (so that drops,
// linear and logarithmic recoveries and the clipper all occur), -0, the
// special value and a steady tail.
std::vector<float> SteppedInput(float special)
{
    std::vector<float> input = AdversarialInput();
    for (int32_t i = 0; i < 3000; ++i)
        input.push_back((i & 1 ? -1.0f : 1.0f) * (i % 700 < 350 ? 0.05f : 0.75f));
    input.push_back(-0.0f);
    input.push_back(special);
    input.insert(input.end(), 500, 0.1f);
    return input;
}

// The gain and the smoother's history of a and b, bit for bit.
::testing::AssertionResult SameState(const tLimiter& a, const tLimiter& b)
{
    const auto same = [](float p, float q)
    { return std::bit_cast<uint32_t>(p) == std::bit_cast<uint32_t>(q); };
    if (!same(a.Gain(), b.Gain()))
        return ::testing::AssertionFailure() << "gains " << a.Gain() << " and " << b.Gain();
    const tFilter& f = a.Smoother();
    const tFilter& g = b.Smoother();
    for (auto [p, q] : {std::pair{f.X1(), g.X1()}, std::pair{f.X2(), g.X2()},
                        std::pair{f.Y1(), g.Y1()}, std::pair{f.Y2(), g.Y2()}})
        if (!same(p, q))
            return ::testing::AssertionFailure() << "smoother histories differ";
    return ::testing::AssertionSuccess();
}

TEST(tLimiter, SkippingASettledSmootherKeepsEveryBit)
{
    const std::vector<float> input = AdversarialInput();

    const TSettings settings[] = {
        {0.7f, 0.025f, 40.0f, 1.0f, true},
        {0.4f, 0.05f, 100.0f, 0.5f, true},
        {0.5f, 0.1f, 60.0f, 0.0f, false},
    };
    for (const int32_t rate : {44100, 96000})
        for (const TSettings& c : settings)
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, threshold " << c.Threshold);
            tLimiter limiter(rate, c.Threshold, c.Release, c.Cutoff, c.Clip, c.Linear);
            TPlainLimiter plain(rate, c.Threshold, c.Release, c.Cutoff, c.Clip, c.Linear);
            for (size_t n = 0; n < input.size(); ++n)
            {
                const float y = limiter.Process(input[n]);
                ASSERT_EQ(std::bit_cast<uint32_t>(y),
                          std::bit_cast<uint32_t>(plain.Process(input[n])))
                    << "sample " << n;
                ASSERT_EQ(std::bit_cast<uint32_t>(limiter.Smoother().Y1()),
                          std::bit_cast<uint32_t>(plain.Smoother.Y1()))
                    << "sample " << n;
                // A reset of non-finite state starts the plain one afresh too.
                if (!std::isfinite(limiter.Gain()) || !std::isfinite(limiter.Smoother().Y1()))
                {
                    limiter.ResetIfNotFinite();
                    if (!std::isfinite(plain.Gain))
                        plain.Gain = 1.0f;
                    plain.Smoother.ResetIfNotFinite();
                }
            }
        }
}

// The short path a caller may take while the limiter rests: a sample at or
// below the threshold gives Clip(x * RestingGain()) and leaves the limiter
// resting, and the clipper leaves every magnitude up to its knee alone.
TEST(tLimiter, RestingShortcutAndClipKneeKeepEveryBit)
{
    const std::vector<float> input = AdversarialInput();
    for (const float clip : {1.0f, 0.5f, 0.3f, 0.7f, 3.3f})
    {
        SCOPED_TRACE(clip);
        tLimiter limiter(44100, 0.4f, 0.05f, 100.0f, clip, true);
        int32_t rested = 0;
        for (size_t n = 0; n < input.size(); ++n)
        {
            const float x = input[n];
            const bool shortcut = limiter.Resting() && std::fabs(x) <= limiter.Threshold();
            const float expected = limiter.Clip(x * limiter.RestingGain());
            const float y = limiter.Process(x);
            if (shortcut)
            {
                ++rested;
                ASSERT_EQ(std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(expected))
                    << "sample " << n;
                ASSERT_TRUE(limiter.Resting()) << "sample " << n;
            }
            if (!std::isfinite(limiter.Gain()) || !std::isfinite(limiter.Smoother().Y1()))
                limiter.ResetIfNotFinite();
        }
        EXPECT_GT(rested, 1000);

        const float knee = limiter.ClipKnee();
        EXPECT_LE(std::fabs(knee / clip), 0.8f);
        EXPECT_GT(knee, 0.8f * clip * 0.99999f);
        for (float v = knee; v > 0.5f * knee; v = std::nextafter(v, 0.0f) - knee * 1e-4f)
        {
            ASSERT_EQ(limiter.Clip(v), v) << v;
            ASSERT_EQ(limiter.Clip(-v), -v) << v;
        }
        EXPECT_NE(limiter.Clip(std::nextafter(knee, 2.0f * knee) * 1.0001f),
                  std::nextafter(knee, 2.0f * knee) * 1.0001f);
    }
    const tLimiter unclipped(44100, 0.4f, 0.05f, 100.0f, 0.0f, true);
    EXPECT_EQ(unclipped.ClipKnee(), std::numeric_limits<float>::infinity());
}

TEST(tLimiter, ClipKneeDoesNotDependOnTheCallersRounding)
{
    // A limiter made while the caller rounds upward or toward zero has the
    // knee of one made in the library's own mode.
    const FloatControl saved = ReadFloatControl();
    for (const uint32_t rounding : {0x4000u, 0x6000u, 0x2000u})
        for (int i = 1; i < 400; ++i)
        {
            const float clip = 0.01f * static_cast<float>(i) + 1e-4f;
            const tLimiter reference(44100, 0.4f, 0.05f, 100.0f, clip, true);
            FloatControl mode = saved;
            mode.Sse = (saved.Sse & ~0x6000u) | rounding;
            WriteFloatControl(mode);
            const tLimiter made(44100, 0.4f, 0.05f, 100.0f, clip, true);
            WriteFloatControl(saved);
            ASSERT_EQ(std::bit_cast<uint32_t>(made.ClipKnee()),
                      std::bit_cast<uint32_t>(reference.ClipKnee()))
                << "clip " << clip << ", rounding " << rounding;
        }
}

TEST(tLimiter, BlockProcessGivesTheBitsOfOneSampleAtATime)
{
    const std::vector<float> input = SteppedInput(std::numeric_limits<float>::infinity());

    const TSettings settings[] = {
        {0.4f, 0.05f, 100.0f, 0.5f, true}, {0.7f, 0.025f, 40.0f, 1.0f, true},
        {0.5f, 0.1f, 60.0f, 0.0f, false},  {0.3f, 0.01f, 0.0f, 0.6f, true},
        {0.6f, 0.05f, 0.0f, 0.0f, false},
    };
    // A rate beyond 2^29 Hz takes the release's step count the long way.
    for (const int32_t rate : {44100, 96000, (1 << 29) + 3})
        for (const TSettings& c : settings)
            for (const float inputGain : {1.0f, 2.0f})
                for (const size_t chunk :
                     {size_t(1), size_t(3), size_t(4), size_t(257), size_t(1000), input.size()})
                {
                    SCOPED_TRACE(::testing::Message()
                                 << rate << " Hz, threshold " << c.Threshold << ", input gain "
                                 << inputGain << ", chunks of " << chunk);
                    tLimiter single(rate, c.Threshold, c.Release, c.Cutoff, c.Clip, c.Linear);
                    tLimiter block(single);
                    std::vector<float> y = input;
                    for (size_t start = 0; start < input.size(); start += chunk)
                    {
                        const size_t count = std::min(chunk, input.size() - start);
                        block.Process(y.data() + start, static_cast<int32_t>(count), inputGain);
                        for (size_t n = start; n < start + count; ++n)
                            ASSERT_EQ(std::bit_cast<uint32_t>(y[n]),
                                      std::bit_cast<uint32_t>(single.Process(inputGain * input[n])))
                                << "sample " << n;
                        ASSERT_TRUE(SameState(block, single));
                        block.ResetIfNotFinite();
                        single.ResetIfNotFinite();
                    }
                }
}

TEST(tLimiter, ItsStepInACallersLoopGivesTheBitsOfTheBlockForm)
{
    const std::vector<float> input = SteppedInput(-1e30f);

    // The vocoder's limiter first; then every kind of release and smoothing,
    // and a release so long that the step count saturates.
    const TSettings settings[] = {
        {0.4f, 0.05f, 100.0f, 0.5f, true}, {0.5f, 0.1f, 60.0f, 0.0f, false},
        {0.3f, 0.01f, 0.0f, 0.6f, true},   {0.6f, 0.05f, 0.0f, 0.0f, false},
        {0.4f, 1e6f, 100.0f, 0.5f, true},
    };
    const size_t chunks[] = {1, 2, 3, 257, 1000, 4, 0, 5000};
    for (const int32_t rate : {44100, 96000})
        for (const TSettings& c : settings)
        {
            SCOPED_TRACE(::testing::Message()
                         << rate << " Hz, threshold " << c.Threshold << ", release " << c.Release);
            tLimiter run(rate, c.Threshold, c.Release, c.Cutoff, c.Clip, c.Linear);
            tLimiter block(run);
            std::vector<float> y = input, z = input;
            size_t start = 0;
            for (size_t k = 0; start < input.size(); ++k)
            {
                const size_t count = std::min(chunks[k % std::size(chunks)], input.size() - start);
                block.Process(y.data() + start, static_cast<int32_t>(count), 2.0f);
                run.Run(2.0f,
                        [&](auto& step)
                        {
                            for (size_t n = start; n < start + count; ++n)
                                z[n] = step(z[n]);
                        });
                for (size_t n = start; n < start + count; ++n)
                    ASSERT_EQ(std::bit_cast<uint32_t>(z[n]), std::bit_cast<uint32_t>(y[n]))
                        << "sample " << n;
                ASSERT_TRUE(SameState(run, block));
                run.ResetIfNotFinite();
                block.ResetIfNotFinite();
                start += count;
            }
        }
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
