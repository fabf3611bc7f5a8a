// The output stage on its own: the sections' cut-off against its formula, the
// redesign every tenth sample, the pitch carried within a block, the poles,
// the high-pass and the limiter, and recovery from non-finite state.

#include "engine/tOutputChain.h"

#include "common/Signals.h"
#include "dsp/FrequencyKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillorn
{
namespace
{

using testing::Pi;

tBlockSnapshot Settings(float cutoff, int32_t poles = 1)
{
    tBlockSnapshot s;
    s.Cutoff = cutoff;
    s.Poles = poles;
    s.FilterQ = 0.7071f;
    s.FilterGainDb = 0.0f;
    s.OutputGain = 1.0f;
    return s;
}

tControlPoint Point(int32_t position, float period, float filterLevel = 0.0f)
{
    tControlPoint p;
    p.Position = position;
    p.Period = period;
    p.Level = 0.5f;
    p.FilterLevel = filterLevel;
    return p;
}

struct TChain
{
    explicit TChain(int32_t rate) : Chain(rate), Rate(rate) { Chain.SetSampleRate(rate); }
    // Runs the segment from a to b over x[begin..end-1] of a block of silence.
    void Run(const tControlPoint& a, const tControlPoint& b, int32_t begin, int32_t end)
    {
        std::vector<float> x(static_cast<size_t>(end), 0.0f);
        Chain.Process(x.data(), a, b, begin, end);
    }
    tOutputChain Chain;
    int32_t Rate;
};

TEST(OutputChain, SectionsFollowTheCutoffFormula)
{
    // 100 Hz x 10^(2.1 c) x (f / 80)^track above 80 Hz, plus 8000 Hz x
    // envelope x follow, below the ceiling.
    struct Case
    {
        int32_t Rate;
        float Cutoff, Track, Follow, Period, Envelope;
    };
    const Case cases[] = {
        {44100, 0.5f, 0.0f, 0.0f, 100.0f, 0.0f},    // the setting alone
        {44100, 0.5f, 1.0f, 0.0f, 275.625f, 0.0f},  // 160 Hz: one octave up
        {44100, 0.3f, 0.5f, 0.0f, 68.90625f, 0.0f}, // 640 Hz: three octaves, half of them
        {44100, 0.3f, 1.0f, 0.0f, 700.0f, 0.0f},    // 63 Hz: no tracking below 80 Hz
        {44100, 0.2f, 0.0f, 0.5f, 100.0f, 0.4f},    // + 1600 Hz of envelope
        {48000, 1.0f, 0.0f, 1.0f, 100.0f, 1.0f},    // ceiling 0.4 fs
        {96000, 1.0f, 0.0f, 1.0f, 100.0f, 1.0f},    // ceiling 0.4 x the design rate
        {96000, 0.4f, 1.0f, 0.0f, 240.0f, 0.0f},    // 400 Hz at 96 kHz
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, period " << c.Period);
        TChain t(c.Rate);
        tBlockSnapshot s = Settings(c.Cutoff);
        s.PitchTrack = c.Track;
        s.FilterFollow = c.Follow;
        t.Chain.SetUp(c.Rate, s);
        t.Run(Point(0, c.Period, c.Envelope), Point(100, c.Period, c.Envelope), 0, 1);

        const double pitch = c.Rate / std::nearbyint(static_cast<double>(c.Period));
        double cutoff = std::pow(10.0, 2.0 + 2.1 * c.Cutoff);
        if (c.Track > 0.0f && pitch > 80.0)
            cutoff *= std::pow(pitch / 80.0, static_cast<double>(c.Track));
        cutoff += 8000.0 * c.Envelope * c.Follow;
        const double ceiling = 0.4 * c.Rate < 22050.0 ? 0.4 * c.Rate : 0.4 * 44100.0;
        cutoff = std::min(cutoff, ceiling);
        EXPECT_EQ(t.Chain.MaxCutoff(), static_cast<float>(ceiling));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(t.Chain.Section(i).Frequency(), cutoff, cutoff * 2e-6) << i;
            EXPECT_EQ(t.Chain.Section(i).Q(), s.FilterQ);
        }
    }
}

TEST(OutputChain, RedesignsAtEveryTenthSampleAndCarriesThePitchWithinABlock)
{
    TChain t(44100);
    tBlockSnapshot s = Settings(0.3f);
    s.PitchTrack = 1.0f;
    t.Chain.SetUp(44100, s);
    // Samples 1..9: no redesign yet, the resting design (500 Hz) stays.
    t.Run(Point(0, 100.0f), Point(100, 100.0f), 1, 10);
    EXPECT_EQ(t.Chain.Section(0).Frequency(), 500.0f);
    // Sample 10 designs from the period there (441 Hz).
    t.Run(Point(0, 100.0f), Point(100, 100.0f), 10, 11);
    const float tracked = t.Chain.Section(0).Frequency();
    EXPECT_NEAR(tracked, std::pow(10.0, 2.63) * 441.0 / 80.0, 0.01);
    // A later segment of the block without a period keeps the pitch.
    t.Run(Point(100, 0.0f), Point(200, 0.0f), 100, 150);
    EXPECT_EQ(t.Chain.Section(0).Frequency(), tracked);
    // The next block knows no pitch until a period comes.
    t.Chain.SetUp(44100, s);
    t.Run(Point(0, 0.0f), Point(100, 0.0f), 0, 50);
    EXPECT_NEAR(t.Chain.Section(0).Frequency(), std::pow(10.0, 2.63), 0.01);
}

// The RMS of the chain's output over the last half of 0.2 s of a sine at
// 44100 Hz.
double RmsOfSine(tOutputChain& chain, double frequency)
{
    std::vector<float> x(8820);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(
            0.5 * std::sin(2.0 * Pi * frequency * static_cast<double>(i) / 44100.0));
    const int32_t n = static_cast<int32_t>(x.size());
    chain.Process(x.data(), Point(0, 100.0f), Point(n, 100.0f), 0, n);
    double sum = 0.0;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() / 2));
}

