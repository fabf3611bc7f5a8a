#include "engine/tOutputChain.h"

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
        x[s] = limiter.Process(gain * v);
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
    const int32_t poles = FPoles;
    const bool lanes = tFilterLanes::Runs(FSections[0]) && tFilterLanes::Runs(FHighPass) &&
                       (poles < 2 || tFilterLanes::Runs(FSections[1])) &&
                       (poles < 3 || tFilterLanes::Runs(FSections[2]));
    if (!lanes)
        ProcessScalar(x, a, b, begin, end);
    else if (poles >= 3)
        ProcessLanes<4>(x, a, b, begin, end);
    else if (poles == 2)
        ProcessLanes<3>(x, a, b, begin, end);
    else
        ProcessLanes<2>(x, a, b, begin, end);
}

// Lane i runs at step t on sample t - 2i: tone 1 (lane 0) on x[t], each
// further lane on the output its predecessor made two steps before, the last
// lane (the high-pass) handing its sample on to the gain and the limiter. Two
// steps rather than one keep the hand-over off the recursion's critical path.
// A design made at sample s reaches lane i at step s + 2i, when the lane
// comes to that sample. Steps where some lanes have no sample (the first and
// the last 2 (Lanes - 1)) keep those lanes' history with a mask.
template <int32_t Lanes>
void tOutputChain::ProcessLanes(float* x, const tControlPoint& a, const tControlPoint& b,
                                int32_t begin, int32_t end) noexcept
{
    static_assert(Lanes >= 2 && Lanes <= 4);
    constexpr int32_t Delay = 2;
    constexpr int32_t Fill = Delay * (Lanes - 1);
    if (end <= begin)
        return;
    const int32_t rate = FSampleRate;
    const float gain = FGain;
    float freq = FFrequency;
    const tSegmentPeriod period(a, b, true);
    // Designs are made on this copy of tone 1 and handed to the lanes.
    tFilter designer(FSections[0]);
    bool designed = false;
    __m128d design[4] = {};
    tLimiter limiter(FLimiter);

    // Lanes 0 and 1 in A, 2 and 3 in B; an unused fourth lane has no
    // coefficients and stays at rest.
    const tFilter idle;
    tFilterLanes A{};
    tFilterLanes B{};
    if constexpr (Lanes == 2)
        A.Load(FSections[0], FHighPass);
    else if constexpr (Lanes == 3)
    {
        A.Load(FSections[0], FSections[1]);
        B.Load(FHighPass, idle);
    }
    else
    {
        A.Load(FSections[0], FSections[1]);
        B.Load(FSections[2], FHighPass);
    }

    auto makeDesign = [&](int32_t s)
    {
        designer.SetParams(rate, ftLowPass, CutoffAt(s, a, b, period, freq), FQ, FGainDb,
                           FDesignGain);
        design[0] = _mm_set_sd(double(designer.B0()));
        design[1] = _mm_set_sd(double(designer.B1()));
        design[2] = _mm_set_sd(double(designer.A1()));
        design[3] = _mm_set_sd(double(designer.A2()));
        designed = true;
    };
    // The designs due at step t, whose phase t mod 10 is phase.
    auto handOver = [&](int32_t t, int32_t phase)
    {
        if (phase == 0 && t < end)
        {
            makeDesign(t);
            A.SetLow(design);
        }
        if constexpr (Lanes >= 3)
        {
            if (phase == Delay && t - Delay >= begin && t - Delay < end)
                A.SetHigh(design);
        }
        if constexpr (Lanes == 4)
        {
            if (phase == 2 * Delay && t - 2 * Delay >= begin && t - 2 * Delay < end)
                B.SetLow(design);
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
        x[s] = limiter.Process(gain * static_cast<float>(_mm_cvtsd_f64(last)));
    };

    const int32_t stop = end + Fill;
    int32_t t = begin;
    int32_t phase = t % 10;
    auto nextPhase = [&phase]() { phase = phase == 9 ? 0 : phase + 1; };

    // Outputs of the two steps before, for the steps under a mask.
    __m128d prevA = A.Y1, prevA2 = A.Y2, prevB = B.Y1, prevB2 = B.Y2;
    auto maskedStep = [&]()
    {
        handOver(t, phase);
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
        nextPhase();
    };

    for (; t < begin + Fill && t < stop; ++t)
        maskedStep();
    // Every lane has a sample: the history itself holds the outputs of the
    // two steps before. The state in locals of this loop alone, so that it
    // stays in registers.
    if (t < end)
    {
        tFilterLanes la = A;
        tFilterLanes lb = B;
        tLimiter lim = limiter;
        int32_t ph = phase;
        for (int32_t s = t; s < end; ++s)
        {
            if (ph == 0)
            {
                makeDesign(s);
                la.SetLow(design);
            }
            if constexpr (Lanes >= 3)
            {
                if (ph == Delay)
                    la.SetHigh(design);
            }
            if constexpr (Lanes == 4)
            {
                if (ph == 2 * Delay)
                    lb.SetLow(design);
            }
            const __m128d inA = _mm_unpacklo_pd(_mm_set_sd(double(x[s])), la.Y2);
            const __m128d outA = la.Output(inA);
            double last;
            if constexpr (Lanes >= 3)
            {
                const __m128d inB = _mm_shuffle_pd(la.Y2, lb.Y2, 1);
                const __m128d outB = lb.Output(inB);
                lb.Advance(inB, outB);
                last = _mm_cvtsd_f64(Lanes == 3 ? outB : _mm_unpackhi_pd(outB, outB));
            }
            else
                last = _mm_cvtsd_f64(_mm_unpackhi_pd(outA, outA));
            la.Advance(inA, outA);
            x[s - Fill] = lim.Process(gain * static_cast<float>(last));
            ph = ph == 9 ? 0 : ph + 1;
        }
        A = la;
        B = lb;
        limiter = lim;
        phase = ph;
        t = end;
    }
    if (t > begin + Fill)
    {
        // After a step with every lane in it, the lanes that feed others
        // had samples at the two steps before as well.
        prevA = A.Y1;
        prevA2 = A.Y2;
        prevB = B.Y1;
        prevB2 = B.Y2;
    }
    for (; t < stop; ++t)
        maskedStep();

    if constexpr (Lanes == 2)
    {
        A.Store(FSections[0], false);
        A.Store(FHighPass, true);
    }
    else if constexpr (Lanes == 3)
    {
        A.Store(FSections[0], false);
        A.Store(FSections[1], true);
        B.Store(FHighPass, false);
    }
    else
    {
        A.Store(FSections[0], false);
        A.Store(FSections[1], true);
        B.Store(FSections[2], false);
        B.Store(FHighPass, true);
    }
    // As in the scalar chain: every design goes to all three sections.
    FSections[0].CopyDesign(designer);
    if (designed)
    {
        FSections[1].CopyDesign(designer);
        FSections[2].CopyDesign(designer);
    }
    FLimiter = limiter;
    FFrequency = freq;
}

void tOutputChain::ResetIfNotFinite() noexcept
{
    for (tFilter& f : FSections)
        f.ResetIfNotFinite();
    FHighPass.ResetIfNotFinite();
    FLimiter.ResetIfNotFinite();
}

} // namespace quillorn
