#pragma once
// tFilterLanes: two biquad sections side by side in the two double lanes of
// an SSE2 register, lane 0 in the low half. Each lane does exactly the
// arithmetic of tFilter::Process for the low-pass, high-pass and notch kinds
// (b0 x + b1 x1 + b0 x2 - a1 y1 - a2 y2 - offset in double, in that order,
// rounded to float), so a chain of sections run in lanes gives the bits of
// the same sections run one sample at a time. Coefficients and history are
// held as doubles, every one a value a float holds exactly.
//
// Cascade runs two sections in series as a wavefront: the second lane two
// samples behind the first, so that the hand-over stays off the recursion's
// critical path. It can also hand each output of the first section to a
// caller's step as it is formed, so that a recursion of the caller's on that
// signal runs in the same loop and overlaps the sections' recursions.
//
// Threads: [audio] (a value type; nothing allocates).

#include "dsp/tFilter.h"

#include <cstdint>
#include <type_traits>

#include <emmintrin.h>

namespace quillorn
{

struct tFilterLanes
{
    __m128d B0, B1, A1, A2, X1, X2, Y1, Y2;

    // [any] Whether f is of a kind the lanes run.
    static bool Runs(const tFilter& f) noexcept
    {
        return f.Kind() == ftLowPass || f.Kind() == ftHighPass || f.Kind() == ftNotch;
    }

    // [audio] first through x in place, its outputs also into between, then
    // second through those in place of x: x[i] = second(between[i] =
    // first(x[i])) for i = 0..n-1, each section in order. Sections of other
    // kinds run one sample at a time.
    static void Cascade(tFilter& first, tFilter& second, float* x, float* between,
                        int32_t n) noexcept;
    // [audio] The same, and stepped[i] = step(between[i]) for i = 0..n-1 in
    // order in the same loop. step is a value with float operator()(float);
    // it runs on a copy in locals (so in registers), assigned back at the
    // end.
    template <class TStep>
    static void Cascade(tFilter& first, tFilter& second, float* x, float* between, float* stepped,
                        int32_t n, TStep& step) noexcept;
    // The step of the plain Cascade.
    struct tNoStep
    {
        float operator()(float h) const noexcept { return h; }
    };

