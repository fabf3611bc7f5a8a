// The effect as a host hears it, through the library's exports.

#include "engine/EffectRun.h"

#include "common/Signals.h"
#include "dsp/tSmartBuffer.h"
#include "engine/tQuillorn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

// A voice whose period is exactly 200 samples at 44100 Hz, so that the
// oscillators run at exactly 220.5 Hz and its harmonics fall on whole DFT
// periods of a window of 200 periods.
constexpr double VoiceFrequency = 220.5;
constexpr size_t Window = 200 * 200;

// Amplitudes of harmonics 1..count of the output's last Window samples.
std::vector<double> Harmonics(const std::vector<float>& y, int count)
{
    std::vector<double> a;
    for (int h = 1; h <= count; ++h)
        a.push_back(ComponentAmplitude(y, y.size() - Window, y.size(), h * VoiceFrequency, 44100));
    return a;
}

TEST(Transform, EachWaveformHasItsHarmonicSignature)
{
    // Oscillator 1 alone, mixed at 0.38, held at 0.35 while voiced, through
    // the open low-pass, the 50 Hz high-pass and the gain of AmpGain 0.45
    // (10^-0.1): a sawtooth has harmonics 2 / (pi h), a square 4 / (pi h) at
    // odd h, a triangle 8 / (pi h)^2 at odd h.
    const double scale = 0.38 * 0.35 * std::pow(10.0, -0.1);
    struct Case
    {
        float wave;
        double h1, h2, h3; // harmonic amplitudes relative to the fundamental's
        double fundamental;
    };
    const Case cases[] = {
        {0.0f, 1.0, 1.0 / 2.0, 1.0 / 3.0, 2.0 / Pi},
        {0.5f, 1.0, 0.0, 1.0 / 3.0, 4.0 / Pi},
        {1.0f, 1.0, 0.0, 1.0 / 9.0, 8.0 / (Pi * Pi)},
    };
    const std::vector<float> x = HarmonicTone(VoiceFrequency, 44100, 2 * 44100, 0.5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wave);
        TEffectRun run(44100);
        PlainVoice(run);
        run.Set(piTuning, 0.0f);
        run.Set(piOsc1Wave, c.wave);
        const std::vector<double> a = Harmonics(run.Process(x, {512}), 3);
        EXPECT_NEAR(a[0], scale * c.fundamental, 0.03 * scale * c.fundamental);
        EXPECT_NEAR(a[1] / a[0], c.h2, 0.01);
        EXPECT_NEAR(a[2] / a[0], c.h3, 0.01);
    }
}

