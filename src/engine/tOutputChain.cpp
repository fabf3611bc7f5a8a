#include "engine/tOutputChain.h"

#include "engine/tSegmentPeriod.h"

#include <cmath>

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
}

void tOutputChain::Process(float* x, const tControlPoint& a, const tControlPoint& b, int32_t begin,
                           int32_t end) noexcept
{
    const float fs = static_cast<float>(FSampleRate);
    const int32_t rate = FSampleRate;
    const bool tracking = FPitchTrack > 1e-20f;
    const float log2Of80 = std::log2(80.0f);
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
            const float t = SegmentFraction(s, a.Position, b.Position);
            const int32_t P = period.At(s);
            if (P > 0)
                freq = fs / static_cast<float>(P);
            const float env = a.FilterLevel + t * (b.FilterLevel - a.FilterLevel);
            float cutoff = FBaseCutoff;
            if (tracking && freq > 80.0f)
                cutoff = std::exp2(std::log2(cutoff) + FPitchTrack * (std::log2(freq) - log2Of80));
            cutoff = cutoff + 8000.0f * env * FFilterFollow;
            if (cutoff > FMaxCutoff)
                cutoff = FMaxCutoff;
            // The three sections always get the same design: make it once.
            tone1.SetParams(rate, ftLowPass, cutoff, FQ, FGainDb);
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

void tOutputChain::ResetIfNotFinite() noexcept
{
    for (tFilter& f : FSections)
        f.ResetIfNotFinite();
    FHighPass.ResetIfNotFinite();
    FLimiter.ResetIfNotFinite();
}

} // namespace quillorn
