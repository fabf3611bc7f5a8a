// The oscillator section on its own: the combination modes against their
// formulas, the ratios and increments, glide, the amplitude stage, runs that
// join, recovery from non-finite state, and the block path against the
// sample-by-sample one, bit for bit.

#include "engine/tOscillatorPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace quillorn
{
namespace
{

tBlockSnapshot Settings(uint8_t mode, uint8_t wave1, uint8_t wave2, float level2)
{
    tBlockSnapshot s;
    s.Combination = mode;
    s.Osc1Wave = wave1;
    s.Osc2Wave = wave2;
    s.Osc2Level = level2;
    s.Tuning = 1.0f;    // no glide
    s.AmpFollow = 1.0f; // the output is the combination itself
    s.Threshold = 0.01f;
    return s;
}

tControlPoint Point(int32_t position, float period, float level = 0.5f, float amp = 1.0f)
{
    tControlPoint p;
    p.Position = position;
    p.Period = period;
    p.Level = level;
    p.AmpLevel = amp;
    p.FilterLevel = amp;
    return p;
}

std::vector<float> Synthesise(tOscillatorPair& pair, const tControlPoint& a, const tControlPoint& b,
                              int32_t begin, int32_t end)
{
    std::vector<float> out(static_cast<size_t>(end), 0.0f);
    pair.Process(out.data(), a, b, begin, end);
    return out;
}

// A phase as the oscillators keep it: one step per sample, wrapped above 1.
struct TPhase
{
    float Value = 0.0f;
    float Step(float increment)
    {
        Value += increment;
        if (Value > 1.0f)
            Value -= 1.0f;
        return Value;
    }
};

TEST(OscillatorPair, ModesCombineAsTheirFormulas)
{
    struct Case
    {
        uint8_t Mode, Wave1, Wave2;
        float Level2;
    };
    const Case cases[] = {
        {ocMixer, wfSawtooth, wfSquare, 0.7f},
        {ocMixer, wfTriangle, wfTriangle, 1.0f},
        {ocFrequencyModulation, wfSawtooth, wfTriangle, 0.4f},
        {ocFrequencyModulation, wfSquare, wfSawtooth, 1.0f},
        {ocRingModulation, wfTriangle, wfSquare, 0.8f},
        {ocRingModulation, wfSawtooth, wfSawtooth, 1.0f},
        {7, wfSawtooth, wfSquare, 1.0f}, // unknown: silent
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        tBlockSnapshot s = Settings(c.Mode, c.Wave1, c.Wave2, c.Level2);
        s.Osc2Octave = 1;
        s.Osc2Detune = 0.25f;
        tOscillatorPair pair;
        pair.SetUp(s);
        constexpr float Period = 97.0f;
        const std::vector<float> out =
            Synthesise(pair, Point(0, Period), Point(1000, Period), 0, 1000);

        const float ratio2 = (1.0f + 0.03f * 0.25f) * 2.0f;
        TPhase p1, p2;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float w2 = c.Level2 * WaveValue(c.Wave2, p2.Step(ratio2 / Period));
            float ph1 = p1.Step(1.0f / Period);
            float expected = 0.0f;
            if (c.Mode == ocMixer)
                expected = 0.38f * w2 + 0.38f * WaveValue(c.Wave1, ph1);
            else if (c.Mode == ocFrequencyModulation)
            {
                ph1 += w2;
                ph1 = ph1 > 1.0f ? ph1 - 1.0f : ph1 < 0.0f ? ph1 + 1.0f : ph1;
                expected = WaveValue(c.Wave1, ph1);
            }
            else if (c.Mode == ocRingModulation)
                expected = w2 * WaveValue(c.Wave1, ph1);
            ASSERT_NEAR(out[i], expected, 1e-6f) << "sample " << i;
        }
        // The phases ran on in every mode, the unknown one too.
        EXPECT_EQ(pair.Oscillator(0).Phase, p1.Value);
        EXPECT_EQ(pair.Oscillator(1).Phase, p2.Value);
        EXPECT_EQ(pair.OscOut(), out.back());
    }
}

TEST(OscillatorPair, IncrementsFollowRatiosAndChangeOnlyAtPositivePeriods)
{
    tBlockSnapshot s = Settings(ocMixer, wfSawtooth, wfSawtooth, 1.0f);
    s.Osc1Octave = -1;
    s.Osc2Octave = 2;
    s.Osc2Detune = -0.5f;
    tOscillatorPair pair;
    pair.SetUp(s);
    EXPECT_FLOAT_EQ(pair.Oscillator(0).Ratio, 0.5f);
    EXPECT_FLOAT_EQ(pair.Oscillator(1).Ratio, 4.0f * 0.985f);

    // No period known yet: the increments stay 0, the phases stand still.
    const std::vector<float> still = Synthesise(pair, Point(0, 0.0f), Point(100, 0.0f), 0, 100);
    EXPECT_EQ(pair.Oscillator(0).Increment, 0.0f);
    EXPECT_EQ(pair.Oscillator(1).Phase, 0.0f);
    for (float v : still)
        EXPECT_EQ(v, still.front());

    Synthesise(pair, Point(100, 200.0f), Point(300, 200.0f), 100, 300);
    EXPECT_EQ(pair.Oscillator(0).Increment, 0.5f / 200.0f);
    EXPECT_EQ(pair.Oscillator(1).Increment, pair.Oscillator(1).Ratio / 200.0f);
    // A later run without a period keeps the increments.
    Synthesise(pair, Point(300, 0.0f), Point(400, 0.0f), 300, 400);
    EXPECT_EQ(pair.Oscillator(0).Increment, 0.5f / 200.0f);
    // The next block starts them from 0 again; the phases run on.
    const float phase = pair.Oscillator(0).Phase;
    pair.SetUp(s);
    EXPECT_EQ(pair.Oscillator(0).Increment, 0.0f);
    EXPECT_EQ(pair.Oscillator(0).Phase, phase);
}

TEST(OscillatorPair, GlideInterpolatesThePeriodAndWithoutItTheFirstHolds)
{
    for (const float tuning : {0.5f, 1.0f})
    {
        SCOPED_TRACE(tuning);
        tBlockSnapshot s = Settings(ocMixer, wfSawtooth, wfSawtooth, 0.0f);
        s.Tuning = tuning;
        tOscillatorPair pair;
        pair.SetUp(s);
        // From 100 to 300 samples over 1000 samples: at sample 749 the period
        // is 100 + 0.749 x 200 = 249.8, rounded 250.
        Synthesise(pair, Point(0, 100.0f), Point(1000, 300.0f), 0, 750);
        const float period = tuning < 0.99f ? 250.0f : 100.0f;
        EXPECT_EQ(pair.Oscillator(0).Increment, 1.0f / period);
    }
}

TEST(OscillatorPair, AmplitudeFollowsTheEnvelopeAndHoldsAPartWhileVoiced)
{
    // The same oscillators, a voiced and an unvoiced segment (the level at the
    // segment's end against the threshold), the envelope rising 0.2 to 0.6.
    for (const float follow : {0.0f, 0.3f, 1.0f})
    {
        SCOPED_TRACE(follow);
        tBlockSnapshot s = Settings(ocMixer, wfTriangle, wfSquare, 0.5f);
        s.AmpFollow = follow;
        s.Tuning = 0.5f; // the envelope is interpolated with glide
        tOscillatorPair voiced, unvoiced, bare;
        voiced.SetUp(s);
        unvoiced.SetUp(s);
        s.AmpFollow = 1.0f;
        bare.SetUp(s);
        const tControlPoint a = Point(0, 120.0f, 0.5f, 0.2f);
        const std::vector<float> v = Synthesise(voiced, a, Point(400, 120.0f, 0.5f, 0.6f), 0, 400);
        const std::vector<float> u =
            Synthesise(unvoiced, a, Point(400, 120.0f, 0.001f, 0.6f), 0, 400);
        const std::vector<float> o = Synthesise(bare, a, Point(400, 120.0f, 0.5f, 1.0f), 0, 400);
        for (size_t i = 0; i < o.size(); ++i)
        {
            // o is the combination at amplitude 0.2 + t x 0.8; undo that.
            const double t = static_cast<double>(i) / 400.0;
            const double combined = o[i] / (0.2 + t * 0.8);
            const double amp = 0.2 + t * 0.4;
            ASSERT_NEAR(v[i], (follow * amp + (1.0 - follow) * 0.35) * combined, 1e-5) << i;
            ASSERT_NEAR(u[i], follow * amp * combined, 1e-5) << i;
        }
    }
}

TEST(OscillatorPair, RunsOfSegmentsJoinWithoutASeam)
{
    for (const uint8_t mode : {ocMixer, ocFrequencyModulation, ocRingModulation})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        tBlockSnapshot s = Settings(mode, wfSawtooth, wfTriangle, 0.6f);
        s.Tuning = 0.5f;
        s.Osc2Octave = 1;
        const tControlPoint a = Point(0, 150.0f), b = Point(700, 90.0f), c = Point(1500, 130.0f);
        tOscillatorPair whole, pieces;
        whole.SetUp(s);
        pieces.SetUp(s);
        std::vector<float> x(1500), y(1500);
        whole.Process(x.data(), a, b, 0, 700);
        whole.Process(x.data(), b, c, 700, 1500);
        const int32_t cuts[] = {0, 1, 333, 699, 700, 1100, 1500};
        for (size_t i = 0; i + 1 < std::size(cuts); ++i)
            pieces.Process(y.data(), cuts[i] < 700 ? a : b, cuts[i] < 700 ? b : c, cuts[i],
                           cuts[i + 1]);
        EXPECT_EQ(x, y);
        EXPECT_EQ(whole.OscOut(), pieces.OscOut());
    }
}

