#pragma once
// tOscillatorPair: the oscillator section of the synthesiser. Two oscillators
// run at the tracked pitch times their ratios (octave, and detune for the
// second), are combined by the block's mode (mixer, FM of oscillator 1 by
// oscillator 2, ring modulation; an unknown mode is silent while the phases
// run on), and pass the amplitude stage: the interpolated amplitude level
// times the follow amount, plus a held part while the segment is voiced.
//
// A value type like tFilter: the state is the two oscillators' phases and
// increments and the current section sample (OscOut); SetUp refreshes the
// rest from a block's parameters, Process runs the section over the samples
// of one segment between two control points, in order. Periods are in
// samples, levels 0..1.
//
// Thread: [audio]; nothing allocates, locks or throws.

#include "engine/tBlockSnapshot.h"
#include "engine/tControlPoint.h"
#include "engine/tOscillator.h"

#include <array>
#include <cstdint>

namespace quillorn
{

class tOscillatorPair
{
public:
    // [audio] Takes a block's settings: waveforms, octaves, the second
    // oscillator's detune and level, the combination mode, glide (tuning
    // below 0.99), the amplitude follow and the level threshold. The
    // increments restart at 0; the phases and OscOut run on.
    void SetUp(const tBlockSnapshot& snap) noexcept;

    // [audio] Runs the section over samples begin..end-1 of the segment from
    // control point a to control point b (positions are sample indexes of
    // the block, as begin and end), writing out[begin..end-1]. The period is
    // a's, or with glide interpolated towards b's (tSegmentPeriod); an
    // increment changes only at samples whose rounded period is positive.
    void Process(float* out, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                 int32_t end) noexcept;

    // [audio] The same as Process, one whole sample at a time: the reference
    // that Process, which runs the phases first and the waveforms and the
    // amplitude stage four samples at a time, must match bit for bit.
    void ProcessScalar(float* out, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                       int32_t end) noexcept;

    // [audio] A phase that the once-per-sample wrap can no longer bring back
    // into the cycle (NaN, infinite, or 2^24 and beyond), an increment or an
    // OscOut that is not finite goes back to 0; the rest stays.
    void ResetIfNotFinite() noexcept;

    // [any] Oscillator 1 (index 0) or 2 (index 1).
    const tOscillator& Oscillator(int32_t index) const noexcept
    {
        return FOscillators[static_cast<size_t>(index)];
    }
    // [any] The current section sample: the last one written.
    float OscOut() const noexcept { return FOscOut; }
    uint8_t Combination() const noexcept { return FCombination; }

private:
    template <uint8_t Mode>
    void ProcessIn(float* out, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                   int32_t end) noexcept;
    template <uint8_t Mode>
    void ProcessScalarIn(float* out, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                         int32_t end) noexcept;

    std::array<tOscillator, 2> FOscillators{};
    float FOscOut = 0.0f;
    uint8_t FCombination = 0;
    bool FGlide = false;
    float FAmpFollow = 0.0f;
    float FThreshold = 0.0f;
};

} // namespace quillorn