TEST(OutputChain, EachPoleSettingCutsHarderAboveTheCutoff)
{
    // Cut-off about 540 Hz; a 5 kHz sine through one, two and three sections.
    double previous = 1.0;
    for (const int32_t poles : {1, 2, 3})
    {
        TChain t(44100);
        t.Chain.SetUp(44100, Settings(0.35f, poles));
        const double rms = RmsOfSine(t.Chain, 5000.0);
        EXPECT_LT(rms, previous * 0.1) << poles;
        EXPECT_GT(rms, 0.0) << poles;
        previous = rms;
    }
}

TEST(OutputChain, HighPassTakesOutDcAndTheLimiterHoldsLoudInput)
{
    // A 200 Hz sine on a DC offset of 0.3, amplified 100 times: the output
    // has no DC and stays below the limiter's clip level of 1.
    TChain t(44100);
    tBlockSnapshot s = Settings(0.6f, 1);
    s.OutputGain = 100.0f;
    t.Chain.SetUp(44100, s);
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(
            0.3 + 0.2 * std::sin(2.0 * Pi * 200.0 * static_cast<double>(i) / 44100.0));
    const int32_t n = static_cast<int32_t>(x.size());
    t.Chain.Process(x.data(), Point(0, 100.0f), Point(n, 100.0f), 0, n);
    double mean = 0.0, peak = 0.0;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
    {
        mean += x[i];
        peak = std::max(peak, double(std::fabs(x[i])));
    }
    mean /= static_cast<double>(x.size() / 2);
    EXPECT_LT(std::fabs(mean), 0.01);
    EXPECT_LT(peak, 1.0);
    EXPECT_GT(peak, 0.6) << "the gain is heard";
}

// Bits of a and b agree, or both are NaN (whose payload the lanes need not
// keep).
bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void ExpectSameState(const tOutputChain& lanes, const tOutputChain& scalar)
{
    auto same = [](const tFilter& f, const tFilter& g)
    {
        return SameBits(f.X1(), g.X1()) && SameBits(f.X2(), g.X2()) && SameBits(f.Y1(), g.Y1()) &&
               SameBits(f.Y2(), g.Y2()) && SameBits(f.B0(), g.B0()) && SameBits(f.B1(), g.B1()) &&
               SameBits(f.A1(), g.A1()) && SameBits(f.A2(), g.A2()) &&
               SameBits(f.Frequency(), g.Frequency());
    };
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(same(lanes.Section(i), scalar.Section(i))) << "section " << i;
    EXPECT_TRUE(same(lanes.HighPass(), scalar.HighPass()));
    EXPECT_TRUE(SameBits(lanes.Limiter().Gain(), scalar.Limiter().Gain()));
    EXPECT_TRUE(same(lanes.Limiter().Smoother(), scalar.Limiter().Smoother()));
}