TEST(OscillatorPair, NonFiniteStateIsResetAndFiniteStateKept)
{
    // A NaN detune poisons oscillator 2 and the section's sample; oscillator
    // 1 stays finite.
    tBlockSnapshot s = Settings(ocMixer, wfSawtooth, wfSawtooth, 1.0f);
    s.Osc2Detune = std::nanf("");
    tOscillatorPair pair;
    pair.SetUp(s);
    Synthesise(pair, Point(0, 100.0f), Point(50, 100.0f), 0, 50);
    ASSERT_TRUE(std::isnan(pair.Oscillator(1).Phase));
    ASSERT_TRUE(std::isnan(pair.OscOut()));
    const tOscillator kept = pair.Oscillator(0);
    pair.ResetIfNotFinite();
    EXPECT_EQ(pair.Oscillator(1).Phase, 0.0f);
    EXPECT_EQ(pair.Oscillator(1).Increment, 0.0f);
    EXPECT_EQ(pair.OscOut(), 0.0f);
    EXPECT_EQ(pair.Oscillator(0).Phase, kept.Phase);
    EXPECT_EQ(pair.Oscillator(0).Increment, kept.Increment);

    // A phase that the wrap cannot bring back (an octave far out of range)
    // goes back to 0 too; the increment is finite and stays.
    s = Settings(ocMixer, wfSawtooth, wfSawtooth, 1.0f);
    s.Osc1Octave = 40;
    pair.SetUp(s);
    Synthesise(pair, Point(0, 100.0f), Point(10, 100.0f), 0, 10);
    ASSERT_GE(std::fabs(pair.Oscillator(0).Phase), 16777216.0f);
    const float increment = pair.Oscillator(0).Increment;
    pair.ResetIfNotFinite();
    EXPECT_EQ(pair.Oscillator(0).Phase, 0.0f);
    EXPECT_EQ(pair.Oscillator(0).Increment, increment);
}

