#include "dsp/FrequencyAnalysis.h"
#include "common/Signals.h"
#include "dsp/FrequencyKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace quillorn
{
namespace
{

using TComplex = std::complex<double>;

std::vector<float> RandomFrame(int32_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> frame(size_t(n) + 2, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        frame[size_t(i)] = uniform(engine);
    return frame;
}

// X[j] = sum of x[m] e^(sign 2 pi i j m / n), in double.
std::vector<TComplex> NaiveDft(const std::vector<TComplex>& x, int sign)
{
    const size_t n = x.size();
    std::vector<TComplex> result(n);
    for (size_t j = 0; j < n; ++j)
        for (size_t m = 0; m < n; ++m)
            result[j] += x[m] * std::polar(1.0, sign * 2.0 * std::numbers::pi *
                                                    double((j * m) % n) / double(n));
    return result;
}

TEST(FrequencyAnalysis, RealFftOfOnesIsPureDc)
{
    std::vector<float> data(10, 1.0f);
    RealFFT(data.data(), 4, 1);
    EXPECT_FLOAT_EQ(data[0], 8.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(data[size_t(i)], 0.0f, 1e-6f) << "slot " << i;
}

TEST(FrequencyAnalysis, RealFftMatchesTheNaiveDftInThePackedLayout)
{
    for (int32_t n : {8, 16, 64, 512, 2048})
    {
        SCOPED_TRACE(n);
        std::vector<float> data = RandomFrame(n, unsigned(n));
        std::vector<TComplex> x(data.begin(), data.begin() + n);
        const std::vector<TComplex> expected = NaiveDft(x, +1);
        RealFFT(data.data(), n / 2, 1);
        const double tolerance = 2e-6 * n;
        EXPECT_NEAR(data[0], expected[0].real(), tolerance);
        EXPECT_NEAR(data[1], expected[size_t(n / 2)].real(), tolerance);
        for (int32_t j = 1; j < n / 2; ++j)
        {
            ASSERT_NEAR(data[size_t(2 * j)], expected[size_t(j)].real(), tolerance) << j;
            ASSERT_NEAR(data[size_t(2 * j + 1)], expected[size_t(j)].imag(), tolerance) << j;
        }
    }
}

TEST(FrequencyAnalysis, ComplexFftMatchesTheNaiveDftBothWays)
{
    for (int32_t count : {4, 32, 256})
        for (int32_t sign : {1, -1})
        {
            SCOPED_TRACE(::testing::Message() << count << " sign " << sign);
            std::vector<float> data = RandomFrame(2 * count, unsigned(count + sign));
            std::vector<TComplex> x(static_cast<size_t>(count));
            for (int32_t m = 0; m < count; ++m)
                x[size_t(m)] = {data[size_t(2 * m)], data[size_t(2 * m + 1)]};
            const std::vector<TComplex> expected = NaiveDft(x, sign);
            ComplexFFT(data.data(), count, sign);
            for (int32_t j = 0; j < count; ++j)
            {
                ASSERT_NEAR(data[size_t(2 * j)], expected[size_t(j)].real(), 1e-5 * count);
                ASSERT_NEAR(data[size_t(2 * j + 1)], expected[size_t(j)].imag(), 1e-5 * count);
            }
        }
}

TEST(FrequencyAnalysis, RealFftRoundTripReturnsTheInputTimesHalfTheLength)
{
    for (int32_t n : {8, 256, 4096, 8192})
    {
        SCOPED_TRACE(n);
        const std::vector<float> input = RandomFrame(n, 7u);
        std::vector<float> data = input;
        RealFFT(data.data(), n / 2, 1);
        RealFFT(data.data(), n / 2, -1);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(data[size_t(i)] * 2.0f / float(n), input[size_t(i)], 5e-6f) << i;
    }
}

TEST(FrequencyAnalysis, TabledTwiddlesGiveBitIdenticalTransforms)
{
    for (int32_t n : {8, 64, 2048, 4096, 8192})
        for (int32_t sign : {1, -1})
        {
            SCOPED_TRACE(::testing::Message() << n << " sign " << sign);
            const std::vector<float> input = RandomFrame(n, unsigned(n) + 3u);
            std::vector<float> tabled = input, recurrent = input;
            RealFFT(tabled.data(), n / 2, sign, true);
            RealFFT(recurrent.data(), n / 2, sign, false);
            ASSERT_EQ(tabled, recurrent);
            tabled = recurrent = input;
            ComplexFFT(tabled.data(), n / 2, sign, true);
            ComplexFFT(recurrent.data(), n / 2, sign, false);
            ASSERT_EQ(tabled, recurrent);
        }
}

// The kernels bit for bit, on plain frames and on frames with huge spikes,
// subnormals and negative zeros; with infinities and NaNs as well, where only
// the sign of a NaN may differ (with two NaN operands, which one comes out
// depends on how the compiler ordered a sum, in any kernel).
TEST(FrequencyAnalysis, EveryKernelGivesTheSameBits)
{
    const dsp::TFrequencyKernel chosen = dsp::FrequencyKernel();
    auto withKernel = [](dsp::TFrequencyKernel kernel, std::vector<float> x, int32_t op)
    {
        dsp::UseFrequencyKernel(kernel);
        const int32_t n = static_cast<int32_t>(x.size()) - 2;
        if (op == 0)
            ComplexFFT(x.data(), n / 2, 1);
        else if (op == 1)
            ComplexFFT(x.data(), n / 2, -1);
        else if (op == 2)
            RealFFT(x.data(), n / 2, 1);
        else if (op == 3)
            RealFFT(x.data(), n / 2, -1);
        else if (op == 4)
            AutoCorrelate(x.data(), n);
        else if (op == 11)
        {
            // The energy, its bits in the last two slots.
            const double sum = SumOfSquares(x.data(), n - 1);
            std::memcpy(x.data() + n, &sum, sizeof sum);
        }
        else if (op >= 9)
        {
            // The period of a frame's autocorrelation, and of the frame
            // itself (peaks everywhere), left in the last slot.
            if (op == 9)
            {
                ConditionFrame(x.data(), n);
                AutoCorrelate(x.data(), n);
            }
            x[size_t(n) + 1] = FindPeriod(x.data(), n, op == 9 ? 44100 : 8000, 80, 1000);
        }
        else
        {
            // A frame as it is, and one too quiet to be normalised; of the
            // whole length (a power of two) and of an odd one.
            if (op == 6 || op == 8)
                for (float& v : x)
                    v *= 1e-9f;
            ConditionFrame(x.data(), op < 7 ? n : n / 4 * 3 + 1);
        }
        return x;
    };
    const auto& specials = testing::SpecialSamples;
    // Bits, with every NaN made the same.
    auto bits = [](const std::vector<float>& x)
    {
        std::vector<uint32_t> b(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            b[i] = std::isnan(x[i]) ? 0x7fc00000u : std::bit_cast<uint32_t>(x[i]);
        return b;
    };
    for (dsp::TFrequencyKernel kernel : {dsp::fkSse2, dsp::fkAvx})
    {
        if (!dsp::FrequencyKernelAvailable(kernel))
            continue;
        // Sizes whose loops end on every remainder of the wide steps.
        for (int32_t n : {8, 16, 32, 64, 256, 2048, 4096, 8192})
            for (size_t adversarial : {0, 5, 7})
            {
                std::vector<float> x = RandomFrame(n, unsigned(n) + 11u);
                if (adversarial > 0)
                    for (size_t i = 0; i < x.size(); i += 5)
                        x[i] = specials[(i / 5) % adversarial];
                x.resize(static_cast<size_t>(n) + 2, 0.0f);
                for (int32_t op = 0; op < 12; ++op)
                {
                    SCOPED_TRACE(::testing::Message() << "kernel " << kernel << " n " << n << " op "
                                                      << op << " specials " << adversarial);
                    const std::vector<float> reference = withKernel(dsp::fkScalar, x, op);
                    const std::vector<float> other = withKernel(kernel, x, op);
                    if (adversarial < 7)
                        EXPECT_EQ(0, std::memcmp(reference.data(), other.data(),
                                                 sizeof(float) * reference.size()));
                    else
                        EXPECT_EQ(bits(reference), bits(other));
                }
            }
    }
    dsp::UseFrequencyKernel(chosen);
}

TEST(FrequencyAnalysis, NyquistMovesBetweenSlotOneAndTheEnd)
{
    std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8, -1, -1};
    UnpackNyquist(data.data(), 8);
    EXPECT_EQ(data, (std::vector<float>{1, 0, 3, 4, 5, 6, 7, 8, 2, 0}));
    data[8] = 9;
    PackNyquist(data.data(), 8);
    EXPECT_EQ(data[1], 9.0f);
}

TEST(FrequencyAnalysis, AutoCorrelationIsCircular)
{
    std::vector<float> impulse(34, 0.0f);
    impulse[0] = 1.0f;
    AutoCorrelate(impulse.data(), 32);
    EXPECT_NEAR(impulse[0], 1.0f, 1e-6f);
    for (int i = 1; i < 32; ++i)
        EXPECT_NEAR(impulse[size_t(i)], 0.0f, 1e-6f) << i;

    const int32_t n = 256;
    std::vector<float> data = RandomFrame(n, 3u);
    const std::vector<float> x(data.begin(), data.begin() + n);
    AutoCorrelate(data.data(), n);
    for (int32_t lag = 0; lag < n; ++lag)
    {
        double r = 0.0;
        for (int32_t m = 0; m < n; ++m)
            r += double(x[size_t(m)]) * x[size_t((m + lag) % n)];
        ASSERT_NEAR(data[size_t(lag)], r, 1e-3) << lag;
    }
}

TEST(FrequencyAnalysis, ConditionFrameNormalisesClipsAndTapers)
{
    const int32_t n = 64; // fades over 8 samples
    std::vector<float> data(n, 0.1f);
    data[20] = -0.2f;
    ConditionFrame(data.data(), n);
    // x 4 / 0.2: 0.1 becomes 2 and is clipped to 1, -0.2 becomes -4, clipped to -1.
    const auto ramp = [&](int i) { return float(n - 1 - i) / float(n); };
    EXPECT_FLOAT_EQ(data[0], 1.0f / 8.0f * ramp(0));
    EXPECT_FLOAT_EQ(data[7], ramp(7));
    EXPECT_FLOAT_EQ(data[20], -ramp(20));
    EXPECT_FLOAT_EQ(data[31], 0.5f);
    EXPECT_FLOAT_EQ(data[55], ramp(55)); // the fade-out starts at factor 8/8
    EXPECT_FLOAT_EQ(data[56], 7.0f / 8.0f * ramp(56));
    EXPECT_EQ(data[63], 0.0f);

    // A frame at or below 1e-6 is only tapered.
    std::vector<float> quiet(n, 1e-7f);
    ConditionFrame(quiet.data(), n);
    EXPECT_FLOAT_EQ(quiet[31], 0.5e-7f);
}

TEST(FrequencyAnalysis, ParabolaVertex)
{
    EXPECT_FLOAT_EQ(ParabolaVertex(1, 0, 2, 1, 3, 0), 2.0f);
    const auto y = [](float x) { return 3.0f * (x - 1.75f) * (x - 1.75f) + 2.0f; };
    EXPECT_FLOAT_EQ(ParabolaVertex(0, y(0), 1, y(1), 4, y(4)), 1.75f);
    EXPECT_EQ(ParabolaVertex(1, 1, 2, 2, 3, 3), 0.0f); // a straight line
    EXPECT_EQ(ParabolaVertex(1, 1, 2, 1, 3, 1), 0.0f);
}

// Conditions and autocorrelates a frame of n samples of signal at 44100 Hz and
// returns the period FindPeriod reports for 80..1000 Hz.
template <typename TSignal> float DetectedPeriod(int32_t n, TSignal signal)
{
    std::vector<float> data(size_t(n) + 2, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        data[size_t(i)] = signal(double(i));
    ConditionFrame(data.data(), n);
    AutoCorrelate(data.data(), n);
    return FindPeriod(data.data(), n, 44100, 80, 1000);
}

TEST(FrequencyAnalysis, FindPeriodOfSinesOfKnownPeriod)
{
    for (double period : {45.0, 63.7, 100.0, 220.5, 400.0, 530.0})
    {
        SCOPED_TRACE(period);
        const double w = 2.0 * std::numbers::pi / period;
        const float pure =
            DetectedPeriod(2048, [&](double t) { return float(0.3 * std::sin(w * t)); });
        EXPECT_NEAR(pure, period, 0.01 * period);
        // A strong second harmonic does not halve the period.
        const float rich = DetectedPeriod(
            2048,
            [&](double t) { return float(0.2 * std::sin(w * t) + 0.3 * std::sin(2 * w * t + 1)); });
        EXPECT_NEAR(rich, period, 0.01 * period);
    }
    EXPECT_NEAR(DetectedPeriod(4096, [](double t) { return float(std::sin(t / 15.0)); }),
                15.0 * 2.0 * std::numbers::pi, 1.0);
    EXPECT_EQ(DetectedPeriod(2048, [](double) { return 0.0f; }), 0.0f);
    EXPECT_EQ(DetectedPeriod(2048, [](double) { return 0.5f; }), 0.0f);
}

TEST(FrequencyAnalysis, FindPeriodPicksTheStrongestInterpolatedPeak)
{
    // Hand-made autocorrelations of 64 lags; the rate 64 Hz with 2..32 Hz
    // looks at lags 2..32 (peaks at 2..30 count).
    struct TPeak
    {
        int32_t Lag;
        float Below, Top, Above;
    };
    struct TCase
    {
        const char* Name;
        std::vector<TPeak> Peaks;
        float Expected;
    };
    const auto vertex = [](int32_t lag, float y1, float y2, float y3)
    { return float(lag) + (y1 - y3) / (2.0f * (y1 - 2.0f * y2 + y3)); };
    const std::vector<TCase> cases = {
        {"equal peaks: the shorter lag", {{20, 0.5f, 1.0f, 0.5f}, {10, 0.5f, 1.0f, 0.5f}}, 10.0f},
        {"the stronger peak", {{10, 0.5f, 0.9f, 0.5f}, {20, 0.5f, 1.0f, 0.5f}}, 20.0f},
        {"interpolated", {{12, 0.4f, 1.0f, 0.7f}}, vertex(12, 0.4f, 1.0f, 0.7f)},
        {"flat on one side: not interpolated", {{12, 1.0f - 5e-7f, 1.0f, 0.2f}}, 12.0f},
        {"outside the range",
         {{1, 0.0f, 2.0f, 0.5f}, {31, 0.0f, 2.0f, 0.5f}, {9, 0, 0.5f, 0}},
         9.0f},
        {"too small", {{10, 0.0f, 1e-7f, 0.0f}}, 0.0f},
        {"none", {}, 0.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<float> data(66, 0.0f);
        for (const TPeak& p : c.Peaks)
        {
            data[size_t(p.Lag - 1)] = p.Below;
            data[size_t(p.Lag)] = p.Top;
            data[size_t(p.Lag + 1)] = p.Above;
        }
        EXPECT_FLOAT_EQ(FindPeriod(data.data(), 64, 64, 2, 32), c.Expected);
    }
}

TEST(FrequencyAnalysis, FindPeriodNeverLooksBelowLagZero)
{
    // 400 Hz with an upper limit of 1000 Hz rounds the shortest lag to 0;
    // the search starts at lag 1, whose neighbour is lag 0.
    std::vector<float> data(66, 0.0f);
    data[0] = 0.5f;
    data[1] = 1.0f;
    data[2] = 0.5f;
    EXPECT_FLOAT_EQ(FindPeriod(data.data(), 64, 400, 80, 1000), 1.0f);
}

TEST(FrequencyAnalysis, FindPeriodOfAnEmptyLagRangeIsZero)
{
    // Lag bounds from a negative rate, down to the saturated INT32_MIN of an
    // infinite quotient: nothing to search, and no bound arithmetic may
    // overflow on the way (the sanitizer build checks).
    std::vector<float> data(66, 1.0f);
    for (int i = 0; i < 66; i += 2)
        data[static_cast<size_t>(i)] = 0.0f;
    EXPECT_EQ(FindPeriod(data.data(), 64, -44100, 0, 1000), 0.0f);
    EXPECT_EQ(FindPeriod(data.data(), 64, -44100, 80, 1000), 0.0f);
    EXPECT_EQ(FindPeriod(data.data(), 64, 0, 0, 0), 0.0f);
}

} // namespace
} // namespace quillorn
