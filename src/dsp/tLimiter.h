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

#include <xmmintrin.h>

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
    // [audio] Runs body(step) once, where each call step(x) gives the result
    // of Process(inputGain * x) with the same bits and state changes as the
    // block form (and Process(float)) give; the state is held in the step
    // for the duration and stored back at the end. For a caller's loop that
    // limits a signal as it forms it, so that the limiter's recursion
    // overlaps the caller's. step is a tStep of this limiter's kind of
    // release and smoothing.
    template <class Body> void Run(float inputGain, Body&& body) noexcept;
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
        return ClipBeyondKnee(y, FSoftClip, FClipLevel, FClipKnee);
    }
    // [any] A magnitude at and below which Clip leaves every sample as it is
    // (infinity without the clipper).
    float ClipKnee() const noexcept { return FClipKnee; }
    int32_t SampleRate() const noexcept { return FSampleRate; }
    const tFilter& Smoother() const noexcept { return FFilter; }

    // The per-sample recursion of the limiter with its state and settings
    // in one value, for a loop that keeps them in registers. Gain(target)
    // takes the gain's drop or recovery toward target and returns the gain
    // after the smoother; operator()(x) is a whole sample of
    // Process(inputGain * x).
    template <bool Linear, bool Smoothing> class tStep
    {
    public:
        tStep(const tLimiter& limiter, float inputGain) noexcept;
        float Gain(float target) noexcept;
        float operator()(float x) noexcept;
        void StoreTo(tLimiter& limiter) const noexcept;

    private:
        // NextGain for a linear release, with the division of a recovery
        // step by its step count started before the count is known.
        float LinearGain(float target) noexcept;
        // Whether the double sum lies more than 16 of its units from the
        // midpoint between two floats (and in the range of normal floats),
        // so that a sum within a few units of it rounds to the same float.
        static bool FarFromMidpoint(double sum) noexcept;

        float FInputGain;
        float FThreshold;
        float FClipLevel;
        float FClipKnee;
        bool FSoftClip;
        double FRate;
        double FRelease;
        // rate x release time, and whether that product and rate x diff
        // are exact (a float times an integer of at most 29 bits), so that
        // diff x (rate x release) rounds the same real number as
        // (rate x diff) x release does, with one multiplication less on the
        // release's critical path.
        double FStepScale;
        bool FExactScale;
        // A linear recovery toward a steady target counts one step less at
        // every sample: the count expected next (0: none) and its
        // reciprocal.
        double FExpectedSteps = 0.0;
        double FExpectedReciprocal = 0.0;
        // The smoother's coefficients as ProcessSymmetric widens them.
        double FB0, FB1, FA1, FA2;
        float FGain;
        // The smoother's history widened as ProcessSymmetric widens it:
        // exact, and one to one on the values it can hold (results of
        // arithmetic, never a signalling NaN), so comparing the doubles'
        // bits compares the floats'.
        double FX1, FX2, FY1, FY2;
        bool FSettled;
        uint32_t FSettledInput;
    };

private:
    // The smoother's design and the release's step scale for the rate.
    void ConfigureForRate() noexcept;
    // The steps of Process: the gain a sample of this magnitude asks for;
    // the gain's drop or recovery toward it; the gain after the smoother; the
    // soft clipper's curve for a sample above the knee.
    float TargetOf(float magnitude) const noexcept;
    void StepGain(float target) noexcept;
    // The gain after one step of its drop or recovery from gain toward
    // target (rate and release as doubles, stepScale their product,
    // exactScale whether the rate is at most 2^29 Hz).
    static float NextGain(float gain, float target, bool linear, double rate, double release,
                          double stepScale, bool exactScale) noexcept;
    float AppliedGain() noexcept;
    static float ClipCurve(float y, float clipLevel) noexcept;
    // Clip with the clipper's settings given.
    static float ClipWith(float y, bool softClip, float clipLevel) noexcept
    {
        return softClip && std::fabs(y / clipLevel) > 0.8f ? ClipCurve(y, clipLevel) : y;
    }
    // The same: up to the knee the test fails whatever it divides, so only
    // samples beyond it pay for the division.
    static float ClipBeyondKnee(float y, bool softClip, float clipLevel, float knee) noexcept
    {
        return std::fabs(y) > knee ? ClipWith(y, softClip, clipLevel) : y;
    }
    // RoundToInt32(r) as a double, without the trip through an integer
    // register on the release's critical path.
    static double StepsOf(double r) noexcept;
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
    // The release's step count is diff x FStepScale (rate x release time)
    // while FExactScale (a rate of at most 2^29 Hz) holds.
    double FStepScale = 0.0;
    bool FExactScale = true;
};

inline float tLimiter::TargetOf(float magnitude) const noexcept
{
    return magnitude > FThreshold ? FThreshold / magnitude : 1.0f;
}

inline void tLimiter::StepGain(float target) noexcept
{
    FGain = NextGain(FGain, target, FLinearRelease, double(FSampleRate), double(FReleaseTime),
                     FStepScale, FExactScale);
}

