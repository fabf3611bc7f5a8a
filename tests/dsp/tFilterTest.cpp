/*
 * Checks a second-order filter from two sides: the response of its designs, and the state it keeps
 * between samples. SetParams turns a kind, frequency, Q and gain into coefficients, and Process
 * runs them over a history of two inputs and two outputs. The response tests go through
 * MeasuredGain, which resets that history and measures the running filter rather than evaluating
 * its coefficients. The other tests read coefficients and history directly to pin down when a
 * design is recomputed, which values it touches and what survives a redesign or a reset.
 */
#include "dsp/tFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace quillorn
{
namespace
{

// Magnitude of the filter's response at f Hz (at the 44100 Hz design rate),
// from a long impulse response of the running filter.
double MeasuredGain(tFilter& filter, double f)
{
    // History left by an earlier measurement would add its own decay to the impulse response. The
    // coefficients stay, so one design can be measured at several frequencies in a row.
    filter.Reset();
    const double w = 2.0 * std::numbers::pi * f / tFilter::DesignRate;
    std::complex<double> sum = 0.0;
    for (int n = 0; n < 20000; ++n)
    {
        // Adding the offset takes the filter's built-in constant back out of the output, leaving
        // the response to the impulse.
        const double h = filter.Process(n == 0 ? 1.0f : 0.0f) + tFilter::OutputOffset;
        // This sums the Fourier transform at one frequency. At 0 Hz each factor is 1 and the sum
        // is the DC gain; at 22050 Hz w is pi and the factors alternate between 1 and -1.
        sum += h * std::polar(1.0, -w * n);
    }
    return std::abs(sum);
}

struct TDesignCase
{
    uint8_t Kind;
    float Frequency;
    float Q;
    float GainDb;
    // Expected gains at DC, at the design frequency and at Nyquist (cookbook).
    double AtDc;
    // For low and high pass this is Q times the gain: Q 2 at 6 dB gives 2 * g6, about 3.99.
    // Shelves reach half their decibels here, so 6 dB gives g3, about 1.41. Band pass and peaking
    // reach the full gain whatever the Q.
    double AtCentre;
    double AtNyquist;
};

std::vector<TDesignCase> DesignCases()
{
    const double g6 = std::pow(10.0, 6.0 / 20.0); // 6 dB as amplitude
    const double g3 = std::pow(10.0, 3.0 / 20.0); // half of 6 dB
    const double gm4 = std::pow(10.0, -4.0 / 20.0);
    return {
        {ftGain, 1000, 1, 6, g6, g6, g6},
        {ftLowPass, 1000, 1, 0, 1, 1, 0},
        {ftLowPass, 2500, 2, 6, g6, 2 * g6, 0},
        {ftHighPass, 1000, 1, 0, 0, 1, 1},
        {ftHighPass, 300, 0.7071f, -4, 0, 0.7071 * gm4, gm4},
        {ftBandPass, 1000, 3, 0, 0, 1, 0},
        {ftBandPass, 5000, 0.5f, 6, 0, g6, 0},
        {ftNotch, 1000, 2, 0, 1, 0, 1},
        {ftNotch, 4000, 1, 6, g6, 0, g6},
        {ftLowShelf, 500, 1, 6, g6, g3, 1},
        {ftLowShelf, 500, 1, 0, 1, 1, 1},
        {ftHighShelf, 3000, 1, 6, 1, g3, g6},
        {ftPeaking, 1000, 2, 6, 1, g6, 1},
        {ftPeaking, 8000, 0.5f, -4, 1, gm4, 1},
        {ftPeaking, 1000, 2, 0, 1, 1, 1},
    };
}

TEST(tFilter, DesignsMatchTheCookbookResponses)
{
    for (const TDesignCase& c : DesignCases())
    {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " at " << c.Frequency);
        tFilter filter;
        filter.SetParams(44100, c.Kind, c.Frequency, c.Q, c.GainDb);
        EXPECT_NEAR(MeasuredGain(filter, 0.0), c.AtDc, 1e-4);
        EXPECT_NEAR(MeasuredGain(filter, c.Frequency), c.AtCentre, 1e-4);
        EXPECT_NEAR(MeasuredGain(filter, 22050.0), c.AtNyquist, 1e-4);
    }
}

TEST(tFilter, BandPassPeaksAtItsCentre)
{
    tFilter filter;
    filter.SetParams(44100, ftBandPass, 2000, 4, 6);
    const double centre = MeasuredGain(filter, 2000);
    EXPECT_NEAR(centre, std::pow(10.0, 6.0 / 20.0), 1e-4);
    EXPECT_LT(MeasuredGain(filter, 1900), centre);
    EXPECT_LT(MeasuredGain(filter, 2100), centre);
}

TEST(tFilter, UnityLowPassSumsMatchAtDc)
{
    tFilter filter;
    filter.SetParams(44100, ftLowPass, 1000, 1, 0);
    // The DC gain is the sum of the input coefficients over 1 + a1 + a2. B0 counts twice because a
    // low pass has equal outer input coefficients and its design leaves B2 unwritten. Unity gain
    // makes both sums equal.
    EXPECT_NEAR(2.0 * filter.B0() + filter.B1(), 1.0 + filter.A1() + filter.A2(), 1e-7);
}

TEST(tFilter, FreshFilterOutputsTheOffsetOnly)
{
    tFilter filter;
    EXPECT_EQ(filter.Kind(), ftGain);
    EXPECT_EQ(filter.DesignSampleRate(), 44100);
    // With b0 = 0 the input contributes nothing, so even 1e6 leaves just the constant.
    for (float x : {0.0f, 1.0f, -0.5f, 1e6f})
        EXPECT_EQ(filter.Process(x), static_cast<float>(-1e-20));
}

TEST(tFilter, UnchangedCallComparesTheRateWithTheDesignRate)
{
    // A fresh filter holds gain kind, 0 Hz, q 0, 0 dB and b0 = 0: a call with
    // those settings and 44100 does nothing, with any other rate it designs
    // b0 = 1.
    {
        tFilter filter;
        filter.SetParams(44100, ftGain, 0, 0, 0);
        EXPECT_EQ(filter.B0(), 0.0f);
    }
    for (int32_t rate : {0, 48000, 22050})
    {
        tFilter filter;
        filter.SetParams(rate, ftGain, 0, 0, 0);
        EXPECT_EQ(filter.B0(), 1.0f);
        // The stored rate remains 44100, so a repeated call with another rate still counts as a
        // change.
        EXPECT_EQ(filter.DesignSampleRate(), 44100);
    }
}

TEST(tFilter, EveryRateDesignsAt44100)
{
    tFilter reference;
    reference.SetParams(44100, ftLowPass, 1000, 1, 0);
    for (int32_t rate : {0, 48000, 96000})
    {
        tFilter filter;
        filter.SetParams(rate, ftLowPass, 1000, 1, 0);
        // The repeat designs again, since its rate still differs from 44100, and has to arrive at
        // the same coefficients.
        filter.SetParams(rate, ftLowPass, 1000, 1, 0);
        EXPECT_EQ(filter.C0(), reference.C0());
        EXPECT_EQ(filter.A1(), reference.A1());
        EXPECT_EQ(filter.A2(), reference.A2());
        EXPECT_EQ(filter.B0(), reference.B0());
        EXPECT_EQ(filter.B1(), reference.B1());
    }
}

TEST(tFilter, EachKindWritesOnlyItsCoefficients)
{
    // Bit i stands for element i of the before and after arrays below, so the three orders must
    // stay the same.
    enum : unsigned
    {
        C0 = 1,
        A1 = 2,
        A2 = 4,
        B0 = 8,
        B1 = 16,
        B2 = 32
    };
    const struct
    {
        uint8_t Kind;
        unsigned Written;
    } cases[] = {
        {ftGain, B0},
        {ftLowPass, C0 | A1 | A2 | B0 | B1},
        {ftHighPass, C0 | A1 | A2 | B0 | B1},
        {ftBandPass, C0 | A1 | A2 | B0},
        {ftNotch, C0 | A1 | A2 | B0 | B1},
        {ftLowShelf, C0 | A1 | A2 | B0 | B1 | B2},
        {ftHighShelf, C0 | A1 | A2 | B0 | B1 | B2},
        {ftPeaking, C0 | A1 | A2 | B0 | B2},
        {8, 0},
        {255, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind));
        // A high shelf far from the second design writes all six first.
        tFilter filter;
        // A coefficient counts as written only if its value changes, so this first design must
        // differ from the second in all six, including when the second is a high shelf too.
        filter.SetParams(44100, ftHighShelf, 15000, 1, -12);
        const float before[] = {filter.C0(), filter.A1(), filter.A2(),
                                filter.B0(), filter.B1(), filter.B2()};
        filter.SetParams(44100, c.Kind, 700, 3, 9);
        const float after[] = {filter.C0(), filter.A1(), filter.A2(),
                               filter.B0(), filter.B1(), filter.B2()};
        // Peaking has the mask 1 + 2 + 4 + 8 + 32 = 47. For i = 4, 47 >> 4 is 2 and its lowest bit
        // is 0, so B1 must keep the shelf's value.
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_EQ(before[i] != after[i], ((c.Written >> i) & 1u) != 0) << "coefficient " << i;
        // The settings are stored even for kinds 8 and 255, which write no coefficient.
        EXPECT_EQ(filter.Kind(), c.Kind);
        EXPECT_EQ(filter.Frequency(), 700.0f);
        EXPECT_EQ(filter.Q(), 3.0f);
        EXPECT_EQ(filter.GainDb(), 9.0f);
    }
}

