/*
 * Derives the block length, the spectral lag and the resulting delay from the sample rate, with no
 * state kept between calls.
 */
#include "EffectTiming.h"

#include <cmath>

namespace quillorn
{

int32_t EffectBlockLength(int32_t sampleRate) noexcept
{
    const int32_t rateFactor = sampleRate > 100000 ? 4 : sampleRate > 50000 ? 2 : 1;
    return static_cast<int32_t>(std::lrint(rateFactor * 2457.6));
}

int32_t EffectSpectralLag(int32_t sampleRate) noexcept
{
    const int32_t rateFactor = sampleRate > 100000 ? 4 : sampleRate > 50000 ? 2 : 1;
    return 640 * rateFactor;
}

int32_t EffectLatency(int32_t sampleRate, int32_t firstBlockFrames, bool spectral) noexcept
{
    const int32_t blockLength = EffectBlockLength(sampleRate);
    // At 96000 Hz a first block of 1024 frames gives 4915 + 1280 = 6195 with the spectral stage;
    // one of 5000 gives 1280.
    return (firstBlockFrames > blockLength ? 0 : blockLength) +
           (spectral ? EffectSpectralLag(sampleRate) : 0);
}

} // namespace quillorn
