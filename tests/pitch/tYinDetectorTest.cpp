// The difference-function detector on single spans of the length the effect
// gives it (a frame without its faded edges): harmonic tones over its whole
// range, also with a strong second harmonic and with the fundamental 20 dB
// down, against their exact period; noise, silence and broken samples as
// unvoiced.

#include "pitch/tYinDetector.h"

#include "pitch/PitchTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace quillorn
{
namespace
{

using pitchtest::HarmonicTone;

// The span the effect analyses: a frame of 2048 samples per rate step minus
// its faded edges of 128 each.
int32_t SpanFor(int32_t sampleRate)
{
    const int32_t factor = sampleRate > 100000 ? 4 : sampleRate > 50000 ? 2 : 1;
    return 1792 * factor;
}

TEST(YinDetector, FindsThePeriodOfHarmonicTonesOverItsRange)
{
    struct Tone
    {
        const char* Name;
        std::vector<double> Amplitudes;
    };
    const Tone tones[] = {
        {"sine", {0.5}},
        {"1/k, 6 harmonics", {0.3, 0.15, 0.1, 0.075, 0.06, 0.05}},
        {"strong 2nd", {0.1, 0.4, 0.1}},
        {"fundamental -20 dB", {0.03, 0.3, 0.25, 0.2, 0.15, 0.1}},
    };
    double worst = 0.0;
    for (const int32_t fs : {44100, 48000, 96000, 192000})
    {
        tYinDetector detector;
        const int32_t span = SpanFor(fs);
        detector.SetUp(span, fs);
        for (const double f : {60.0, 75.0, 98.0, 150.0, 247.0, 440.0, 700.0, 1000.0, 1500.0})
            for (const Tone& tone : tones)
            {
                SCOPED_TRACE(testing::Message() << fs << " Hz, " << f << " Hz, " << tone.Name);
                // Phase 0.3: no symmetry of the span helps the estimate.
                const std::vector<float> x = HarmonicTone(f, fs, span, tone.Amplitudes, 0.3);
                const double period = fs / f;
                const float found = detector.FindPeriod(x.data(), span);
                ASSERT_GT(found, 0.0f);
                const double cents = 1200.0 * std::log2(period / found);
                worst = std::max(worst, std::fabs(cents));
                EXPECT_LT(std::fabs(cents), 1.0);
                // At the whole lag next to the true period the difference is small.
                EXPECT_LT(detector.Aperiodicity(), 0.05f);
            }
    }
    std::printf("largest error: %.3f cents\n", worst);
}

TEST(YinDetector, NoiseSilenceAndBrokenSamplesAreUnvoiced)
{
    constexpr int32_t fs = 44100;
    const int32_t span = SpanFor(fs);
    tYinDetector detector;
    detector.SetUp(span, fs);

    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0.0f, 0.2f);
    std::vector<float> noise(static_cast<size_t>(span));
    for (float& v : noise)
        v = gauss(random);
    // Noise through a gentle low-pass, as breath reaches the detector after
    // the input filters: still no period.
    std::vector<float> breath(noise);
    for (size_t i = 1; i < breath.size(); ++i)
        breath[i] = 0.7f * breath[i - 1] + 0.3f * breath[i];
    const std::vector<float> silence(static_cast<size_t>(span), 0.0f);
    std::vector<float> broken = HarmonicTone(200.0, fs, span, {0.3, 0.2});
    broken[900] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> infinite = HarmonicTone(200.0, fs, span, {0.3, 0.2});
    infinite[10] = std::numeric_limits<float>::infinity();

    EXPECT_EQ(detector.FindPeriod(noise.data(), span), 0.0f);
    EXPECT_EQ(detector.FindPeriod(breath.data(), span), 0.0f);
    EXPECT_EQ(detector.FindPeriod(silence.data(), span), 0.0f);
    EXPECT_EQ(detector.FindPeriod(broken.data(), span), 0.0f);
    EXPECT_EQ(detector.FindPeriod(infinite.data(), span), 0.0f);
    EXPECT_EQ(detector.Aperiodicity(), 1.0f);
    // A span longer than the buffers were made for is refused, not read.
    EXPECT_EQ(detector.FindPeriod(noise.data(), span + 1), 0.0f);

    // The same voice with breath noise 20 dB down is still voiced.
    std::vector<float> voice = HarmonicTone(200.0, fs, span, {0.3, 0.2, 0.15, 0.1});
    auto rms = [](const std::vector<float>& v)
    {
        double sum = 0.0;
        for (const float s : v)
            sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(v.size()));
    };
    const double gain = 0.1 * rms(voice) / rms(breath);
    for (size_t i = 0; i < voice.size(); ++i)
        voice[i] += static_cast<float>(gain * breath[i]);
    const float found = detector.FindPeriod(voice.data(), span);
    EXPECT_NEAR(found, fs / 200.0, 0.5);
}

} // namespace
} // namespace quillorn
