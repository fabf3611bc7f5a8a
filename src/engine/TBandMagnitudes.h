#pragma once
// The spectral stage's band magnitudes: the mean magnitude of a run of bins
// of a packed real spectrum (re, im pairs, bin i at 2i), for one centre or
// for centres that rise. Thread: [audio]; nothing allocates.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quillorn
{

// The band's value from its summed power over count bins: the root of the
// sum (left alone when tiny), divided by the count.
inline float BandMean(double sum, int32_t count) noexcept
{
    if (sum > 1e-20)
        sum = std::sqrt(sum);
    if (count > 1)
        sum /= count;
    return static_cast<float>(sum);
}

// Mean magnitude of the bins c-h..c+h of a packed spectrum that lie in
// 3..half-1; the magnitude itself for a single bin, 0 for none.
inline float BandMagnitude(const float* spectrum, int32_t half, int32_t c, int32_t h) noexcept
{
    const int32_t first = std::max(c - h, 3);
    const int32_t last = std::min(c + h, half - 1);
    int32_t count = 0;
    double sum = 0.0;
    for (int32_t i = first; i <= last; ++i)
    {
        const double re = spectrum[2 * i];
        const double im = spectrum[2 * i + 1];
        sum += re * re + im * im;
        ++count;
    }
    return BandMean(sum, count);
}

// BandMagnitude for centres that rise, with each bin's power re^2 + im^2
// computed once: the window slides up and keeps the powers of the last 64
// bins. The sum runs over the same terms in the same order, so it gives the
// same bits.
class TBandMagnitudes
{
public:
    TBandMagnitudes(const float* spectrum, int32_t half, int32_t h) noexcept
        : FSpectrum(spectrum), FHalf(half), FWidth(h)
    {
    }

    // Whether the window of every centre fits the kept powers.
    static bool Fits(int32_t h) noexcept { return h >= 0 && 2 * h + 1 <= RingSize; }

    // BandMagnitude(spectrum, half, c, h), for c no lower than the last one.
    float At(int32_t c) noexcept
    {
        const int32_t first = std::max(c - FWidth, 3);
        const int32_t last = std::min(c + FWidth, FHalf - 1);
        FNext = std::max(FNext, first);
        for (; FNext <= last; ++FNext)
        {
            const double re = FSpectrum[2 * FNext];
            const double im = FSpectrum[2 * FNext + 1];
            FPowers[static_cast<size_t>(FNext & (RingSize - 1))] = re * re + im * im;
        }
        int32_t count = 0;
        double sum = 0.0;
        for (int32_t i = first; i <= last; ++i)
        {
            sum += FPowers[static_cast<size_t>(i & (RingSize - 1))];
            ++count;
        }
        return BandMean(sum, count);
    }

private:
    static constexpr int32_t RingSize = 64;
    const float* FSpectrum;
    int32_t FHalf;
    int32_t FWidth;
    int32_t FNext = 0; // the first bin whose power is not yet kept
    std::array<double, RingSize> FPowers{};
};

} // namespace quillorn