TEST(Transform, FmModulatesOscillatorOneWithOscillatorTwo)
{
    const std::vector<float> x = HarmonicTone(VoiceFrequency, 44100, 2 * 44100, 0.5);
    auto render = [&](float mode, float osc2Level, float osc2Octave)
    {
        TEffectRun run(44100);
        PlainVoice(run);
        run.Set(piOscCombMode, mode);
        run.Set(piOsc1Oct, 0.75f); // oscillator 1 an octave up: 441 Hz
        run.Set(piOsc2Vol, osc2Level);
        run.Set(piOsc2Oct, osc2Octave);
        return run.Process(x, {512});
    };
    // Without modulation FM plays oscillator 1 alone at full level: the
    // mixer's oscillator 1 divided by its 0.38 (once the onset, where the
    // output limiter acts, has passed).
    const std::vector<float> mixer = render(0.0f, 0.0f, 0.5f);
    const std::vector<float> carrier = render(0.5f, 0.0f, 0.5f);
    double peak = 0.0, error = 0.0;
    for (size_t i = x.size() - Window; i < x.size(); ++i)
    {
        peak = std::max(peak, double(std::fabs(carrier[i])));
        error = std::max(error, std::fabs(double(carrier[i]) - mixer[i] / 0.38));
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(error, 1e-4 * peak);
    EXPECT_NEAR(EstimateFrequency(carrier, x.size() - Window, x.size(), 44100, 300.0, 600.0),
                2.0 * VoiceFrequency, 2.0);

    // Oscillator 2 at 220.5 Hz shifts oscillator 1's phase: new partials at
    // odd multiples of 220.5 Hz, the carrier still at full level (a swap
    // would play oscillator 2 at its level of 0.3).
    const std::vector<float> modulated = render(0.5f, 0.3f, 0.5f);
    const std::vector<double> plain = Harmonics(carrier, 5);
    const std::vector<double> fm = Harmonics(modulated, 5);
    EXPECT_LT(plain[0] + plain[2] + plain[4], 1e-3 * plain[1])
        << "the carrier alone has no odd partials";
    EXPECT_GT(fm[0] + fm[2] + fm[4], 0.3 * fm[1]);
    EXPECT_NEAR(Rms(modulated, x.size() - Window, x.size()),
                Rms(carrier, x.size() - Window, x.size()),
                0.3 * Rms(carrier, x.size() - Window, x.size()));
}

TEST(Transform, BlendMovesTheSpectralEnvelopeTowardTheInputsFormants)
{
    // Two voices of the same pitch with different formants: a strong
    // fundamental and strong odd or strong even harmonics. The vocoder band (position 0, width 1)
    // holds harmonics 2..6 at full blend; the input's envelope there multiplies the sawtooth's
    // harmonics by g = 1024 drive env / half, env being the mean magnitude of the 11 input bins
    // around each bin.
    const double strong = 0.04, weak = 0.2 * strong;
    auto voice = [&](bool oddFormants)
    {
        std::vector<float> out(2 * 44100);
        for (size_t i = 0; i < out.size(); ++i)
        {
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += (h == 1 || (h % 2 == 1) == oddFormants ? strong : weak) *
                     std::sin(2.0 * Pi * VoiceFrequency * h * double(i) / 44100.0);
            out[i] = static_cast<float>(v);
        }
        return out;
    };
    const float drive = 0.15f;
    auto render = [&](const std::vector<float>& x, float blend)
    {
        TEffectRun run(44100);
        PlainVoice(run);
        run.Set(piTuning, 0.0f);
        run.Set(piAmpGain, 0.0f); // gain 0.1: the output limiter stays at rest
        run.Set(piMorphShift, drive);
        run.Set(piMorphDrive, 0.0f); // position
        run.Set(piMorphPos, 1.0f);   // width
        run.Set(piMorphWidth, 0.5f); // no shift
        run.Set(piVcdrBlend, blend);
        return Harmonics(run.Process(x, {512}), 8);
    };
    // A harmonic of amplitude A reaches the vocoder as 2 A (the input
    // high-pass passes it); over the frame (2048 samples, faded over 128 at
    // both ends) it has a magnitude of 2 A sqrt(1024 (2048 - 4 x 128 / 3) /
    // 2), nearly all of it within 5 bins.
    const double perAmplitude = 2.0 * std::sqrt(1024.0 * (2048.0 - 4.0 * 128.0 / 3.0) / 2.0) / 11.0;
    for (bool odd : {true, false})
    {
        SCOPED_TRACE(odd ? "odd formants" : "even formants");
        const std::vector<float> x = voice(odd);
        const std::vector<double> plain = render(x, 0.0f);
        const std::vector<double> morphed = render(x, 1.0f);
        for (int h = 2; h <= 5; ++h)
        {
            const double a = (h % 2 == 1) == odd ? strong : weak;
            const double g = drive * perAmplitude * a;
            EXPECT_NEAR(morphed[size_t(h - 1)] / plain[size_t(h - 1)], g, 0.25 * g) << h;
        }
        // Above the band nothing is left; in it, where the input is silent,
        // hardly anything.
        EXPECT_LT(morphed[7], 1e-3 * plain[7]);
        EXPECT_LT(morphed[5], 0.1 * plain[5]);
        // The envelope: the strong harmonics stand out as in the input.
        const double ratio = morphed[2] / morphed[3] / (plain[2] / plain[3]);
        if (odd)
            EXPECT_GT(ratio, 3.0);
        else
            EXPECT_LT(ratio, 1.0 / 3.0);
    }
}

TEST(Transform, ARefusedFormatLeavesTheHostsSamplesUntouched)
{
    // Each buffer is exactly frames x nBlockAlign bytes, as the host sizes
    // it, so that reading or writing it as float samples would overflow it.
    const TWaveFormatEx refused[] = {
        WaveFormat(3, 0, 44100, 32),       WaveFormat(1, 1, 44100, 8),
        WaveFormat(1, 1, 44100, 24),       WaveFormat(1, 2, 44100, 32),
        WaveFormat(0xFFFE, 1, 44100, 32),  WaveFormat(3, 3, 44100, 32),
        WaveFormat(3, 1, 44100, 64),       WaveFormat(3, 1, 0x80000000u, 32),
        WaveFormat(3, 1, 0xFFFFFFFFu, 32),
    };
    const auto& api = Api();
    const int32_t frames = 3000;
    for (const TWaveFormatEx& format : refused)
    {
        // (Copies of the packed fields: a reference to them may be misaligned.)
        SCOPED_TRACE(::testing::Message()
                     << unsigned(format.wFormatTag) << "/" << unsigned(format.nChannels) << "/"
                     << unsigned(format.wBitsPerSample) << "/" << uint32_t(format.nSamplesPerSec));
        TEffectRun run(44100); // streaming in an accepted format first
        run.Process(HarmonicTone(220.0, 44100, 2 * frames, 0.5), {frames});
        EXPECT_EQ(api.CheckInputFormat(run.Handle(), &format), 0);
        api.SetInputFormat(run.Handle(), &format);
        const size_t bytes = std::max<size_t>(1, size_t(frames) * format.nBlockAlign);
        std::vector<uint8_t> buffer(bytes);
        for (size_t i = 0; i < bytes; ++i)
            buffer[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::vector<uint8_t> before = buffer;
        EXPECT_EQ(api.TransformInPlace(run.Handle(), buffer.data(), frames), 0);
        EXPECT_EQ(buffer, before);

        // An accepted format streams again.
        const TWaveFormatEx mono = WaveFormat(3, 1, 44100, 32);
        api.SetInputFormat(run.Handle(), &mono);
        const std::vector<float> tone = HarmonicTone(220.0, 44100, frames, 0.5);
        EXPECT_NE(run.Process(tone, {frames}), tone);
    }
}

} // namespace
} // namespace quillorn
