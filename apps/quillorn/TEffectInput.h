#pragma once
// What the effect hears of an input file: one of its channels (--channel N,
// the first by default) or the average of all (--mix), one frame at a time,
// with every sample that is not finite (NaN, an infinity) counted and
// replaced by 0 first, so that one bad sample cannot spoil the render. It
// also keeps each channel's peak, to notice when the channel heard was
// silent and another was not. Thread: the main thread.

#include "TOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TEffectInput
{
public:
    // Throws a usage error when --channel names a channel the file lacks.
    TEffectInput(const TOptions& options, int32_t fileChannels);

    // Replaces the non-finite samples of frames interleaved frames in place
    // by 0 and writes what the effect hears, one sample a frame, to mono.
    void Take(float* interleaved, int64_t frames, float* mono) noexcept;

    int64_t NonFiniteSamples() const noexcept { return FNonFinite; }
    // The largest magnitude of channel c (0-based) so far, after the
    // replacement.
    float Peak(int32_t c) const noexcept { return FPeaks[static_cast<size_t>(c)]; }

    // For the summary: what the effect heard ("channel 2 of 2", "the mix of
    // 2 channels"); empty for a mono file.
    std::string Describe() const;
    // When the channel heard was silent and another was not, what to do about
    // it; empty otherwise.
    std::string SilenceHint() const;
    // For the summary: the non-finite samples replaced; empty when none.
    std::string NonFiniteNote() const;

private:
    // Channels whose peaks a block keeps on the stack.
    static constexpr size_t MaxLocalPeaks = 16;

    int32_t FChannels;
    int32_t FChannel; // 0-based; -1 for the mix
    int64_t FNonFinite = 0;
    std::vector<float> FPeaks;
};

} // namespace quillorn