// The same bits, or NaN on both sides.
bool SameBits(float x, float y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    uint32_t bx = 0, by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return bx == by;
}

TEST(OscillatorPair, BlockPathMatchesTheScalarPathBitForBit)
{
    constexpr float Big = 1e30f;
    const float tiny = std::numeric_limits<float>::denorm_min() * 5.0f;
    const float inf = std::numeric_limits<float>::infinity();
    struct Setting
    {
        float Level2, Detune, Follow, Tuning;
        int32_t Octave1, Octave2;
    };
    const Setting settings[] = {
        {0.7f, 0.3f, 0.8f, 0.0f, 0, 1},          // glide
        {1.0f, -1.0f, 0.3f, 1.0f, -2, 0},        // no glide
        {-0.0f, 0.45f, 1.0f, 0.5f, 1, -1},       // oscillator 2 silent as -0
        {Big, 0.2f, Big, 0.0f, 0, 3},            // far beyond their ranges
        {tiny, -0.3f, tiny, 0.0f, 3, -2},        // subnormal
        {0.4f, 1.0f, -0.0f, 0.0f, 24, 0},        // phases beyond the wrap's reach
        {0.5f, std::nanf(""), 0.8f, 0.0f, 0, 0}, // oscillator 2 NaN throughout
    };
    const uint8_t waves[][2] = {{wfSawtooth, wfSquare},
                                {wfTriangle, wfSawtooth},
                                {wfSquare, wfTriangle},
                                {9, wfTriangle},
                                {wfTriangle, 200}};
    // Runs of a block: the lengths 0, 1, 2, 3, 7 and 513, periods that glide,
    // jump, stay unknown (0), are negative, huge, subnormal, infinite or NaN,
    // glide through exact halves (100 to 103 over 6 samples), and amplitude
    // levels of every kind, voiced (level 0.5) and not (0.001).
    struct Run
    {
        int32_t Length;
        float Period, Level, Amp;
    };
    const Run runs[] = {
        {0, 0.0f, 0.5f, 0.2f},          {1, 0.0f, 0.5f, 0.3f},    {2, 97.3f, 0.5f, 0.6f},
        {3, 211.6f, 0.001f, -0.0f},     {7, 45.5f, 0.5f, 1.0f},   {513, 300.0f, 0.5f, tiny},
        {513, 12.2f, 0.001f, Big},      {7, -5.0f, 0.5f, 0.5f},   {64, 0.0f, 0.5f, 0.25f},
        {3, Big, 0.5f, -Big},           {65, tiny, 0.5f, 0.7f},   {130, 1.5f, 0.5f, 0.1f},
        {2, 250.25f, 0.5f, inf},        {0, 250.25f, 0.5f, 0.3f}, {129, 80.0f, 0.001f, 0.9f},
        {1, 81.0f, 0.5f, 0.4f},         {6, 100.0f, 0.5f, 0.5f},  {6, 103.0f, 0.5f, 0.6f},
        {200, 100.0f, 0.5f, 0.5f},      {5, inf, 0.5f, 0.5f},     {5, 90.0f, 0.5f, 0.5f},
        {3, std::nanf(""), 0.5f, 0.5f}, {9, 95.0f, 0.5f, 0.5f},   {300, -inf, 0.5f, 0.5f},
        {70, 150.0f, 0.5f, 0.5f}};
    for (const uint8_t mode :
         {uint8_t{ocMixer}, uint8_t{ocFrequencyModulation}, uint8_t{ocRingModulation}, uint8_t{7}})
        for (const auto& wave : waves)
            for (const Setting& setting : settings)
            {
                SCOPED_TRACE(testing::Message()
                             << "mode " << int(mode) << " waves " << int(wave[0]) << "/"
                             << int(wave[1]) << " setting " << (&setting - settings));
                tBlockSnapshot s = Settings(mode, wave[0], wave[1], setting.Level2);
                s.Osc2Detune = setting.Detune;
                s.AmpFollow = setting.Follow;
                s.Tuning = setting.Tuning;
                s.Osc1Octave = setting.Octave1;
                s.Osc2Octave = setting.Octave2;
                tOscillatorPair block, scalar;
                block.SetUp(s);
                scalar.SetUp(s);
                int32_t total = 0;
                for (const Run& r : runs)
                    total += r.Length;
                std::vector<float> x(static_cast<size_t>(total) + 1, 0.0f), y(x);
                tControlPoint a = Point(0, 150.0f, 0.5f, 0.5f);
                int32_t position = 0;
                for (const Run& r : runs)
                {
                    const tControlPoint b = Point(position + r.Length, r.Period, r.Level, r.Amp);
                    block.Process(x.data(), a, b, position, position + r.Length);
                    scalar.ProcessScalar(y.data(), a, b, position, position + r.Length);
                    for (int32_t i = position; i < position + r.Length; ++i)
                        ASSERT_TRUE(SameBits(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]))
                            << "sample " << i << ": " << x[static_cast<size_t>(i)] << " vs "
                            << y[static_cast<size_t>(i)];
                    for (int32_t k = 0; k < 2; ++k)
                    {
                        ASSERT_TRUE(
                            SameBits(block.Oscillator(k).Phase, scalar.Oscillator(k).Phase));
                        ASSERT_TRUE(SameBits(block.Oscillator(k).Increment,
                                             scalar.Oscillator(k).Increment));
                    }
                    ASSERT_TRUE(SameBits(block.OscOut(), scalar.OscOut()));
                    position += r.Length;
                    a = b;
                }
                // Nothing written past the runs.
                EXPECT_EQ(x.back(), 0.0f);
                // A block's set-up between them keeps both in step.
                block.ResetIfNotFinite();
                scalar.ResetIfNotFinite();
                block.SetUp(s);
                scalar.SetUp(s);
                const tControlPoint c = Point(0, 0.0f), d = Point(200, 120.0f);
                block.Process(x.data(), c, d, 0, 200);
                scalar.ProcessScalar(y.data(), c, d, 0, 200);
                for (size_t i = 0; i < 200; ++i)
                    ASSERT_TRUE(SameBits(x[i], y[i])) << "after set-up, sample " << i;
            }
}

} // namespace
} // namespace quillorn
