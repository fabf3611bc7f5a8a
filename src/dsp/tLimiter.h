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
#include "platform/core/Rounding.h"

#include <bit>
#include <cmath>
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
    // [audio] x[i] = Process(inputGain * x[i]) for i = 0..n-1, in order, with
    // the same bits: the targets and the output products and clip tests four
    // samples at a time, only the gain's recursion and the smoother one
    // sample at a time.
    void Process(float* x, int32_t n, float inputGain) noexcept;
    // [audio] A gain that is NaN or infinite goes back to 1.0 and a smoother
    // history that is not finite is cleared; finite state stays as it is.
    void ResetIfNotFinite() noexcept
    {
        if (!std::isfinite(FGain))
            FGain = 1.0f;
        FFilter.ResetIfNotFinite();
        FSettled = false;
    }

    // [any] The current gain factor, before smoothing.
    float Gain() const noexcept { return FGain; }
    float Threshold() const noexcept { return FThreshold; }
    // [any] The limiter at rest: the gain at 1 and the smoother, if any,
    // settled on the deviation 0. Then a sample x of magnitude at or below the
    // threshold leaves the state as it is, and Process(x) is
    // Clip(x * RestingGain()).
    bool Resting() const noexcept
    {
        return FGain == 1.0f && (!FSmoothing || (FSettled && FSettledInput == 0u));
    }
    float RestingGain() const noexcept { return FSmoothing ? FFilter.Y1() + 1.0f : FGain; }
    // [any] The soft clipper's last step: its curve for y where it bends y,
    // else y itself.
    float Clip(float y) const noexcept
    {
        return FSoftClip && std::fabs(y / FClipLevel) > 0.8f ? ClipCurve(y) : y;
    }
    // [any] A magnitude at and below which Clip leaves every sample as it is
    // (infinity without the clipper).
    float ClipKnee() const noexcept { return FClipKnee; }
    int32_t SampleRate() const noexcept { return FSampleRate; }
    const tFilter& Smoother() const noexcept { return FFilter; }

private:
    void ConfigureSmoother() noexcept;
    // The steps of Process: the gain a sample of this magnitude asks for;
    // the gain's drop or recovery toward it; the gain after the smoother; the
    // soft clipper's curve for a sample above the knee.
    float TargetOf(float magnitude) const noexcept;
    void StepGain(float target) noexcept;
    float AppliedGain() noexcept;
    float ClipCurve(float y) const noexcept;
    // The block form for one kind of release and smoothing.
    template <bool Linear, bool Smoothing>
    void ProcessIn(float* x, int32_t n, float inputGain) noexcept;

    float FGain = 1.0f;
    int32_t FSampleRate;
    float FThreshold;
    float FReleaseTime;
    float FSmoothingCutoff;
    float FClipLevel;
    float FClipKnee;
    tFilter FFilter;
    // The smoother sits on a fixed point: its last step, on input bits
    // FSettledInput, left its history as it was, so the same input again
    // gives the same output (its Y1) and the same history.
    bool FSettled = false;
    uint32_t FSettledInput = 0;
    bool FSmoothing;
    bool FSoftClip;
    bool FLinearRelease;
};

inline float tLimiter::TargetOf(float magnitude) const noexcept
{
    return magnitude > FThreshold ? FThreshold / magnitude : 1.0f;
}

inline void tLimiter::StepGain(float target) noexcept
{
    // A gain equal to its target (the limiter at rest) neither drops nor
    // recovers, so the tests below need not run.
    if (target == FGain)
    {
    }
    else if (double(target) + 1e-6 < FGain)
        FGain = target;
    else if (double(target) - 1e-6 > FGain)
    {
        // Steps and increment come from the remaining difference every sample,
        // so the linear ramp runs at an almost constant rate and snaps to the
        // target once the difference rounds to no step at all.
        const float diff = target - FGain;
        const int32_t steps =
            RoundToInt32(double(FSampleRate) * double(diff) * double(FReleaseTime));
        if (steps == 0)
            FGain = target;
        else if (FLinearRelease)
            FGain = static_cast<float>(double(FGain) + double(diff) / steps);
        else
        {
            const double lnGain = std::log(double(FGain));
            FGain =
                static_cast<float>(std::exp(lnGain + (std::log(double(target)) - lnGain) / steps));
        }
    }
}

inline float tLimiter::AppliedGain() noexcept
{
    // The smoother sees the deviation from unity, so a limiter at rest feeds
    // it zeros.
    if (!FSmoothing)
        return FGain;
    const float in = FGain - 1.0f;
    const uint32_t inBits = std::bit_cast<uint32_t>(in);
    float smoothed;
    if (FSettled && inBits == FSettledInput)
        smoothed = FFilter.Y1();
    else
    {
        const uint32_t x1 = std::bit_cast<uint32_t>(FFilter.X1());
        const uint32_t x2 = std::bit_cast<uint32_t>(FFilter.X2());
        const uint32_t y1 = std::bit_cast<uint32_t>(FFilter.Y1());
        const uint32_t y2 = std::bit_cast<uint32_t>(FFilter.Y2());
        // The smoother is always designed as a low-pass.
        smoothed = FFilter.ProcessSymmetric(in);
        FSettled = inBits == x1 && x1 == x2 && std::bit_cast<uint32_t>(smoothed) == y1 && y1 == y2;
        FSettledInput = inBits;
    }
    return smoothed + 1.0f;
}

inline float tLimiter::ClipCurve(float y) const noexcept
{
    // clipLevel * tanh(1.3732654 * y / clipLevel): tanh(1.3732654 * 0.8) =
    // 0.8, so the curve meets the straight line at 0.8 x clipLevel.
    const double e = std::exp(2.7465308 * double(y) / double(FClipLevel));
    return static_cast<float>(-double(FClipLevel) * (2.0 / (e + 1.0) - 1.0));
}

inline float tLimiter::Process(float x) noexcept
{
    StepGain(TargetOf(std::fabs(x)));
    return Clip(x * AppliedGain());
}

} // namespace quillorn
