#pragma once
// Peak and RMS of a stream of samples, over all channels, full scale 1.0.
// Samples are added a block at a time; the sums run in the order of the
// samples, one term per channel, as the file holds them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quillorn
{

class TLevelMeter
{
public:
    // Adds n samples, each written to channels channels.
    void Add(const float* samples, size_t n, size_t channels) noexcept
    {
        AddScaled(samples, n, channels, [](float x) { return x; });
    }
    void Add(const int16_t* samples, size_t n, size_t channels) noexcept
    {
        AddScaled(samples, n, channels, [](int16_t x) { return static_cast<float>(x) / 32768.0f; });
    }

    double Peak() const noexcept { return FPeak; }
    double Rms() const noexcept;
    // A level as decibels relative to full scale; "-inf" for silence.
    static double Decibels(double level) noexcept;

private:
    template <class T, class Scale>
    void AddScaled(const T* samples, size_t n, size_t channels, Scale scale) noexcept
    {
        double peak = FPeak;
        double sum = FSumSquares;
        bool nan = false;
        for (size_t i = 0; i < n; ++i)
        {
            const double x = scale(samples[i]);
            const double a = std::fabs(x);
            // Once NaN, the peak stays NaN: no comparison with it holds.
            peak = a > peak ? a : peak;
            nan |= std::isnan(a);
            if (channels == 1)
                sum += x * x;
            else
                for (size_t c = 0; c < channels; ++c)
                    sum += x * x;
        }
        // NaN samples count as full peaks rather than vanishing from the reading.
        FPeak = nan ? std::numeric_limits<double>::quiet_NaN() : peak;
        FSumSquares = sum;
        FCount += static_cast<int64_t>(n * channels);
    }

    double FPeak = 0.0;
    double FSumSquares = 0.0;
    int64_t FCount = 0;
};

} // namespace quillorn