TEST(tFilter, ResetClearsHistoryAndLowPassSettlesAtTheOffsetConstant)
{
    tFilter filter;
    filter.SetParams(44100, ftLowPass, 1000, 1, 0);
    for (int n = 0; n < 100; ++n)
        filter.Process(std::sin(0.1f * float(n)));
    filter.Reset();
    EXPECT_EQ(filter.X1(), 0.0f);
    EXPECT_EQ(filter.Y2(), 0.0f);
    EXPECT_NE(filter.B0(), 0.0f);
    float y = 0.0f;
    for (int n = 0; n < 5000; ++n)
        y = filter.Process(0.0f);
    // With zero input the recursion rests where y = -1e-20 - a1 * y - a2 * y, which solves to this
    // quotient. Here 1 + a1 + a2 is about 0.019, so y settles near -5.3e-19.
    const double settled = -1e-20 / (1.0 + double(filter.A1()) + double(filter.A2()));
    EXPECT_LT(y, 0.0f);
    // The ratio is compared because values this small would pass an absolute tolerance of 1e-4
    // whatever they were.
    EXPECT_NEAR(y / settled, 1.0, 1e-4);
}

TEST(tFilter, ResetIfNotFiniteClearsOnlyAHistoryThatIsNotFinite)
{
    tFilter filter;
    filter.SetParams(44100, ftLowPass, 1000, 1, 0);
    filter.Process(0.25f);
    filter.Process(0.5f);
    const float y1 = filter.Y1();
    filter.ResetIfNotFinite();
    EXPECT_EQ(filter.X1(), 0.5f);
    EXPECT_EQ(filter.Y1(), y1);
    // NaN stays in the recursion for good, whatever follows.
    filter.Process(std::numeric_limits<float>::quiet_NaN());
    // After two zeros the input history is finite again; the NaN lives on through the fed-back
    // outputs, so the check must look at those as well.
    for (int n = 0; n < 100; ++n)
        filter.Process(0.0f);
    EXPECT_TRUE(std::isnan(filter.Y1()));
    filter.ResetIfNotFinite();
    EXPECT_EQ(filter.X2(), 0.0f);
    EXPECT_EQ(filter.Y1(), 0.0f);
    EXPECT_TRUE(std::isfinite(filter.Process(1.0f)));
}

