// The effect as a host hears it, through the library's exports.

#include "engine/EffectRun.h"

#include "common/Signals.h"
#include "dsp/tSmartBuffer.h"
#include "engine/tQuillorn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// The engine run directly on fixed blocks of BlockLength samples.
std::vector<float> ReferenceBlocks(const std::vector<float>& x, int32_t rate)
{
    tQuillorn fx;
    const TWaveFormatEx format = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    fx.SetInputFormat(&format);
    const int32_t L = fx.BlockLength();
    std::vector<float> out;
    tSmartBuffer block(false, L);
    for (size_t pos = 0; pos + static_cast<size_t>(L) <= x.size(); pos += static_cast<size_t>(L))
    {
        block.SetLength(L);
        std::copy(x.begin() + static_cast<long>(pos), x.begin() + static_cast<long>(pos) + L,
                  block.Left());
        fx.ProcessBlock(block);
        out.insert(out.end(), block.Left(), block.Left() + L);
    }
    return out;
}

TEST(Transform, ReblockingDelaysByExactlyBlockLengthWhateverTheHostBlocks)
{
    struct Case
    {
        int32_t rate;
        int32_t blockLength;
    };
    for (const Case c : {Case{44100, 2458}, Case{96000, 4915}, Case{192000, 9830}})
    {
        SCOPED_TRACE(c.rate);
        const std::vector<float> x = HarmonicTone(196.0, c.rate, 6 * c.blockLength, 0.5);
        TEffectRun a(c.rate), b(c.rate);
        const std::vector<float> ya = a.Process(x, {512});
        // The first block, of exactly BlockLength, re-blocks too; later blocks
        // longer than BlockLength are split within one call.
        const std::vector<float> yb =
            b.Process(x, {c.blockLength, 1, 7, 3 * c.blockLength + 5, 300});
        for (int32_t i = 0; i < c.blockLength; ++i)
            ASSERT_EQ(ya[static_cast<size_t>(i)], 0.0f) << "sample " << i;
        EXPECT_EQ(ya, yb);

        const std::vector<float> reference = ReferenceBlocks(x, c.rate);
        ASSERT_GE(reference.size(), x.size() - static_cast<size_t>(c.blockLength));
        double peak = 0.0;
        for (size_t i = 0; i + static_cast<size_t>(c.blockLength) < x.size(); ++i)
        {
            ASSERT_EQ(ya[i + static_cast<size_t>(c.blockLength)], reference[i]) << "sample " << i;
            peak = std::max(peak, double(std::fabs(reference[i])));
        }
        EXPECT_GT(peak, 0.05) << "the tone is heard";
    }
}

TEST(Transform, StereoSixteenBitGivesTheLeftChannelsSynthesisOnBothChannels)
{
    TEffectRun mono(44100, 1, true), stereo(44100, 2, true);
    const std::vector<float> tone = HarmonicTone(220.0, 44100, 44100, 0.5);
    std::vector<int16_t> left(tone.size()), interleaved(2 * tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
    {
        left[i] = static_cast<int16_t>(std::lrint(tone[i] * 32767.0f));
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = static_cast<int16_t>(i * 7919 % 20000 - 10000); // ignored
    }
    const auto& api = Api();
    for (size_t pos = 0; pos < tone.size(); pos += 512)
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(512, tone.size() - pos));
        api.TransformInPlace(mono.Handle(), left.data() + pos, n);
        api.TransformInPlace(stereo.Handle(), interleaved.data() + 2 * pos, n);
    }
    int loud = 0;
    for (size_t i = 0; i < tone.size(); ++i)
    {
        ASSERT_EQ(interleaved[2 * i], interleaved[2 * i + 1]) << i;
        ASSERT_EQ(interleaved[2 * i], left[i]) << i;
        loud += std::abs(left[i]) > 1000;
    }
    EXPECT_GT(loud, 1000);
}

TEST(Transform, SilenceIsGatedToNearZero)
{
    TEffectRun run(44100);
    const std::vector<float> y = run.Process(std::vector<float>(44100 * 2, 0.0f), {512});
    for (float v : y)
        ASSERT_LT(std::fabs(v), 1e-6f);
}