inline float tLimiter::NextGain(float gain, float target, bool linear, double rate, double release,
                                double stepScale, bool exactScale) noexcept
{
    // A gain equal to its target (the limiter at rest) neither drops nor
    // recovers, so the tests below need not run.
    if (target == gain)
        return gain;
    if (double(target) + 1e-6 < gain)
        return target;
    if (double(target) - 1e-6 > gain)
    {
        // Steps and increment come from the remaining difference every sample,
        // so the linear ramp runs at an almost constant rate and snaps to the
        // target once the difference rounds to no step at all. The step count
        // is rate x diff x release rounded: with a rate up to 2^29 Hz both
        // orders of the products are one rounding of the same exact number,
        // and diff x (rate x release) keeps one multiplication off the
        // recursion's path.
        const float diff = target - gain;
        const double steps =
            StepsOf(exactScale ? double(diff) * stepScale : rate * double(diff) * release);
        if (steps == 0.0)
            return target;
        if (linear)
            return static_cast<float>(double(gain) + double(diff) / steps);
        const double lnGain = std::log(double(gain));
        return static_cast<float>(std::exp(lnGain + (std::log(double(target)) - lnGain) / steps));
    }
    return gain;
}

inline float tLimiter::AppliedGain() noexcept
{
    // The smoother sees the deviation from unity, so a limiter at rest feeds
    // it zeros.
    if (!FSmoothing)
        return FGain;
    const float in = FGain - 1.0f;
    const uint32_t inBits = std::bit_cast<uint32_t>(in);
    // A settled smoother gives what running it would give, so FSettled may
    // err towards false: the full test runs only when the input repeats
    // (while the gain moves it never does), and a new input clears it.
    const bool repeated = inBits == FSettledInput;
    if (FSettled && repeated)
        return FFilter.Y1() + 1.0f;
    const uint32_t x1 = std::bit_cast<uint32_t>(FFilter.X1());
    const uint32_t x2 = std::bit_cast<uint32_t>(FFilter.X2());
    const uint32_t y1 = std::bit_cast<uint32_t>(FFilter.Y1());
    const uint32_t y2 = std::bit_cast<uint32_t>(FFilter.Y2());
    // The smoother is always designed as a low-pass.
    const float smoothed = FFilter.ProcessSymmetric(in);
    FSettled =
        repeated && inBits == x1 && x1 == x2 && std::bit_cast<uint32_t>(smoothed) == y1 && y1 == y2;
    FSettledInput = inBits;
    return smoothed + 1.0f;
}

inline float tLimiter::ClipCurve(float y, float clipLevel) noexcept
{
    // clipLevel * tanh(1.3732654 * y / clipLevel): tanh(1.3732654 * 0.8) =
    // 0.8, so the curve meets the straight line at 0.8 x clipLevel.
    const double e = std::exp(2.7465308 * double(y) / double(clipLevel));
    return static_cast<float>(-double(clipLevel) * (2.0 / (e + 1.0) - 1.0));
}

inline float tLimiter::Process(float x) noexcept
{
    StepGain(TargetOf(std::fabs(x)));
    return Clip(x * AppliedGain());
}

inline double tLimiter::StepsOf(double r) noexcept
{
    // Inside the 32-bit range (so |r| < 2^51) r + 1.5 x 2^52 lies where
    // doubles are one apart: the sum rounds r to an integer, under
    // round-to-nearest halves to even as RoundToInt32 rounds, and taking the
    // constant off again is exact.
    constexpr double Shift = 0x1.8p52;
    if (r > -2147483648.5 && r < 2147483647.5)
        return (r + Shift) - Shift;
    return double(RoundToInt32(r));
}

template <bool Linear, bool Smoothing>
inline tLimiter::tStep<Linear, Smoothing>::tStep(const tLimiter& limiter, float inputGain) noexcept
    : FInputGain(inputGain), FThreshold(limiter.FThreshold), FClipLevel(limiter.FClipLevel),
      FClipKnee(limiter.FClipKnee), FSoftClip(limiter.FSoftClip),
      FRate(double(limiter.FSampleRate)), FRelease(double(limiter.FReleaseTime)),
      FStepScale(limiter.FStepScale), FExactScale(limiter.FExactScale), FB0(limiter.FFilter.B0()),
      FB1(limiter.FFilter.B1()), FA1(limiter.FFilter.A1()), FA2(limiter.FFilter.A2()),
      FGain(limiter.FGain), FX1(limiter.FFilter.X1()), FX2(limiter.FFilter.X2()),
      FY1(limiter.FFilter.Y1()), FY2(limiter.FFilter.Y2()), FSettled(limiter.FSettled),
      FSettledInput(limiter.FSettledInput)
{
}

