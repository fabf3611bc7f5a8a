#include "pitch/tPitchTrackerB.h"

#include "dsp/tFilterLanes.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

// Samples per pass of ProcessBlock (its scratch arrays live on the stack).
constexpr int32_t BlockChunk = 256;

inline float Low(__m128d v) noexcept
{
    return static_cast<float>(_mm_cvtsd_f64(v));
}

inline float High(__m128d v) noexcept
{
    return static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
}

// The four sections over m >= 4 samples: in holds (v, raw) pairs, where raw
// feeds the analyser's filter f and v the keeper's chain a, b, c. Writes c's
// outputs to band and f's to smooth, and calls detect(i) for every sample i
// in order once both are there (inside the loop, so that the detection's
// work fills the time the lanes wait on their recursion). Lanes (a, b) and (c, f) run as a
// wavefront, b two samples behind a and c two behind b, so that a section's
// input (the output before last of the section feeding it) was ready a step
// early and the lanes wait on nothing but their own recursion; the first and
// last steps of b and c run alone.
template <typename TDetect>
void RunSections(tFilter& a, tFilter& b, tFilter& c, tFilter& f, const double* in, const float* raw,
                 int32_t m, float* band, float* smooth, TDetect detect) noexcept
{
    a.ProcessSymmetric(static_cast<float>(in[0]));
    a.ProcessSymmetric(static_cast<float>(in[2]));
    b.ProcessSymmetric(a.Y2());
    a.ProcessSymmetric(static_cast<float>(in[4]));
    b.ProcessSymmetric(a.Y2());
    a.ProcessSymmetric(static_cast<float>(in[6]));
    for (int32_t t = 0; t < 4; ++t)
        smooth[t] = f.ProcessSymmetric(raw[t]);

    // From here on, before step t: a and f have taken samples up to t - 1,
    // b up to t - 3 and c up to t - 5. The lanes' state in locals of this
    // loop, so in registers.
    tFilterLanes ab, cf;
    ab.Load(a, b);
    cf.Load(c, f);
    for (int32_t t = 4; t < m; ++t)
    {
        const __m128d pair = _mm_loadu_pd(in + 2 * t);
        const __m128d inAB = _mm_unpacklo_pd(pair, ab.Y2);   // (v, a's output at t - 2)
        const __m128d inCF = _mm_shuffle_pd(ab.Y2, pair, 3); // (b's output at t - 4, raw)
        ab.Step(inAB);
        const __m128d outCF = cf.Step(inCF);
        band[t - 4] = Low(outCF);
        smooth[t] = High(outCF);
        detect(t - 4);
    }
    ab.Store(a, false);
    ab.Store(b, true);
    cf.Store(c, false);
    cf.Store(f, true);

    band[m - 4] = c.ProcessSymmetric(b.Y2());
    band[m - 3] = c.ProcessSymmetric(b.Y1());
    b.ProcessSymmetric(a.Y2());
    b.ProcessSymmetric(a.Y1());
    band[m - 2] = c.ProcessSymmetric(b.Y2());
    band[m - 1] = c.ProcessSymmetric(b.Y1());
    for (int32_t i = m - 4; i < m; ++i)
        detect(i);
}

} // namespace

tPitchTrackerB::tPitchTrackerB(int32_t sampleRate) noexcept : FKeeper(sampleRate)
{
    SetSampleRate(sampleRate);
}

void tPitchTrackerB::SetSampleRate(int32_t sampleRate) noexcept
{
    if (sampleRate == FSampleRate)
    {
        return;
    }
    FSampleRate = sampleRate;
    Reset();
    FAnalyser.SetSampleRate(sampleRate);
}

void tPitchTrackerB::Reset() noexcept
{
    FAnalyser.Reset();
    FKeeper.Reset();
    FCounter = 0;
    FLastPicked = 0;
    FPrevState = -0.1f;
    FFrequency = 0.0f;
}

void tPitchTrackerB::ResetIfNotFinite() noexcept
{
    FKeeper.ResetIfNotFinite();
    FAnalyser.ResetIfNotFinite();
    if (!std::isfinite(FCurrentState))
        FCurrentState = 0.0f;
    if (!std::isfinite(FPrevState))
        FPrevState = -0.1f;
    if (!std::isfinite(FFrequency))
        FFrequency = 0.0f;
}

void tPitchTrackerB::ProcessBlock(const float* x, int32_t count) noexcept
{
    tFilter& a = FKeeper.FSectionA;
    tFilter& b = FKeeper.FSectionB;
    tFilter& c = FKeeper.FSectionC;
    tFilter& f = FAnalyser.FFilter;
    if (tFilterLanes::Runs(a) && tFilterLanes::Runs(b) && tFilterLanes::Runs(c) &&
        tFilterLanes::Runs(f))
    {
        // The filters depend on nothing the detection decides, so the
        // detection may follow them a few samples behind.
        double in[2 * BlockChunk];
        float raw[BlockChunk];
        float band[BlockChunk];
        float smooth[BlockChunk];
        int32_t start = 0;
        for (; count - start >= 4; start += BlockChunk)
        {
            const int32_t m = std::min(BlockChunk, count - start);
            for (int32_t i = 0; i < m; ++i)
            {
                // As in Process: the tracker's offset, then the keeper's.
                raw[i] = x[start + i] + 1e-18f;
                in[2 * i] = raw[i] + 1e-18f;
                in[2 * i + 1] = raw[i];
            }
            RunSections(a, b, c, f, in, raw, m, band, smooth,
                        [&](int32_t i)
                        {
                            const float state = FKeeper.Detect(band[i]);
                            FAnalyser.Classify(FCounter, raw[i], smooth[i]);
                            Advance(state);
                        });
        }
        for (; start < count; ++start)
            Process(x[start]);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        Process(x[i]);
}

} // namespace quillorn
