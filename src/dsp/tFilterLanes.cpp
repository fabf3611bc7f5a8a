#include "dsp/tFilterLanes.h"

namespace quillorn
{

void tFilterLanes::Cascade(tFilter& first, tFilter& second, float* x, float* between,
                           int32_t n) noexcept
{
    if (!Runs(first) || !Runs(second))
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float h = first.Process(x[i]);
            between[i] = h;
            x[i] = second.Process(h);
        }
        return;
    }
    if (n <= 0)
        return;
    // At step t lane 0 (first) takes sample t, lane 1 (second) sample t - 2,
    // first's output of two steps before. Steps 0, 1, n and n + 1 leave the
    // lane without a sample as it is.
    tFilterLanes f;
    f.Load(first, second);
    __m128d out1 = f.Y1;
    __m128d out2 = f.Y2;
    auto maskedStep = [&](int32_t t)
    {
        const bool firstActive = t < n;
        const bool secondActive = t >= 2 && t - 2 < n;
        const __m128d mask = _mm_castsi128_pd(
            _mm_set_epi64x(secondActive ? int64_t{-1} : 0, firstActive ? int64_t{-1} : 0));
        const __m128d in = _mm_unpacklo_pd(_mm_set_sd(firstActive ? double(x[t]) : 0.0), out2);
        const __m128d out = f.Output(in);
        f.Advance(in, out, mask);
        if (firstActive)
            between[t] = static_cast<float>(_mm_cvtsd_f64(out));
        if (secondActive)
            x[t - 2] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(out, out)));
        out2 = out1;
        out1 = out;
    };
    int32_t t = 0;
    for (; t < 2 && t < n + 2; ++t)
        maskedStep(t);
    if (t < n)
    {
        // Both lanes have samples: the history holds the outputs of the two
        // steps before; the state in locals of this loop, so in registers.
        tFilterLanes g = f;
        for (; t < n; ++t)
        {
            const __m128d in = _mm_unpacklo_pd(_mm_set_sd(double(x[t])), g.Y2);
            const __m128d out = g.Output(in);
            g.Advance(in, out);
            between[t] = static_cast<float>(_mm_cvtsd_f64(out));
            x[t - 2] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(out, out)));
        }
        f = g;
        out1 = f.Y1;
        out2 = f.Y2;
    }
    for (; t < n + 2; ++t)
        maskedStep(t);
    f.Store(first, false);
    f.Store(second, true);
}

} // namespace quillorn
