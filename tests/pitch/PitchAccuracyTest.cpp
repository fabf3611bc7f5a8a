// How closely both pitch detectors of the effect find the fundamental of
// harmonic tones over the range of a voice: the zero-crossing tracker sample
// by sample, and the autocorrelation detector on 2048-sample frames. Both are
// held to one sample of period where their method allows it; the table of
// errors in cents is printed.

#include "dsp/FrequencyAnalysis.h"
#include "pitch/tPitchTrackerB.h"

#include "pitch/PitchTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quillorn
{
namespace
{

using pitchtest::HarmonicTone;

double Cents(double estimate, double frequency)
{
    return 1200.0 * std::log2(estimate / frequency);
}

struct Tone
{
    const char* Name;
    std::vector<double> Amplitudes;
    double Phase;
};

struct Errors
{
    double MaxPeriodError = 0.0; // samples
    double MaxCents = 0.0;
    int Estimates = 0;
};

// Every estimate of the tracker in the second half of the tone, when the
// start has long settled.
Errors TrackerErrors(const std::vector<float>& x, int sampleRate, double frequency)
{
    Errors e;
    tPitchTrackerB tracker(sampleRate);
    int32_t picked = tracker.LastPicked();
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        tracker.Process(x[n]);
        if (tracker.LastPicked() == picked)
        {
            continue;
        }
        picked = tracker.LastPicked();
        if (n >= x.size() / 2)
        {
            const double estimate = tracker.Frequency();
            e.MaxPeriodError = std::max(e.MaxPeriodError,
                                        std::fabs(sampleRate / estimate - sampleRate / frequency));
            e.MaxCents = std::max(e.MaxCents, std::fabs(Cents(estimate, frequency)));
            ++e.Estimates;
        }
    }
    return e;
}

// Frames of 2048 samples, half overlapping, detected between 80 and 1000 Hz.
Errors AutocorrelationErrors(const std::vector<float>& x, int sampleRate, double frequency)
{
    constexpr int32_t FrameSize = 2048;
    Errors e;
    std::vector<float> frame(FrameSize + 2);
    for (std::size_t start = 0; start + FrameSize <= x.size(); start += FrameSize / 2)
    {
        std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(start), FrameSize, frame.begin());
        ConditionFrame(frame.data(), FrameSize);
        AutoCorrelate(frame.data(), FrameSize);
        const float lag = FindPeriod(frame.data(), FrameSize, sampleRate, 80, 1000);
        const double estimate = lag > 0.0f ? sampleRate / static_cast<double>(lag) : 0.0;
        e.MaxPeriodError = std::max(e.MaxPeriodError,
                                    std::fabs(static_cast<double>(lag) - sampleRate / frequency));
        e.MaxCents = std::max(e.MaxCents, std::fabs(Cents(estimate, frequency)));
        ++e.Estimates;
    }
    return e;
}

constexpr std::size_t Falling = 0;      // amplitudes 1/k, five harmonics
constexpr std::size_t StrongSecond = 1; // second harmonic 6 dB above the fundamental

struct Case
{
    int SampleRate;
    double Frequency;
    std::size_t Tone;
    // Autocorrelation: the largest period error in samples, and whether it
    // finds the octave above instead.
    double AutocorrelationTolerance = 1.0;
    bool AutocorrelationOctaveUp = false;
};

// The limits of the autocorrelation detector come from its conditioning: the
// linear taper over the frame pulls the peak towards shorter lags once the
// period exceeds a quarter of the frame (512 samples), and at low pitch it
// weakens the peak at the full period so much that a strong second harmonic
// wins. Both also show in a direct autocorrelation of the conditioned frame.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const int fs : {44100, 48000})
    {
        for (const double f : {90.0, 150.0, 220.0, 330.0, 440.0, 660.0, 900.0})
        {
            for (const std::size_t tone : {Falling, StrongSecond})
            {
                Case c{fs, f, tone};
                if (f < 100.0 && tone == StrongSecond)
                {
                    c.AutocorrelationOctaveUp = true;
                }
                else if (fs / f > 512.0)
                {
                    c.AutocorrelationTolerance = 4.0;
                }
                cases.push_back(c);
            }
        }
    }
    return cases;
}

TEST(PitchAccuracy, BothDetectorsFindHarmonicTonesWithinTheirResolution)
{
    const std::vector<Tone> tones = {
        {"1/k, 5 harmonics", {0.3, 0.15, 0.1, 0.075, 0.06}, 0.0},
        {"strong 2nd", {0.2, 0.4, 0.1}, 0.7},
    };
    std::printf("%6s %6s %-17s %10s %10s %10s\n", "rate", "Hz", "tone", "tracker", "autocorr",
                "1 sample");
    for (const Case& c : Cases())
    {
        const Tone& tone = tones[c.Tone];
        SCOPED_TRACE(testing::Message()
                     << c.SampleRate << " Hz, " << c.Frequency << " Hz tone, " << tone.Name);
        const std::vector<float> x =
            HarmonicTone(c.Frequency, c.SampleRate, c.SampleRate, tone.Amplitudes, tone.Phase);
        const Errors tracker = TrackerErrors(x, c.SampleRate, c.Frequency);
        const double target = c.AutocorrelationOctaveUp ? 2.0 * c.Frequency : c.Frequency;
        const Errors autocorrelation = AutocorrelationErrors(x, c.SampleRate, target);
        const double period = c.SampleRate / c.Frequency;
        std::printf("%6d %6.0f %-17s %7.2f ct %7.2f ct %7.2f ct%s\n", c.SampleRate, c.Frequency,
                    tone.Name, tracker.MaxCents, autocorrelation.MaxCents,
                    Cents(period, period - 1.0),
                    c.AutocorrelationOctaveUp ? "  (autocorr: octave above)" : "");

        // One estimate per cycle of the second half, each within a sample
        // (the estimate is a float, hence the small allowance).
        EXPECT_NEAR(tracker.Estimates, c.Frequency / 2.0, 2.0);
        EXPECT_LE(tracker.MaxPeriodError, 1.001);
        if (c.AutocorrelationOctaveUp)
        {
            EXPECT_LT(autocorrelation.MaxCents, 50.0);
        }
        else
        {
            EXPECT_LE(autocorrelation.MaxPeriodError, c.AutocorrelationTolerance);
        }
    }
}

} // namespace
} // namespace quillorn