    void Load(const tFilter& lo, const tFilter& hi) noexcept
    {
        auto pair = [](float l, float h) { return _mm_set_pd(double(h), double(l)); };
        B0 = pair(lo.B0(), hi.B0());
        B1 = pair(lo.B1(), hi.B1());
        A1 = pair(lo.A1(), hi.A1());
        A2 = pair(lo.A2(), hi.A2());
        X1 = pair(lo.X1(), hi.X1());
        X2 = pair(lo.X2(), hi.X2());
        Y1 = pair(lo.Y1(), hi.Y1());
        Y2 = pair(lo.Y2(), hi.Y2());
    }
    // A lane's history back into its section (the high lane when hi).
    void Store(tFilter& f, bool hi) const noexcept
    {
        auto lane = [hi](__m128d v)
        { return static_cast<float>(_mm_cvtsd_f64(hi ? _mm_unpackhi_pd(v, v) : v)); };
        f.SetHistory(lane(X1), lane(X2), lane(Y1), lane(Y2));
    }
    // A new design (b0, b1, a1, a2 in the low halves) for the low or the
    // high lane.
    void SetLow(const __m128d (&d)[4]) noexcept
    {
        B0 = _mm_move_sd(B0, d[0]);
        B1 = _mm_move_sd(B1, d[1]);
        A1 = _mm_move_sd(A1, d[2]);
        A2 = _mm_move_sd(A2, d[3]);
    }
    void SetHigh(const __m128d (&d)[4]) noexcept
    {
        B0 = _mm_unpacklo_pd(B0, d[0]);
        B1 = _mm_unpacklo_pd(B1, d[1]);
        A1 = _mm_unpacklo_pd(A1, d[2]);
        A2 = _mm_unpacklo_pd(A2, d[3]);
    }
    // Both lanes' outputs for the inputs in.
    __m128d Output(__m128d in) const noexcept
    {
        const __m128d offset = _mm_set1_pd(tFilter::OutputOffset);
        __m128d y = _mm_add_pd(_mm_mul_pd(B0, in), _mm_mul_pd(B1, X1));
        y = _mm_add_pd(y, _mm_mul_pd(B0, X2));
        y = _mm_sub_pd(y, _mm_mul_pd(A1, Y1));
        y = _mm_sub_pd(y, _mm_mul_pd(A2, Y2));
        y = _mm_sub_pd(y, offset);
        return _mm_cvtps_pd(_mm_cvtpd_ps(y));
    }
    // One step of both lanes: their outputs for the inputs in, the history
    // advanced.
    __m128d Step(__m128d in) noexcept
    {
        const __m128d out = Output(in);
        Advance(in, out);
        return out;
    }
    // The history after a step with inputs in and outputs out.
    void Advance(__m128d in, __m128d out) noexcept
    {
        X2 = X1;
        X1 = in;
        Y2 = Y1;
        Y1 = out;
    }
    // The same where mask is set; elsewhere the history stays.
    void Advance(__m128d in, __m128d out, __m128d mask) noexcept
    {
        auto pick = [mask](__m128d n, __m128d o)
        { return _mm_or_pd(_mm_and_pd(mask, n), _mm_andnot_pd(mask, o)); };
        X2 = pick(X1, X2);
        X1 = pick(in, X1);
        Y2 = pick(Y1, Y2);
        Y1 = pick(out, Y1);
    }
};

// Cascade in pieces, for a caller that runs its steps inside a loop of its
// own (so that both loops' recursions overlap): Begin, then Step while
// Steady, then Finish, in that order, give the bits, the states and the
// step's results Cascade gives (which runs this way itself). The input x and
// the second section's output y may be one array. A copy of a run carries it
// on (a caller's loop works on a copy in its locals and assigns it back).
template <class TStep> class tCascadeRun
{
public:
    static constexpr bool Stepping = !std::is_same_v<TStep, tFilterLanes::tNoStep>;

    tCascadeRun(tFilter& first, tFilter& second, const float* x, float* y, float* between,
                float* stepped, int32_t n, const TStep& step) noexcept
        : FFirst(&first), FSecond(&second), FX(x), FY(y), FBetween(between), FStepped(stepped),
          FN(n), FStepState(step), FLanes(tFilterLanes::Runs(first) && tFilterLanes::Runs(second))
    {
    }

    // The steps before the steady ones: the first two, where the second
    // lane has no sample yet (or, for sections of other kinds, every sample
    // one at a time).
    void Begin() noexcept
    {
        if (!FLanes)
        {
            for (int32_t i = 0; i < FN; ++i)
            {
                const float h = FFirst->Process(FX[i]);
                FBetween[i] = h;
                if constexpr (Stepping)
                    FStepped[i] = FStepState(h);
                FY[i] = FSecond->Process(h);
            }
            FT = FN + 2;
            return;
        }
        F.Load(*FFirst, *FSecond);
        FOut1 = F.Y1;
        FOut2 = F.Y2;
        for (; FT < 2 && FT < FN + 2; ++FT)
            MaskedStep(FT);
    }
    // Whether the sections run in the lanes (else Begin runs every sample).
    bool Lanes() const noexcept { return FLanes; }
    // Whether a steady step (both lanes with a sample) is due.
    bool Steady() const noexcept { return FT < FN; }
    // One steady step: the first lane takes sample t, the second sample
    // t - 2, the first lane's output two steps before (its oldest output in
    // the history), which the caller's step takes too, so that nothing waits
    // for this step's output.
    [[gnu::always_inline]] void Step() noexcept
    {
        const int32_t t = FT;
        if constexpr (Stepping)
            FStepped[t - 2] = FStepState(static_cast<float>(_mm_cvtsd_f64(F.Y2)));
        const __m128d in = _mm_unpacklo_pd(_mm_set_sd(double(FX[t])), F.Y2);
        const __m128d out = F.Output(in);
        F.Advance(in, out);
        FBetween[t] = static_cast<float>(_mm_cvtsd_f64(out));
        FY[t - 2] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(out, out)));
        FT = t + 1;
        FStepped0 = t - 1;
    }
    // The steps still due, the last two without a sample for the first lane;
    // the sections' history back, and the step's remaining samples.
    void Finish(TStep& step) noexcept
    {
        if (FLanes)
        {
            while (Steady())
                Step();
            if (FStepped0 > 0)
            {
                FOut1 = F.Y1;
                FOut2 = F.Y2;
            }
            for (; FT < FN + 2; ++FT)
                MaskedStep(FT);
            F.Store(*FFirst, false);
            F.Store(*FSecond, true);
            if constexpr (Stepping)
                for (int32_t i = FStepped0; i < FN; ++i)
                    FStepped[i] = FStepState(FBetween[i]);
        }
        step = FStepState;
    }

private:
    // A step where a lane has no sample: that lane's history stays.
    void MaskedStep(int32_t t) noexcept
    {
        const bool firstActive = t < FN;
        const bool secondActive = t >= 2 && t - 2 < FN;
        const __m128d mask = _mm_castsi128_pd(
            _mm_set_epi64x(secondActive ? int64_t{-1} : 0, firstActive ? int64_t{-1} : 0));
        const __m128d in = _mm_unpacklo_pd(_mm_set_sd(firstActive ? double(FX[t]) : 0.0), FOut2);
        const __m128d out = F.Output(in);
        F.Advance(in, out, mask);
        if (firstActive)
            FBetween[t] = static_cast<float>(_mm_cvtsd_f64(out));
        if (secondActive)
            FY[t - 2] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(out, out)));
        FOut2 = FOut1;
        FOut1 = out;
    }

    tFilter* FFirst;
    tFilter* FSecond;
    const float* FX;
    float* FY;
    float* FBetween;
    float* FStepped;
    int32_t FN;
    TStep FStepState;
    bool FLanes;
    tFilterLanes F{};
    // Outputs of the two steps before, for the masked steps.
    __m128d FOut1{};
    __m128d FOut2{};
    // The next step; samples before FStepped0 have been through the step.
    int32_t FT = 0;
    int32_t FStepped0 = 0;
};

template <class TStep>
void tFilterLanes::Cascade(tFilter& first, tFilter& second, float* x, float* between,
                           float* stepped, int32_t n, TStep& step) noexcept
{
    if (n <= 0)
        return;
    // The run is a local, so its state can live in registers.
    tCascadeRun<TStep> run(first, second, x, x, between, stepped, n, step);
    run.Begin();
    while (run.Steady())
        run.Step();
    run.Finish(step);
}

} // namespace quillorn