// The output's fundamental for a 220 Hz voice, with oscillator 1 alone.
double OutputPitch(int32_t octave, bool zeroCrossings, float tuning, float scale, double input)
{
    TEffectRun run(44100);
    PlainVoice(run);
    run.Set(piOsc1Oct, static_cast<float>(octave + 2) / 4.0f);
    run.Set(piZeroCrossing, zeroCrossings ? 1.0f : 0.0f);
    run.Set(piTuning, tuning);
    run.Set(piScaleStr, scale);
    const std::vector<float> y = run.Process(HarmonicTone(input, 44100, 3 * 44100, 0.5), {512});
    const double expected = 220.0 * std::exp2(octave);
    return EstimateFrequency(y, 2 * 44100, 3 * 44100, 44100, expected / 1.4, expected * 1.4);
}

TEST(Transform, OutputFollowsTheVoiceAtEveryOctaveInBothModes)
{
    for (bool zc : {false, true})
        for (int32_t octave = -2; octave <= 2; ++octave)
        {
            SCOPED_TRACE(::testing::Message()
                         << (zc ? "zero crossings" : "autocorrelation") << ", octave " << octave);
            const double f = OutputPitch(octave, zc, 0.0f, 4095.0f / 4096.0f, 220.0);
            // Periods are whole samples: 200 or 201 for 220 Hz, about 8.6 cents apart.
            EXPECT_NEAR(Cents(f, 220.0 * std::exp2(octave)), 0.0, 12.0);
        }
}

TEST(Transform, TuningSnapsToTheScaleInBothModes)
{
    const float onlyA = 1.0f / 4096.0f;
    for (bool zc : {false, true})
        for (float tuning : {0.5f, 1.0f})
        {
            SCOPED_TRACE(::testing::Message() << zc << " " << tuning);
            // 233 Hz sung, only A allowed: the nearest A is 220 Hz.
            EXPECT_NEAR(Cents(OutputPitch(0, zc, tuning, onlyA, 233.0), 220.0), 0.0, 8.0);
            EXPECT_GT(std::fabs(Cents(OutputPitch(0, zc, 0.0f, onlyA, 233.0), 220.0)), 50.0)
                << "without tuning the sung pitch stays";
        }
}

TEST(Transform, CombinationModesSoundDifferent)
{
    const std::vector<float> x = HarmonicTone(220.0, 44100, 2 * 44100, 0.5);
    std::vector<float> out[3];
    for (int mode = 0; mode < 3; ++mode)
    {
        TEffectRun run(44100);
        run.Set(piOsc2Vol, 1.0f);
        run.Set(piOscCombMode, static_cast<float>(mode) / 2.0f);
        out[mode] = run.Process(x, {512});
    }
    for (int mode : {1, 2})
    {
        std::vector<float> diff(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            diff[i] = out[mode][i] - out[0][i];
        EXPECT_GT(Rms(diff, 44100, x.size()), 0.2 * Rms(out[0], 44100, x.size())) << mode;
    }
}

TEST(Transform, MorphStageLagsTheOscillatorsBy640SamplesPerRateFactor)
{
    for (int32_t rate : {44100, 96000})
    {
        SCOPED_TRACE(rate);
        const int32_t lag = 640 * (rate > 50000 ? 2 : 1);
        const std::vector<float> x = HarmonicTone(220.0, rate, 2 * rate, 0.5);
        std::vector<float> plain, morphed;
        for (float blend : {0.0f, 1e-6f})
        {
            TEffectRun run(rate);
            PlainVoice(run);
            run.Set(piAmpGain, 0.0f); // gain 0.1: the limiter never acts
            run.Set(piVcdrBlend, blend);
            (blend == 0.0f ? plain : morphed) = run.Process(x, {512});
        }
        double peak = 0.0, error = 0.0;
        for (size_t i = static_cast<size_t>(rate); i + static_cast<size_t>(lag) < x.size(); ++i)
        {
            peak = std::max(peak, double(std::fabs(plain[i])));
            error = std::max(error,
                             double(std::fabs(morphed[i + static_cast<size_t>(lag)] - plain[i])));
        }
        EXPECT_GT(peak, 0.01);
        EXPECT_LT(error, 1e-3 * peak);
    }
}

} // namespace
} // namespace quillorn
