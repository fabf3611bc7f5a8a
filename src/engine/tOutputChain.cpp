#include "engine/tOutputChain.h"

#include "dsp/FrequencyKernels.h"
#include "dsp/tFilterLanes.h"
#include "engine/tSegmentPeriod.h"

#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace quillorn
{

tOutputChain::tOutputChain(int32_t sampleRate) noexcept
    : FLimiter(sampleRate, 0.7f, 0.025f, 40.0f, 1.0f, true)
{
}

void tOutputChain::SetSampleRate(int32_t sampleRate) noexcept
{
    for (tFilter& f : FSections)
        f.SetParams(sampleRate, ftLowPass, 500.0f, 1.0f, 0.0f);
    FHighPass.SetParams(sampleRate, ftHighPass, 50.0f, 1.0f, 0.0f);
    FLimiter.SetSampleRate(sampleRate);
}

void tOutputChain::SetUp(int32_t sampleRate, const tBlockSnapshot& snap) noexcept
{
    FSampleRate = sampleRate;
    // The ceiling is 0.4 fs as long as that lies below the Nyquist frequency
    // of the sections' fixed design rate, that is up to 55125 Hz. Above it a
    // design would pass its Nyquist frequency and turn unstable, so there the
    // ceiling is 0.4 x the design rate, which sounds at 0.4 fs.
    const double ceiling = 0.4 * static_cast<double>(sampleRate);
    FMaxCutoff = static_cast<float>(
        ceiling < 0.5 * tFilter::DesignRate ? ceiling : 0.4 * tFilter::DesignRate);
    FBaseCutoff = static_cast<float>(std::pow(10.0, 2.0 + 2.1 * static_cast<double>(snap.Cutoff)));
    FPitchTrack = snap.PitchTrack;
    FFilterFollow = snap.FilterFollow;
    FQ = snap.FilterQ;
    FGainDb = snap.FilterGainDb;
    FGain = snap.OutputGain;
    FPoles = snap.Poles;
    FFrequency = 0.0f;
    FLog2BaseCutoff = std::log2(FBaseCutoff);
    FDesignGain = tFilter::GainFactor(ftLowPass, FGainDb);
    FTrackedFrequency = 0.0f;
}

inline float tOutputChain::DesignCutoff(float frequency, float envelope) noexcept
{
    const float log2Of80 = std::log2(80.0f);
    float cutoff = FBaseCutoff;
    if (FPitchTrack > 1e-20f && frequency > 80.0f)
    {
        // The same arguments give the same result: work it out once per
        // pitch frequency (which changes only with the period).
        if (frequency != FTrackedFrequency)
        {
            FTrackedFrequency = frequency;
            FTrackedCutoff =
                std::exp2(FLog2BaseCutoff + FPitchTrack * (std::log2(frequency) - log2Of80));
        }
        cutoff = FTrackedCutoff;
    }
    cutoff = cutoff + 8000.0f * envelope * FFilterFollow;
    if (cutoff > FMaxCutoff)
        cutoff = FMaxCutoff;
    return cutoff;
}

inline float tOutputChain::CutoffAt(int32_t s, const tControlPoint& a, const tControlPoint& b,
                                    const tSegmentPeriod& period, float& frequency) noexcept
{
    const float t = SegmentFraction(s, a.Position, b.Position);
    const int32_t P = period.At(s);
    if (P > 0)
        frequency = static_cast<float>(FSampleRate) / static_cast<float>(P);
    const float env = a.FilterLevel + t * (b.FilterLevel - a.FilterLevel);
    return DesignCutoff(frequency, env);
}

void tOutputChain::ProcessScalar(float* x, const tControlPoint& a, const tControlPoint& b,
                                 int32_t begin, int32_t end) noexcept
{
    ProcessScalarInto(x, x + begin, a, b, begin, end);
}

void tOutputChain::ProcessScalarInto(const float* x, float* y, const tControlPoint& a,
                                     const tControlPoint& b, int32_t begin, int32_t end) noexcept
{
    const int32_t rate = FSampleRate;
    // The chain's state in locals for the run (so in registers); each sample
    // runs through the whole chain, so the stages' recurrences overlap.
    tFilter tone1(FSections[0]);
    tFilter tone2(FSections[1]);
    tFilter tone3(FSections[2]);
    tFilter highPass(FHighPass);
    tLimiter limiter(FLimiter);
    const float gain = FGain;
    const int32_t poles = FPoles;
    float freq = FFrequency;
    // The sections always interpolate the period, whatever the tuning.
    const tSegmentPeriod period(a, b, true);
    for (int32_t s = begin; s < end; ++s)
    {
        if (s % 10 == 0)
        {
            // The three sections always get the same design: make it once.
            tone1.SetParams(rate, ftLowPass, CutoffAt(s, a, b, period, freq), FQ, FGainDb,
                            FDesignGain);
            tone2.CopyDesign(tone1);
            tone3.CopyDesign(tone1);
        }
        float v = tone1.Process(x[s]);
        if (poles >= 2)
            v = tone2.Process(v);
        if (poles >= 3)
            v = tone3.Process(v);
        v = highPass.Process(v);
        y[s - begin] = limiter.Process(gain * v);
    }
    FSections[0] = tone1;
    FSections[1] = tone2;
    FSections[2] = tone3;
    FHighPass = highPass;
    FLimiter = limiter;
    FFrequency = freq;
}

void tOutputChain::Process(float* x, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                           int32_t end) noexcept
{
    tNoSide none;
    Process(x, x + begin, a, b, begin, end, none);
}

template <class Side>
void tOutputChain::Process(const float* x, float* y, const tControlPoint& a, const tControlPoint& b,
                           int32_t begin, int32_t end, Side& side) noexcept
{
    const int32_t poles = FPoles;
    const bool lanes = tFilterLanes::Runs(FSections[0]) && tFilterLanes::Runs(FHighPass) &&
                       (poles < 2 || tFilterLanes::Runs(FSections[1])) &&
                       (poles < 3 || tFilterLanes::Runs(FSections[2]));
    if (!lanes)
        ProcessScalarInto(x, y, a, b, begin, end);
    else if (poles >= 3)
        ProcessLanes<4>(x, y, a, b, begin, end, side);
    else if (poles == 2)
        ProcessLanes<3>(x, y, a, b, begin, end, side);
    else
        ProcessLanes<2>(x, y, a, b, begin, end, side);
}

// The side jobs the chain runs.
template void tOutputChain::Process(const float*, float*, const tControlPoint&,
                                    const tControlPoint&, int32_t, int32_t,
                                    tOutputChain::tNoSide&) noexcept;
template void tOutputChain::Process(const float*, float*, const tControlPoint&,
                                    const tControlPoint&, int32_t, int32_t,
                                    tCascadeRun<tFilterLanes::tNoStep>&) noexcept;

struct tOutputChain::TLaneRun
{
    const float* X;
    // The output of sample s goes to Y[s - Begin].
    float* Y;
    int32_t Begin;
    const tControlPoint& From;
    const tControlPoint& To;
    const tSegmentPeriod& Period;
    float Frequency;
    // Designs are made on this copy of tone 1 and handed to the lanes.
    tFilter Designer;
    bool Designed = false;
    __m128d Design[4] = {};
    tLimiter Limiter;
    // Lanes 0 and 1 in A, 2 and 3 in B.
    tFilterLanes A{};
    tFilterLanes B{};
    // The next step and its phase t mod 10, and the step to stop at.
    int32_t T;
    int32_t Phase;
    int32_t End;
};

inline void tOutputChain::MakeDesign(TLaneRun& r, int32_t s) noexcept
{
    r.Designer.SetParams(FSampleRate, ftLowPass, CutoffAt(s, r.From, r.To, r.Period, r.Frequency),
                         FQ, FGainDb, FDesignGain);
    r.Design[0] = _mm_set_sd(double(r.Designer.B0()));
    r.Design[1] = _mm_set_sd(double(r.Designer.B1()));
    r.Design[2] = _mm_set_sd(double(r.Designer.A1()));
    r.Design[3] = _mm_set_sd(double(r.Designer.A2()));
    r.Designed = true;
}

namespace
{

// One register's coefficients, read by the steps as memory operands: the
// history needs the registers.
struct alignas(16) TLaneDesign
{
    __m128d B0, B1, A1, A2;
};

// Both lanes' outputs as tFilterLanes::Output forms them, also as singles.
[[gnu::always_inline]] inline __m128d LaneOutput(const TLaneDesign& c, __m128d in, __m128d x1,
                                                 __m128d x2, __m128d y1, __m128d y2,
                                                 __m128& single) noexcept
{
    __m128d y = _mm_add_pd(_mm_mul_pd(c.B0, in), _mm_mul_pd(c.B1, x1));
    y = _mm_add_pd(y, _mm_mul_pd(c.B0, x2));
    y = _mm_sub_pd(y, _mm_mul_pd(c.A1, y1));
    y = _mm_sub_pd(y, _mm_mul_pd(c.A2, y2));
    y = _mm_sub_pd(y, _mm_set1_pd(tFilter::OutputOffset));
    single = _mm_cvtpd_ps(y);
    return _mm_cvtps_pd(single);
}

} // namespace

// The steps with every lane in the wavefront: the history itself holds the
// outputs of the two steps before. The history stays in registers and the
// coefficients in memory; the limiter takes a short path while it rests.
// A whole ten-sample group runs straight through, the design handed over at
// its fixed steps (0, 2 and 4); a partial group at either end runs from one
// hand-over to the next, two steps at a time.
template <int32_t Lanes, class Side>
[[gnu::always_inline]] inline void tOutputChain::SteadyLanes(TLaneRun& r, Side& side) noexcept
{
    constexpr int32_t Delay = 2;
    constexpr int32_t Fill = Delay * (Lanes - 1);
    TLaneDesign ca{r.A.B0, r.A.B1, r.A.A1, r.A.A2};
    TLaneDesign cb{r.B.B0, r.B.B1, r.B.A1, r.B.A2};
    __m128d x1a = r.A.X1, x2a = r.A.X2, y1a = r.A.Y1, y2a = r.A.Y2;
    __m128d x1b = r.B.X1, x2b = r.B.X2, y1b = r.B.Y1, y2b = r.B.Y2;
    const float* const x = r.X;
    float* const y = r.Y - (r.Begin + Fill) + r.T;
    const int32_t t0 = r.T;
    // The side job in locals of this loop, so in registers.
    Side job = side;
    const float gain = FGain;
    tLimiter& limiter = r.Limiter;
    const float knee = limiter.ClipKnee();
    // Magnitudes up to bound take the short path (none while the limiter
    // does not rest).
    float bound = limiter.Resting() ? limiter.Threshold() : -1.0f;
    float resting = limiter.RestingGain();

    auto step = [&](int32_t s) __attribute__((always_inline))
    {
        if (job.Steady())
            job.Step();
        const __m128d inA = _mm_cvtss_sd(_mm_unpacklo_pd(y2a, y2a), _mm_load_ss(x + s));
        __m128 singleA;
        const __m128d outA = LaneOutput(ca, inA, x1a, x2a, y1a, y2a, singleA);
        float last;
        if constexpr (Lanes >= 3)
        {
            const __m128d inB = _mm_shuffle_pd(y2a, y2b, 1);
            __m128 singleB;
            const __m128d outB = LaneOutput(cb, inB, x1b, x2b, y1b, y2b, singleB);
            x2b = x1b;
            x1b = inB;
            y2b = y1b;
            y1b = outB;
            if constexpr (Lanes == 3)
                last = _mm_cvtss_f32(singleB);
            else
                last = _mm_cvtss_f32(_mm_shuffle_ps(singleB, singleB, 1));
        }
        else
            last = _mm_cvtss_f32(_mm_shuffle_ps(singleA, singleA, 1));
        x2a = x1a;
        x1a = inA;
        y2a = y1a;
        y1a = outA;
        float v = gain * last;
        if (std::fabs(v) <= bound)
        {
            v *= resting;
            if (!(std::fabs(v) <= knee))
                v = limiter.Clip(v);
        }
        else
        {
            v = limiter.Process(v);
            bound = limiter.Resting() ? limiter.Threshold() : -1.0f;
            resting = limiter.RestingGain();
        }
        y[s - t0] = v;
    };

    auto setLowA = [&]() __attribute__((always_inline))
    {
        ca.B0 = _mm_move_sd(ca.B0, r.Design[0]);
        ca.B1 = _mm_move_sd(ca.B1, r.Design[1]);
        ca.A1 = _mm_move_sd(ca.A1, r.Design[2]);
        ca.A2 = _mm_move_sd(ca.A2, r.Design[3]);
    };
    auto setHighA = [&]() __attribute__((always_inline))
    {
        ca.B0 = _mm_unpacklo_pd(ca.B0, r.Design[0]);
        ca.B1 = _mm_unpacklo_pd(ca.B1, r.Design[1]);
        ca.A1 = _mm_unpacklo_pd(ca.A1, r.Design[2]);
        ca.A2 = _mm_unpacklo_pd(ca.A2, r.Design[3]);
    };
    auto setLowB = [&]() __attribute__((always_inline))
    {
        cb.B0 = _mm_move_sd(cb.B0, r.Design[0]);
        cb.B1 = _mm_move_sd(cb.B1, r.Design[1]);
        cb.A1 = _mm_move_sd(cb.A1, r.Design[2]);
        cb.A2 = _mm_move_sd(cb.A2, r.Design[3]);
    };

    int32_t s = r.T;
    int32_t ph = r.Phase;
    const int32_t end = r.End;
    while (s < end)
    {
        // A whole group, with the hand-overs at their fixed steps.
        if (ph == 0 && end - s >= 10)
        {
            MakeDesign(r, s);
            setLowA();
            step(s);
            step(s + 1);
            if constexpr (Lanes >= 3)
                setHighA();
            step(s + 2);
            step(s + 3);
            if constexpr (Lanes == 4)
                setLowB();
            for (int32_t k = 4; k < 10; ++k)
                step(s + k);
            s += 10;
            continue;
        }
        // The hand-over due at this phase, and the steps to the next one.
        int32_t n = 10 - ph;
        if (ph == 0)
        {
            MakeDesign(r, s);
            setLowA();
        }
        if constexpr (Lanes >= 3)
        {
            if (ph == Delay)
                setHighA();
            if (ph < Delay)
                n = Delay - ph;
        }
        if constexpr (Lanes == 4)
        {
            if (ph == 2 * Delay)
                setLowB();
            if (ph >= Delay && ph < 2 * Delay)
                n = 2 * Delay - ph;
        }
        if (n > end - s)
            n = end - s;
        ph += n;
        if (ph == 10)
            ph = 0;
        const int32_t stop = s + n;
        for (; stop - s >= 2; s += 2)
        {
            step(s);
            step(s + 1);
        }
        if (s < stop)
            step(s++);
    }

    r.A.B0 = ca.B0;
    r.A.B1 = ca.B1;
    r.A.A1 = ca.A1;
    r.A.A2 = ca.A2;
    r.B.B0 = cb.B0;
    r.B.B1 = cb.B1;
    r.B.A1 = cb.A1;
    r.B.A2 = cb.A2;
    r.A.X1 = x1a;
    r.A.X2 = x2a;
    r.A.Y1 = y1a;
    r.A.Y2 = y2a;
    r.B.X1 = x1b;
    r.B.X2 = x2b;
    r.B.Y1 = y1b;
    r.B.Y2 = y2b;
    r.T = s;
    r.Phase = ph;
    side = job;
}

template <int32_t Lanes, class Side>
void tOutputChain::SteadyLanesSse2(TLaneRun& r, Side& side) noexcept
{
    SteadyLanes<Lanes>(r, side);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <int32_t Lanes, class Side>
__attribute__((target("avx"))) void tOutputChain::SteadyLanesAvx(TLaneRun& r, Side& side) noexcept
{
    SteadyLanes<Lanes>(r, side);
}
#endif

// Lane i runs at step t on sample t - 2i: tone 1 (lane 0) on x[t], each
// further lane on the output its predecessor made two steps before, the last
// lane (the high-pass) handing its sample on to the gain and the limiter. Two
// steps rather than one keep the hand-over off the recursion's critical path.
// A design made at sample s reaches lane i at step s + 2i, when the lane
// comes to that sample. Steps where some lanes have no sample (the first and
// the last 2 (Lanes - 1)) keep those lanes' history with a mask.
template <int32_t Lanes, class Side>
void tOutputChain::ProcessLanes(const float* x, float* y, const tControlPoint& a,
                                const tControlPoint& b, int32_t begin, int32_t end,
                                Side& side) noexcept
{
    static_assert(Lanes >= 2 && Lanes <= 4);
    constexpr int32_t Delay = 2;
    constexpr int32_t Fill = Delay * (Lanes - 1);
    if (end <= begin)
        return;
    const float gain = FGain;
    const tSegmentPeriod period(a, b, true);
    TLaneRun r{x,     y,  begin,    a,  b,  period, FFrequency, FSections[0],
               false, {}, FLimiter, {}, {}, begin,  begin % 10, end};

    // An unused fourth lane has no coefficients and stays at rest.
    const tFilter idle;
    if constexpr (Lanes == 2)
        r.A.Load(FSections[0], FHighPass);
    else if constexpr (Lanes == 3)
    {
        r.A.Load(FSections[0], FSections[1]);
        r.B.Load(FHighPass, idle);
    }
    else
    {
        r.A.Load(FSections[0], FSections[1]);
        r.B.Load(FSections[2], FHighPass);
    }

    // The designs due at step t, whose phase t mod 10 is phase.
    auto handOver = [&](int32_t t, int32_t phase)
    {
        if (phase == 0 && t < end)
        {
            MakeDesign(r, t);
            r.A.SetLow(r.Design);
        }
        if constexpr (Lanes >= 3)
        {
            if (phase == Delay && t - Delay >= begin && t - Delay < end)
                r.A.SetHigh(r.Design);
        }
        if constexpr (Lanes == 4)
        {
            if (phase == 2 * Delay && t - 2 * Delay >= begin && t - 2 * Delay < end)
                r.B.SetLow(r.Design);
        }
    };
    // The last lane's sample: gain and limiter.
    auto finish = [&](__m128d outA, __m128d outB, int32_t s)
    {
        __m128d last;
        if constexpr (Lanes == 2)
            last = _mm_unpackhi_pd(outA, outA);
        else if constexpr (Lanes == 3)
            last = outB;
        else
            last = _mm_unpackhi_pd(outB, outB);
        y[s - begin] = r.Limiter.Process(gain * static_cast<float>(_mm_cvtsd_f64(last)));
    };

    const int32_t stop = end + Fill;
    int32_t& t = r.T;

    // Outputs of the two steps before, for the steps under a mask.
    __m128d prevA = r.A.Y1, prevA2 = r.A.Y2, prevB = r.B.Y1, prevB2 = r.B.Y2;
    auto maskedStep = [&]()
    {
        tFilterLanes& A = r.A;
        tFilterLanes& B = r.B;
        handOver(t, r.Phase);
        auto active = [&](int32_t lane)
        {
            const int32_t s = t - Delay * lane;
            return s >= begin && s < end ? int64_t{-1} : int64_t{0};
        };
        const __m128d maskA = _mm_castsi128_pd(_mm_set_epi64x(active(1), active(0)));
        const double in = t < end ? double(x[t]) : 0.0;
        const __m128d inA = _mm_unpacklo_pd(_mm_set_sd(in), prevA2);
        const __m128d outA = A.Output(inA);
        A.Advance(inA, outA, maskA);
        __m128d outB = _mm_setzero_pd();
        if constexpr (Lanes >= 3)
        {
            const __m128d maskB = _mm_castsi128_pd(_mm_set_epi64x(active(3), active(2)));
            const __m128d inB = _mm_shuffle_pd(prevA2, prevB2, 1);
            outB = B.Output(inB);
            B.Advance(inB, outB, maskB);
        }
        prevA2 = prevA;
        prevA = outA;
        prevB2 = prevB;
        prevB = outB;
        if (t - Fill >= begin)
            finish(outA, outB, t - Fill);
        r.Phase = r.Phase == 9 ? 0 : r.Phase + 1;
        ++t;
    };

    while (t < begin + Fill && t < stop)
        maskedStep();
    if (t < end)
    {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (dsp::FrequencyKernel() == dsp::fkAvx)
            SteadyLanesAvx<Lanes>(r, side);
        else
#endif
            SteadyLanesSse2<Lanes>(r, side);
    }
    if (t > begin + Fill)
    {
        // After a step with every lane in it, the lanes that feed others
        // had samples at the two steps before as well.
        prevA = r.A.Y1;
        prevA2 = r.A.Y2;
        prevB = r.B.Y1;
        prevB2 = r.B.Y2;
    }
    while (t < stop)
        maskedStep();

    if constexpr (Lanes == 2)
    {
        r.A.Store(FSections[0], false);
        r.A.Store(FHighPass, true);
    }
    else if constexpr (Lanes == 3)
    {
        r.A.Store(FSections[0], false);
        r.A.Store(FSections[1], true);
        r.B.Store(FHighPass, false);
    }
    else
    {
        r.A.Store(FSections[0], false);
        r.A.Store(FSections[1], true);
        r.B.Store(FSections[2], false);
        r.B.Store(FHighPass, true);
    }
    // As in the scalar chain: every design goes to all three sections.
    FSections[0].CopyDesign(r.Designer);
    if (r.Designed)
    {
        FSections[1].CopyDesign(r.Designer);
        FSections[2].CopyDesign(r.Designer);
    }
    FLimiter = r.Limiter;
    FFrequency = r.Frequency;
}

void tOutputChain::ResetIfNotFinite() noexcept
{
    for (tFilter& f : FSections)
        f.ResetIfNotFinite();
    FHighPass.ResetIfNotFinite();
    FLimiter.ResetIfNotFinite();
}

} // namespace quillorn
