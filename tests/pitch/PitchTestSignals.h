#pragma once
// Synthetic test signals of known pitch.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace quillorn::pitchtest
{

// count samples of sum_k amplitudes[k] * sin(2 pi (k+1) f n / fs + phase (k+1)).
inline std::vector<float> HarmonicTone(double frequency, double sampleRate, int count,
                                       const std::vector<double>& amplitudes, double phase = 0.0)
{
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
        {
            const double h = static_cast<double>(k + 1);
            sum += amplitudes[k] *
                   std::sin(h * (2.0 * std::numbers::pi * frequency * n / sampleRate + phase));
        }
        x[static_cast<std::size_t>(n)] = static_cast<float>(sum);
    }
    return x;
}

inline std::vector<float> Sine(double frequency, double sampleRate, int count,
                               double amplitude = 0.5, double phase = 0.0)
{
    return HarmonicTone(frequency, sampleRate, count, {amplitude}, phase);
}

} // namespace quillorn::pitchtest