template <bool Linear, bool Smoothing>
inline float tLimiter::tStep<Linear, Smoothing>::Gain(float target) noexcept
{
    // StepGain and AppliedGain with the state in this value.
    float gain;
    if constexpr (Linear)
        gain = LinearGain(target);
    else
        gain = NextGain(FGain, target, Linear, FRate, FRelease, FStepScale, FExactScale);
    FGain = gain;
    if (!Smoothing)
        return gain;
    const float in = gain - 1.0f;
    const uint32_t inBits = std::bit_cast<uint32_t>(in);
    // The rest test as AppliedGain runs it.
    const bool repeated = inBits == FSettledInput;
    if (FSettled && repeated)
        return static_cast<float>(FY1) + 1.0f;
    const double wide = in;
    const float smoothed = static_cast<float>(FB0 * wide + FB1 * FX1 + FB0 * FX2 - FA1 * FY1 -
                                              FA2 * FY2 - tFilter::OutputOffset);
    const double out = smoothed;
    if (repeated)
    {
        const uint64_t x1Bits = std::bit_cast<uint64_t>(FX1);
        const uint64_t y1Bits = std::bit_cast<uint64_t>(FY1);
        FSettled = std::bit_cast<uint64_t>(wide) == x1Bits &&
                   x1Bits == std::bit_cast<uint64_t>(FX2) &&
                   std::bit_cast<uint64_t>(out) == y1Bits && y1Bits == std::bit_cast<uint64_t>(FY2);
    }
    else
    {
        FSettled = false;
        FSettledInput = inBits;
    }
    FY2 = FY1;
    FY1 = out;
    FX2 = FX1;
    FX1 = wide;
    return smoothed + 1.0f;
}

template <bool Linear, bool Smoothing>
inline bool tLimiter::tStep<Linear, Smoothing>::FarFromMidpoint(double sum) noexcept
{
    // The 29 bits a float drops, against the pattern of the midpoint; the
    // exponent (and the sign, above it) against the normal floats' range.
    const uint64_t bits = std::bit_cast<uint64_t>(sum);
    const uint64_t dropped = bits & ((uint64_t{1} << 29) - 1);
    const uint64_t exponent = bits >> 52;
    return dropped - (uint64_t{1} << 28) + 16 > 32 && exponent - (1023 - 125) <= 125 + 126;
}

template <bool Linear, bool Smoothing>
inline float tLimiter::tStep<Linear, Smoothing>::LinearGain(float target) noexcept
{
    // NextGain's tests and results. A recovery step adds diff / steps to the
    // gain and rounds the sum to a float; with the count as expected, the
    // sum with diff x (1 / steps) instead (at most a few units of the sum
    // away from the quotient's) rounds to the same float unless it lies by
    // a midpoint, which is checked. So the recursion need not wait for the
    // count and a division: those only confirm the sum, off its path.
    const float gain = FGain;
    if (target == gain)
        return gain;
    if (double(target) + 1e-6 < gain)
        return target;
    if (!(double(target) - 1e-6 > gain))
        return gain;
    const float diff = target - gain;
    const double wide = double(diff);
    const double quick = double(gain) + wide * FExpectedReciprocal;
    const double steps = StepsOf(FExactScale ? wide * FStepScale : FRate * wide * FRelease);
    double sum;
    if (steps == FExpectedSteps && steps >= 1.0 && FarFromMidpoint(quick))
        sum = quick;
    else if (steps == 0.0)
        return target;
    else
        sum = double(gain) + wide / steps;
    FExpectedSteps = steps - 1.0;
    FExpectedReciprocal = 1.0 / (FExpectedSteps >= 1.0 ? FExpectedSteps : 1.0);
    return static_cast<float>(sum);
}

template <bool Linear, bool Smoothing>
inline float tLimiter::tStep<Linear, Smoothing>::operator()(float x) noexcept
{
    // The target with both arms formed, as the block form forms them, so
    // that no branch follows the signal's level.
    const float scaled = FInputGain * x;
    const __m128 magnitude = _mm_set_ss(std::fabs(scaled));
    const __m128 threshold = _mm_set_ss(FThreshold);
    const __m128 above = _mm_cmpgt_ss(magnitude, threshold);
    const __m128 limited = _mm_div_ss(threshold, magnitude);
    const float target = _mm_cvtss_f32(
        _mm_or_ps(_mm_and_ps(above, limited), _mm_andnot_ps(above, _mm_set_ss(1.0f))));
    return ClipBeyondKnee(scaled * Gain(target), FSoftClip, FClipLevel, FClipKnee);
}

template <bool Linear, bool Smoothing>
inline void tLimiter::tStep<Linear, Smoothing>::StoreTo(tLimiter& limiter) const noexcept
{
    limiter.FGain = FGain;
    if (!Smoothing)
        return;
    limiter.FFilter.SetHistory(static_cast<float>(FX1), static_cast<float>(FX2),
                               static_cast<float>(FY1), static_cast<float>(FY2));
    limiter.FSettled = FSettled;
    limiter.FSettledInput = FSettledInput;
}

template <class Body> void tLimiter::Run(float inputGain, Body&& body) noexcept
{
    auto run = [this, &body](auto step)
    {
        body(step);
        step.StoreTo(*this);
    };
    if (FSmoothing)
    {
        if (FLinearRelease)
            run(tStep<true, true>(*this, inputGain));
        else
            run(tStep<false, true>(*this, inputGain));
    }
    else if (FLinearRelease)
        run(tStep<true, false>(*this, inputGain));
    else
        run(tStep<false, false>(*this, inputGain));
}

} // namespace quillorn
