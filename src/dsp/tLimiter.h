#pragma once
// tLimiter: keeps a signal below a threshold (linear amplitude) with a
// per-sample gain that drops at once when the input would exceed it and
// recovers at 1 / releaseTime per second (seconds per unit of gain), linearly
// or logarithmically. The gain can be smoothed by a second-order low-pass at
// smoothingCutoff Hz, which then lets the output exceed the threshold for a
// few milliseconds after a sudden rise, and the result can pass a soft
// clipper that bends everything above 0.8 x clipLevel onto a tanh curve
// approaching clipLevel. A cut-off or clip level at or below 1e-6 switches
// that stage off for the life of the object.
//
// Threads: Process runs on the audio thread; construction and SetSampleRate
// on the thread that owns the limiter while it is not processing. Nothing
// here allocates after construction.

#include "dsp/tFilter.h"

#include <cstdint>

namespace quillorn
{

class tLimiter
{
public:
    tLimiter(int32_t sampleRate, float threshold, float releaseTime, float smoothingCutoff,
             float clipLevel, bool linearRelease) noexcept;

    // [ui] Stores the rate in Hz and redesigns the smoother; the gain and the
    // smoother's history stay.
    void SetSampleRate(int32_t sampleRate) noexcept;
    // [audio] One sample in, the limited sample out.
    float Process(float x) noexcept;

    // [any] The current gain factor, before smoothing.
    float Gain() const noexcept { return FGain; }
    int32_t SampleRate() const noexcept { return FSampleRate; }
    const tFilter& Smoother() const noexcept { return FFilter; }

private:
    void ConfigureSmoother() noexcept;

    float FGain = 1.0f;
    int32_t FSampleRate;
    float FThreshold;
    float FReleaseTime;
    float FSmoothingCutoff;
    float FClipLevel;
    tFilter FFilter;
    bool FSmoothing;
    bool FSoftClip;
    bool FLinearRelease;
};

} // namespace quillorn
