#pragma once
// tOutputChain: the synthesiser's output stage, in place: the swept resonant
// low-pass (one to three biquad sections of one design), the output
// high-pass at 50 Hz, the output gain and the output limiter, each sample
// through the whole chain in that order.
//
// The sections' cut-off is redesigned at every tenth sample of the block from
// the cut-off setting (100 Hz x 10^(2.1 x setting)), raised along the pitch
// above 80 Hz by the pitch-track amount (in octaves per octave) and by
// 8000 Hz x the filter envelope x the follow amount, and held below the
// ceiling: 0.4 x the rate as long as that lies below the Nyquist frequency of
// the sections' fixed design rate, else 0.4 x the design rate. The pitch and
// the envelope come from the control points: the period interpolated between
// them (always, whatever the tuning) and their smoothed filter levels.
//
// Process runs the sections and the high-pass as a wavefront in pairs of
// double lanes (tone 1 and 2 in one register, tone 3 and the high-pass in
// another), each section two samples behind the one before it, every lane
// doing exactly the arithmetic of tFilter::Process in the same order, so the
// output is the same to the bit as ProcessScalar's, which runs each sample
// through each stage's own Process. In 64-bit builds the steps run in AVX
// encoding (the same operations) when the frequency kernel in use is AVX.
//
// A value type like tFilter: its state is the sections', the high-pass's
// and the limiter's, and the pitch frequency last taken from a positive
// period (0 at the start of every block); SetUp takes a block's settings,
// Process runs the chain over the samples of one segment between two control
// points, in order.
//
// Threads: SetSampleRate on the thread that owns the chain while it is not
// processing; the rest [audio]. Nothing allocates after construction.

#include "dsp/tFilter.h"
#include "dsp/tFilterLanes.h"
#include "dsp/tLimiter.h"
#include "engine/tBlockSnapshot.h"
#include "engine/tControlPoint.h"

#include <array>
#include <cstdint>

namespace quillorn
{

class tSegmentPeriod;

class tOutputChain
{
public:
    explicit tOutputChain(int32_t sampleRate) noexcept;

    // The rate in Hz: the resting designs of the sections (low-pass at
    // 500 Hz) and of the high-pass, and the limiter's rate; the histories
    // stay.
    void SetSampleRate(int32_t sampleRate) noexcept;

    // [audio] Takes a block's settings (cut-off, resonance Q and gain, pitch
    // track, filter follow, poles, output gain) and its rate in Hz, and
    // starts the block: no pitch frequency is known yet.
    void SetUp(int32_t sampleRate, const tBlockSnapshot& snap) noexcept;

    // [audio] Runs the chain in place over x[begin..end-1], samples of the
    // segment from control point a to control point b (positions are sample
    // indexes of the block, as begin and end).
    void Process(float* x, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                 int32_t end) noexcept;
    // [audio] The same from x[begin..end-1] into y[0..end-begin-1], with a
    // side job: while the chain's steps run with every stage in the
    // wavefront, each of them also takes one step of side (side.Step()
    // while side.Steady()), so that the side's recursion overlaps the
    // chain's. Side is tNoSide or a tCascadeRun.
    template <class Side>
    void Process(const float* x, float* y, const tControlPoint& a, const tControlPoint& b,
                 int32_t begin, int32_t end, Side& side) noexcept;
    // [audio] Process in place, one sample at a time through the whole
    // chain: the reference Process is held to, and its path for sections of
    // a kind the lanes do not run.
    void ProcessScalar(float* x, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                       int32_t end) noexcept;

    // The side job that does nothing.
    struct tNoSide
    {
        bool Steady() const noexcept { return false; }
        void Step() noexcept {}
    };

    // [audio] Filter and limiter state that is NaN or infinite is reset;
    // finite state stays.
    void ResetIfNotFinite() noexcept;

    // [any] Swept section 0..2, the high-pass and the limiter.
    const tFilter& Section(int32_t i) const noexcept { return FSections[static_cast<size_t>(i)]; }
    const tFilter& HighPass() const noexcept { return FHighPass; }
    const tLimiter& Limiter() const noexcept { return FLimiter; }
    // [any] The highest cut-off the sections are designed for at the block's
    // rate.
    float MaxCutoff() const noexcept { return FMaxCutoff; }

private:
    // The sections' cut-off for a pitch frequency and a filter envelope.
    float DesignCutoff(float frequency, float envelope) noexcept;
    // The sections' cut-off at sample s of the segment from a to b; frequency
    // holds the pitch frequency, updated from the period when there is one.
    float CutoffAt(int32_t s, const tControlPoint& a, const tControlPoint& b,
                   const tSegmentPeriod& period, float& frequency) noexcept;
    // ProcessScalar from x into y (as Process with a side).
    void ProcessScalarInto(const float* x, float* y, const tControlPoint& a, const tControlPoint& b,
                           int32_t begin, int32_t end) noexcept;
    // Process with Lanes lanes: tone 1, the further sections, the high-pass.
    template <int32_t Lanes, class Side>
    void ProcessLanes(const float* x, float* y, const tControlPoint& a, const tControlPoint& b,
                      int32_t begin, int32_t end, Side& side) noexcept;
    // The state of ProcessLanes, and its steps with every lane in the
    // wavefront, in SSE2 and (64-bit builds) in AVX encoding.
    struct TLaneRun;
    void MakeDesign(TLaneRun& run, int32_t s) noexcept;
    template <int32_t Lanes, class Side> void SteadyLanes(TLaneRun& run, Side& side) noexcept;
    template <int32_t Lanes, class Side> void SteadyLanesSse2(TLaneRun& run, Side& side) noexcept;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    template <int32_t Lanes, class Side>
    __attribute__((target("avx"))) void SteadyLanesAvx(TLaneRun& run, Side& side) noexcept;
#endif

    std::array<tFilter, 3> FSections;
    tFilter FHighPass;
    tLimiter FLimiter;

    // The block's settings.
    int32_t FSampleRate = 0;
    float FMaxCutoff = 0.0f;
    float FBaseCutoff = 0.0f;
    float FPitchTrack = 0.0f;
    float FFilterFollow = 0.0f;
    float FQ = 0.0f;
    float FGainDb = 0.0f;
    // tFilter::GainFactor of the sections' design.
    double FDesignGain = 1.0;
    float FGain = 0.0f;
    int32_t FPoles = 0;
    // The pitch frequency of the last positive period in this block.
    float FFrequency = 0.0f;
    // log2 of the base cut-off, and the tracked cut-off for the last pitch
    // frequency it was worked out for (0: none in this block).
    float FLog2BaseCutoff = 0.0f;
    float FTrackedFrequency = 0.0f;
    float FTrackedCutoff = 0.0f;
};

} // namespace quillorn
