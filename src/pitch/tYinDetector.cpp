#include "pitch/tYinDetector.h"

#include "dsp/FrequencyAnalysis.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

int32_t PowerOfTwoAtLeast(int32_t n)
{
    int32_t size = 8;
    while (size < n)
        size *= 2;
    return size;
}

} // namespace

void tYinDetector::SetUp(int32_t maxSpan, int32_t sampleRate)
{
    maxSpan = std::max(maxSpan, 8);
    if (maxSpan == FMaxSpan && sampleRate == FSampleRate)
        return;
    FMaxSpan = maxSpan;
    FSampleRate = sampleRate;
    const double rate = std::max(sampleRate, 1);
    // The search compares each lag with the one before it: the shortest lag
    // tried is 2.
    FMinLag = std::max(2, static_cast<int32_t>(std::floor(rate / HighestFrequency)));
    FMaxLag = std::clamp(static_cast<int32_t>(std::ceil(rate / LowestFrequency)) + 1, FMinLag + 2,
                         std::max(maxSpan / 2, FMinLag + 2));
    const size_t slots = static_cast<size_t>(PowerOfTwoAtLeast(maxSpan)) + 2;
    FHead.assign(slots, 0.0f);
    FWhole.assign(slots, 0.0f);
    FSpan.assign(static_cast<size_t>(maxSpan), 0.0f);
    FDifference.assign(static_cast<size_t>(FMaxLag) + 2, 0.0f);
    FNormalised.assign(static_cast<size_t>(FMaxLag) + 2, 1.0f);
}

int32_t tYinDetector::MaxLag(int32_t count) const noexcept
{
    return std::min(FMaxLag, count / 2);
}

float tYinDetector::FindPeriod(const float* x, int32_t count) noexcept
{
    FAperiodicity = 1.0f;
    const int32_t maxLag = MaxLag(count);
    if (count > FMaxSpan || maxLag < FMinLag + 2)
        return 0.0f;
    // The difference at lag t compares s[0..w-1] with s[t..t+w-1] (s the span
    // as analysed): the window is as long as the span allows at the longest
    // lag.
    const int32_t w = count - maxLag;
    const int32_t n = static_cast<int32_t>(FHead.size()) - 2;
    float* head = FHead.data();
    float* whole = FWhole.data();

    // The window holds the first w samples of the span, or of the span
    // reversed in time when its end is the louder: a voice that begins or
    // ends within the span is then in the window (the difference of a
    // periodic signal is the same either way round).
    double energy = 0.0;
    double headEnergy = 0.0;
    double tailEnergy = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const double e = static_cast<double>(x[i]) * x[i];
        energy += e;
        headEnergy += i < w ? e : 0.0;
        tailEnergy += i >= count - w ? e : 0.0;
    }
    // NaN or infinity anywhere makes the sum so; silence has no period.
    if (!std::isfinite(energy) || energy < 1e-20)
        return 0.0f;
    float* s = FSpan.data();
    if (tailEnergy > headEnergy)
        std::reverse_copy(x, x + count, s);
    else
        std::copy(x, x + count, s);
    for (int32_t i = 0; i < count; ++i)
    {
        whole[i] = s[i];
        head[i] = i < w ? s[i] : 0.0f;
    }
    std::fill(head + count, head + n + 2, 0.0f);
    std::fill(whole + count, whole + n + 2, 0.0f);

    // Cross-correlation r[t] = sum over j < w of s[j] s[j + t]: the spectrum
    // of the window, conjugated, times that of the span. The span fits the
    // transform, so no lag up to maxLag wraps round.
    RealFFT(head, n / 2, 1);
    RealFFT(whole, n / 2, 1);
    whole[0] *= head[0];
    whole[1] *= head[1];
    for (int32_t j = 2; j < n; j += 2)
    {
        const float hr = head[j];
        const float hi = head[j + 1];
        const float wr = whole[j];
        const float wi = whole[j + 1];
        whole[j] = hr * wr + hi * wi;
        whole[j + 1] = hr * wi - hi * wr;
    }
    RealFFT(whole, n / 2, -1);
    const double scale = 2.0 / n;

    // d[t] = sum (s[j] - s[j + t])^2 = e(0) + e(t) - 2 r[t], with e(t) the
    // energy of s[t..t+w-1] kept as a running sum; then the cumulative-mean
    // normalisation d'[t] = d[t] t / (d[1] + ... + d[t]), d'[0] = 1.
    float* d = FDifference.data();
    float* dn = FNormalised.data();
    const double e0 = std::max(headEnergy, tailEnergy);
    double et = e0;
    double cumulative = 0.0;
    d[0] = 0.0f;
    dn[0] = 1.0f;
    for (int32_t t = 1; t <= maxLag; ++t)
    {
        et += static_cast<double>(s[t - 1 + w]) * s[t - 1 + w] -
              static_cast<double>(s[t - 1]) * s[t - 1];
        const double diff = std::max(0.0, e0 + et - 2.0 * scale * whole[t]);
        d[t] = static_cast<float>(diff);
        cumulative += diff;
        dn[t] = cumulative > 0.0 ? static_cast<float>(diff * t / cumulative) : 1.0f;
    }

    // The deepest dip of the range; when it is not deep enough for a voice
    // the frame is unvoiced.
    int32_t deepest = 0;
    float best = VoicingLimit;
    for (int32_t t = FMinLag; t < maxLag; ++t)
        if (dn[t] < best && dn[t] < dn[t - 1] && dn[t] <= dn[t + 1])
        {
            best = dn[t];
            deepest = t;
        }
    if (deepest == 0)
        return 0.0f;
    // The first dip below the threshold, followed down to its bottom. The
    // threshold comes down to Margin above the deepest dip: a formant
    // harmonic that towers over the others makes a dip at a fraction of the
    // period that passes the absolute threshold but is far shallower than the
    // dip at the period itself. Lags on the rising side of a dip shorter than
    // the range do not count.
    int32_t lag = deepest;
    const float threshold = std::min(Threshold, best + Margin);
    for (int32_t t = FMinLag; t < deepest; ++t)
        if (dn[t] < threshold && dn[t] < dn[t - 1])
        {
            while (t + 1 < maxLag && dn[t + 1] < dn[t])
                ++t;
            lag = t;
            break;
        }
    FAperiodicity = dn[lag];

    // The vertex of the parabola through the raw difference around the dip.
    const double y1 = d[lag - 1];
    const double y2 = d[lag];
    const double y3 = d[lag + 1];
    const double curvature = y1 - 2.0 * y2 + y3;
    double shift = curvature > 0.0 ? 0.5 * (y1 - y3) / curvature : 0.0;
    if (!(std::fabs(shift) <= 1.0))
        shift = 0.0;
    return static_cast<float>(lag + shift);
}

} // namespace quillorn
