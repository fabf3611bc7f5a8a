#pragma once
// The effect's timing as a host sees it, derived from the sample rate alone
// (the program reaches the effect only through its exports, which do not
// report it).

#include <cstdint>

namespace quillorn
{

// Samples per fixed processing block at a sample rate in Hz: 2458 up to
// 50000 Hz, 4915 up to 100000 Hz, 9830 above.
int32_t EffectBlockLength(int32_t sampleRate) noexcept;

// The spectral stage's delay at a sample rate in Hz, in samples: 640 up to
// 50000 Hz, 1280 up to 100000 Hz, 2560 above.
int32_t EffectSpectralLag(int32_t sampleRate) noexcept;

// The delay, in samples, that the effect gives a stream whose first host block
// has firstBlockFrames frames: when that block is not longer than the block
// length the effect collects blocks of that length and delays its output by
// exactly one; a longer first block is processed as it comes, without that
// delay. With the spectral stage in use (its blend above 0) the spectral
// stage's delay comes on top.
int32_t EffectLatency(int32_t sampleRate, int32_t firstBlockFrames, bool spectral) noexcept;

} // namespace quillorn