TEST(tFilter, RedesignKeepsTheHistory)
{
    tFilter filter;
    filter.SetParams(44100, ftLowPass, 1000, 1, 0);
    filter.Process(0.25f);
    const float y = filter.Process(0.5f);
    filter.SetParams(44100, ftHighPass, 3000, 2, 0);
    // X1 is the newest input and X2 the one before it, so the new design carries on from the
    // samples the old one saw.
    EXPECT_EQ(filter.X1(), 0.5f);
    EXPECT_EQ(filter.X2(), 0.25f);
    EXPECT_EQ(filter.Y1(), y);
}

TEST(tFilter, KindAboveSevenOutputsZeroAndShiftsItsHistory)
{
    tFilter filter;
    // With a low-pass design set first, the zeros below come from the kind and not from
    // coefficients that were never designed.
    filter.SetParams(44100, ftLowPass, 1000, 1, 0);
    filter.SetParams(44100, 9, 1000, 1, 0);
    EXPECT_EQ(filter.Kind(), 9);
    // The output is exactly zero, without the offset the other kinds add, and that zero also
    // enters the output history.
    EXPECT_EQ(filter.Process(0.75f), 0.0f);
    EXPECT_EQ(filter.Process(-0.5f), 0.0f);
    EXPECT_EQ(filter.X1(), -0.5f);
    EXPECT_EQ(filter.X2(), 0.75f);
    EXPECT_EQ(filter.Y1(), 0.0f);
}

} // namespace
} // namespace quillorn
