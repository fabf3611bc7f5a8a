#pragma once
// Test signals and a reference pitch estimate for them.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillorn::testing
{

constexpr double Pi = 3.14159265358979323846;

// Samples that vector paths must treat as their scalar paths do: huge,
// subnormal, negative zero, infinite, NaN (the NaN last, so that a test can
// leave it out).
inline constexpr std::array<float, 7> SpecialSamples = {1e30f,
                                                        -1e30f,
                                                        std::numeric_limits<float>::denorm_min(),
                                                        -3e-42f,
                                                        -0.0f,
                                                        std::numeric_limits<float>::infinity(),
                                                        std::numeric_limits<float>::quiet_NaN()};

// Where MarkSpecialStretches puts its samples: 1e30 at Spike and
// SecondSpike, -1e30 just after Spike; alternating-sign multiples of the
// smallest subnormal (denorm_min x (i mod SubnormalSteps)) from
// SubnormalFrom up to ZerosFrom; zeros with -0 at every third index up to
// ZerosTo; a NaN at NanAt.
struct TSpecialStretches
{
    size_t Spike, SecondSpike, SubnormalFrom, SubnormalSteps, ZerosFrom, ZerosTo, NanAt;
};

// Overwrites x with stretches that a vector path must treat as its scalar
// path does.
inline void MarkSpecialStretches(std::vector<float>& x, const TSpecialStretches& at)
{
    x[at.Spike] = 1e30f;
    x[at.Spike + 1] = -1e30f;
    x[at.SecondSpike] = 1e30f;
    for (size_t i = at.SubnormalFrom; i < at.ZerosFrom; ++i)
        x[i] = (i % 2 != 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() *
               static_cast<float>(i % at.SubnormalSteps);
    for (size_t i = at.ZerosFrom; i < at.ZerosTo; ++i)
        x[i] = i % 3 == 0 ? -0.0f : 0.0f;
    x[at.NanAt] = std::nanf("");
}

// A harmonic tone: harmonics 1..count with amplitudes 1/h, scaled to peak near
// amplitude.
inline std::vector<float> HarmonicTone(double frequency, int32_t sampleRate, int32_t samples,
                                       double amplitude, int harmonics = 5)
{
    std::vector<float> out(static_cast<size_t>(samples));
    double norm = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        norm += 1.0 / h;
    for (int32_t i = 0; i < samples; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(2.0 * Pi * frequency * h * i / sampleRate) / h;
        out[static_cast<size_t>(i)] = static_cast<float>(amplitude * v / norm);
    }
    return out;
}

// Fundamental frequency of x[begin, end) by normalised autocorrelation: the
// first lag whose correlation comes within 10 % of the best in range,
// refined by a parabola through its neighbours.
inline double EstimateFrequency(const std::vector<float>& x, size_t begin, size_t end,
                                int32_t sampleRate, double fMin, double fMax)
{
    const size_t maxLag = static_cast<size_t>(sampleRate / fMin) + 2;
    const size_t minLag = static_cast<size_t>(sampleRate / fMax);
    std::vector<double> r(maxLag + 2, 0.0);
    const size_t n = end - begin - maxLag - 2;
    for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double s = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = begin; i < begin + n; ++i)
        {
            s += double(x[i]) * x[i + lag];
            e0 += double(x[i]) * x[i];
            e1 += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = s / std::sqrt(e0 * e1 + 1e-30);
    }
    double best = -2.0;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, r[lag]);
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] && r[lag] > 0.9 * best)
        {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denom = a - 2 * b + c;
            const double offset = std::fabs(denom) > 1e-12 ? 0.5 * (a - c) / denom : 0.0;
            return sampleRate / (static_cast<double>(lag) + offset);
        }
    return 0.0;
}

// Amplitude of the component of x[begin, end) at frequency (Hz), by a DFT
// at exactly that frequency; exact for a whole number of its periods.
inline double ComponentAmplitude(const std::vector<float>& x, size_t begin, size_t end,
                                 double frequency, int32_t sampleRate)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * Pi * frequency / sampleRate;
    for (size_t i = begin; i < end; ++i)
    {
        re += x[i] * std::cos(w * double(i));
        im += x[i] * std::sin(w * double(i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(end - begin);
}

inline double Cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

inline double Rms(const std::vector<float>& x, size_t begin, size_t end)
{
    double s = 0.0;
    for (size_t i = begin; i < end; ++i)
        s += double(x[i]) * x[i];
    return std::sqrt(s / double(end - begin));
}

} // namespace quillorn::testing
