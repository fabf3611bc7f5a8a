#include "pitch/tPitchTrackerB.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillorn
{

namespace
{

// Samples per pass of ProcessBlock (its scratch arrays live on the stack).
constexpr int32_t BlockChunk = 256;

#if defined(__SSE2__)
// The coefficients of two sections, one per lane, in double.
struct TLanePair
{
    __m128d B0;
    __m128d B1;
    __m128d A1;
    __m128d A2;
};

TLanePair LanePair(const tBandSection& lo, const tBandSection& hi) noexcept
{
    const tFilter& l = lo.Design();
    const tFilter& h = hi.Design();
    return {_mm_set_pd(h.B0(), l.B0()), _mm_set_pd(h.B1(), l.B1()), _mm_set_pd(h.A1(), l.A1()),
            _mm_set_pd(h.A2(), l.A2())};
}

// One step of two sections, in tBandSection::Process's order of operations.
inline __m128d LaneStep(const TLanePair& k, __m128d in, __m128d x1, __m128d x2, __m128d y1,
                        __m128d y2) noexcept
{
    __m128d y = _mm_mul_pd(k.B0, in);
    y = _mm_add_pd(y, _mm_mul_pd(k.B1, x1));
    y = _mm_add_pd(y, _mm_mul_pd(k.B0, x2));
    y = _mm_sub_pd(y, _mm_mul_pd(k.A1, y1));
    y = _mm_sub_pd(y, _mm_mul_pd(k.A2, y2));
    return _mm_sub_pd(y, _mm_set1_pd(tFilter::OutputOffset));
}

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
void RunSections(tBandSection& a, tBandSection& b, tBandSection& c, tBandSection& f,
                 const double* in, const float* raw, int32_t m, float* band, float* smooth,
                 TDetect detect) noexcept
{
    a.Process(static_cast<float>(in[0]));
    a.Process(static_cast<float>(in[2]));
    b.Process(a.Y2);
    a.Process(static_cast<float>(in[4]));
    b.Process(a.Y2);
    a.Process(static_cast<float>(in[6]));
    for (int32_t t = 0; t < 4; ++t)
        smooth[t] = f.Process(raw[t]);

    // From here on, before step t: a and f have taken samples up to t - 1,
    // b up to t - 3 and c up to t - 5.
    const TLanePair ab = LanePair(a, b);
    const TLanePair cf = LanePair(c, f);
    __m128d x1ab = _mm_set_pd(b.X1, a.X1);
    __m128d x2ab = _mm_set_pd(b.X2, a.X2);
    __m128d y1ab = _mm_set_pd(b.Y1, a.Y1);
    __m128d y2ab = _mm_set_pd(b.Y2, a.Y2);
    __m128d x1cf = _mm_set_pd(f.X1, c.X1);
    __m128d x2cf = _mm_set_pd(f.X2, c.X2);
    __m128d y1cf = _mm_set_pd(f.Y1, c.Y1);
    __m128d y2cf = _mm_set_pd(f.Y2, c.Y2);
    for (int32_t t = 4; t < m; ++t)
    {
        const __m128d pair = _mm_loadu_pd(in + 2 * t);
        const __m128d inAB = _mm_unpacklo_pd(pair, y2ab);   // (v, a's output at t - 2)
        const __m128d inCF = _mm_shuffle_pd(y2ab, pair, 3); // (b's output at t - 4, raw)
        const __m128 outAB = _mm_cvtpd_ps(LaneStep(ab, inAB, x1ab, x2ab, y1ab, y2ab));
        const __m128 outCF = _mm_cvtpd_ps(LaneStep(cf, inCF, x1cf, x2cf, y1cf, y2cf));
        x2ab = x1ab;
        x1ab = inAB;
        y2ab = y1ab;
        y1ab = _mm_cvtps_pd(outAB);
        x2cf = x1cf;
        x1cf = inCF;
        y2cf = y1cf;
        y1cf = _mm_cvtps_pd(outCF);
        band[t - 4] = _mm_cvtss_f32(outCF);
        smooth[t] = _mm_cvtss_f32(_mm_shuffle_ps(outCF, outCF, 1));
        detect(t - 4);
    }
    a.X1 = Low(x1ab);
    a.X2 = Low(x2ab);
    a.Y1 = Low(y1ab);
    a.Y2 = Low(y2ab);
    b.X1 = High(x1ab);
    b.X2 = High(x2ab);
    b.Y1 = High(y1ab);
    b.Y2 = High(y2ab);
    c.X1 = Low(x1cf);
    c.X2 = Low(x2cf);
    c.Y1 = Low(y1cf);
    c.Y2 = Low(y2cf);
    f.X1 = High(x1cf);
    f.X2 = High(x2cf);
    f.Y1 = High(y1cf);
    f.Y2 = High(y2cf);

    band[m - 4] = c.Process(b.Y2);
    band[m - 3] = c.Process(b.Y1);
    b.Process(a.Y2);
    b.Process(a.Y1);
    band[m - 2] = c.Process(b.Y2);
    band[m - 1] = c.Process(b.Y1);
    for (int32_t i = m - 4; i < m; ++i)
        detect(i);
}
#endif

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
#if defined(__SSE2__)
    tBandSection& a = FKeeper.FSectionA;
    tBandSection& b = FKeeper.FSectionB;
    tBandSection& c = FKeeper.FSectionC;
    tBandSection& f = FAnalyser.FFilter;
    if (a.SecondOrder() && b.SecondOrder() && c.SecondOrder() && f.SecondOrder())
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
#endif
    for (int32_t i = 0; i < count; ++i)
        Process(x[i]);
}

} // namespace quillorn
