#pragma once
// What a host should know of the effect that its exports do not report: its
// block length and delay, derived from the sample rate alone, the rates and
// pitches at which it works, and which voices each detection mode suits.

#include <cstdint>
#include <string>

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

// The rates at which the effect works as designed, in Hz. Its filters keep
// their 44100 Hz design at every rate, so their frequencies move with the
// rate: below this range the input's band closes over high voices, above it
// the band rises over the fundamentals of low ones.
constexpr int32_t DesignedRateLow = 44100;
constexpr int32_t DesignedRateHigh = 48000;

// The highest pitch, in Hz, that the effect follows at a rate below the
// designed range, for a loud voice (about 1000 Hz scaled by the rate).
int32_t HighestFollowedPitch(int32_t sampleRate) noexcept;

// What a user should know about a rate outside the designed range, as a
// sentence with "warning: " or "note: " in front; empty within it.
std::string SampleRateAdvice(int32_t sampleRate);

// The working range of rates, for info and help (several lines, each
// indented by two blanks).
std::string SampleRateRange();

// The pitch range the effect tracks and the voices each detection mode
// suits, for info and help (lines indented by two blanks).
std::string TrackingRange();

} // namespace quillorn
