#pragma once
// Peak and RMS of a stream of samples, over all channels, full scale 1.0.
// Samples are added a block at a time. A mono float block is summed in four
// running sums (two samples at a time in two registers), so that the additions
// do not wait on each other; any other block runs in the order of the samples,
// one term per channel, as the file holds them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <emmintrin.h>

namespace quillorn
{

class TLevelMeter
{
public:
    // Adds n samples, each written to channels channels.
    void Add(const float* samples, size_t n, size_t channels) noexcept
    {
        if (channels == 1)
            AddMono(samples, n);
        else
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

    void AddMono(const float* samples, size_t n) noexcept
    {
        // The largest magnitude does not depend on the order it is taken in;
        // a NaN is caught by the comparison with itself.
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        __m128d peaks = _mm_setzero_pd();
        __m128d nans = _mm_setzero_pd();
        __m128d sumA = _mm_setzero_pd();
        __m128d sumB = _mm_setzero_pd();
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps(samples + i);
            const __m128d lo = _mm_cvtps_pd(v);
            const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(v, v));
            peaks = _mm_max_pd(peaks, _mm_and_pd(lo, magnitude));
            peaks = _mm_max_pd(peaks, _mm_and_pd(hi, magnitude));
            nans = _mm_or_pd(nans, _mm_or_pd(_mm_cmpunord_pd(lo, lo), _mm_cmpunord_pd(hi, hi)));
            sumA = _mm_add_pd(sumA, _mm_mul_pd(lo, lo));
            sumB = _mm_add_pd(sumB, _mm_mul_pd(hi, hi));
        }
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, peaks);
        double peak = FPeak;
        for (const double p : lanes)
            peak = p > peak ? p : peak;
        bool nan = _mm_movemask_pd(nans) != 0;
        const __m128d sums = _mm_add_pd(sumA, sumB);
        _mm_store_pd(lanes, sums);
        double sum = FSumSquares + (lanes[0] + lanes[1]);
        for (; i < n; ++i)
        {
            const double x = samples[i];
            const double a = std::fabs(x);
            peak = a > peak ? a : peak;
            nan |= std::isnan(a);
            sum += x * x;
        }
        FPeak = nan || std::isnan(FPeak) ? std::numeric_limits<double>::quiet_NaN() : peak;
        FSumSquares = sum;
        FCount += static_cast<int64_t>(n);
    }

    double FPeak = 0.0;
    double FSumSquares = 0.0;
    int64_t FCount = 0;
};

} // namespace quillorn