void ExpectLanesGiveTheScalarChainsBits()
{
    const int32_t lengths[] = {0, 1, 2, 3, 9, 10, 11, 513, 5, 7, 4, 6, 8, 12, 13, 37, 1280};
    std::vector<float> signal;
    for (int32_t i = 0; i < 6000; ++i)
    {
        const double phase = 2.0 * Pi * 220.0 * static_cast<double>(i) / 44100.0;
        signal.push_back(static_cast<float>(0.6 * std::sin(phase) + 0.3 * std::sin(3.1 * phase)));
    }
    testing::MarkSpecialStretches(signal, {700, 2400, 3000, 7, 3400, 3900, 5000});

    struct TCase
    {
        int32_t Rate, Poles;
        float Track, Follow, Gain;
    };
    const TCase cases[] = {
        {44100, 1, 0.0f, 0.0f, 1.0f}, {44100, 2, 1.0f, 0.5f, 2.0f}, {44100, 3, 0.7f, 1.0f, 8.0f},
        {96000, 3, 1.0f, 0.3f, 1.0f}, {96000, 2, 0.0f, 0.8f, 0.5f}, {44100, 0, 0.5f, 0.2f, 1.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, poles " << c.Poles);
        tOutputChain lanes(c.Rate);
        lanes.SetSampleRate(c.Rate);
        tOutputChain scalar = lanes;
        tBlockSnapshot s = Settings(0.3f, c.Poles);
        s.PitchTrack = c.Track;
        s.FilterFollow = c.Follow;
        s.FilterQ = 4.0f;
        s.OutputGain = c.Gain;
        std::vector<float> x = signal;
        std::vector<float> y = signal;
        size_t used = 0;
        int32_t run = 0;
        while (used < signal.size())
        {
            // A block of a few segments, each starting where the last ended,
            // the period gliding so that every design differs.
            lanes.SetUp(c.Rate, s);
            scalar.SetUp(c.Rate, s);
            const int32_t blockStart = static_cast<int32_t>(used);
            int32_t position = 0;
            for (int32_t k = 0; k < 3 && used < signal.size(); ++k, ++run)
            {
                const int32_t length = std::min(
                    lengths[static_cast<size_t>(run) % std::size(lengths)] + (run % 4 == 3 ? 1 : 0),
                    static_cast<int32_t>(signal.size() - used));
                const float level = static_cast<float>(run % 5) * 0.25f;
                const tControlPoint a =
                    Point(position, 80.0f + static_cast<float>(run % 9) * 40.0f, level);
                const tControlPoint b =
                    Point(position + length + 3,
                          run % 6 == 0 ? 0.0f : 150.0f + static_cast<float>(run), 1.0f - level);
                lanes.Process(x.data() + blockStart, a, b, position, position + length);
                scalar.ProcessScalar(y.data() + blockStart, a, b, position, position + length);
                for (int32_t i = position; i < position + length; ++i)
                {
                    const size_t at = static_cast<size_t>(blockStart + i);
                    ASSERT_TRUE(SameBits(x[at], y[at]))
                        << "sample " << at << ": " << x[at] << " against " << y[at];
                }
                ExpectSameState(lanes, scalar);
                position += length;
                used += static_cast<size_t>(length);
            }
            lanes.ResetIfNotFinite();
            scalar.ResetIfNotFinite();
        }
    }
}

// The lanes against the chain one sample at a time, bit for bit, in every
// instruction set the lanes run on: every pole setting, with and without
// pitch tracking and envelope (a new design at every tenth sample), runs of
// every length that matters to the wavefront and to its ten-sample groups
// (none, shorter than its fill, around a group, long), starting anywhere in a
// group, on input with 1e30 spikes, subnormals, -0 and a NaN, with the
// limiter at rest, limiting and recovering.
TEST(OutputChain, LanesGiveTheScalarChainsBits)
{
    const dsp::TFrequencyKernel chosen = dsp::FrequencyKernel();
    for (const dsp::TFrequencyKernel kernel : {dsp::fkSse2, dsp::fkAvx})
    {
        if (!dsp::FrequencyKernelAvailable(kernel))
            continue;
        SCOPED_TRACE(::testing::Message() << "kernel " << kernel);
        dsp::UseFrequencyKernel(kernel);
        ExpectLanesGiveTheScalarChainsBits();
    }
    dsp::UseFrequencyKernel(chosen);
}

TEST(OutputChain, NonFiniteStateIsResetAndFiniteStateKept)
{
    TChain t(44100);
    t.Chain.SetUp(44100, Settings(0.5f, 3));
    std::vector<float> x(64, 0.1f);
    t.Chain.Process(x.data(), Point(0, 100.0f), Point(64, 100.0f), 0, 64);
    const tFilter before = t.Chain.HighPass();
    t.Chain.ResetIfNotFinite();
    EXPECT_EQ(t.Chain.HighPass().Y1(), before.Y1()) << "finite state stays";

    x.assign(64, std::nanf(""));
    t.Chain.Process(x.data(), Point(0, 100.0f), Point(64, 100.0f), 0, 64);
    ASSERT_TRUE(std::isnan(t.Chain.Section(2).Y1()));
    t.Chain.ResetIfNotFinite();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(t.Chain.Section(i).Y1(), 0.0f) << i;
    EXPECT_EQ(t.Chain.HighPass().Y1(), 0.0f);
    EXPECT_TRUE(std::isfinite(t.Chain.Limiter().Gain()));
    x.assign(64, 0.1f);
    t.Chain.Process(x.data(), Point(0, 100.0f), Point(64, 100.0f), 0, 64);
    for (float v : x)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
} // namespace quillorn
