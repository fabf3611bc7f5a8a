#include "engine/tOscillatorPair.h"

#include "engine/tSegmentPeriod.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

// One oscillator's running state, held in locals for a run.
struct TVoice
{
    float Phase;
    float Increment;
    float Ratio;
    float Level;
    uint8_t Wave;

    explicit TVoice(const tOscillator& o) noexcept
        : Phase(o.Phase), Increment(o.Increment), Ratio(o.Ratio), Level(o.Level), Wave(o.Wave)
    {
    }
    void StoreTo(tOscillator& o) const noexcept
    {
        o.Phase = Phase;
        o.Increment = Increment;
    }
    float Advance() noexcept
    {
        Phase += Increment;
        if (Phase > 1.0f)
            Phase -= 1.0f;
        return Phase;
    }
};

// One oscillator's waveform value w, at its level, into the section's output.
template <uint8_t Mode> inline float Combine(float out, float level, float w) noexcept
{
    if constexpr (Mode == ocMixer)
        return out + level * 0.38f * w;
    else if constexpr (Mode == ocFrequencyModulation)
        return level * w;
    else if constexpr (Mode == ocRingModulation)
        return out * level * w;
    else
        return out;
}

// The combination of both oscillators for one sample: oscillator 2 first,
// then oscillator 1, accumulating into the section's output.
template <uint8_t Mode> inline float CombinedSample(TVoice& o1, TVoice& o2) noexcept
{
    float out = Mode == ocRingModulation ? 1.0f : 0.0f;
    out = Combine<Mode>(out, o2.Level, WaveValue(o2.Wave, o2.Advance()));
    float ph1 = o1.Advance();
    if constexpr (Mode == ocFrequencyModulation)
    {
        // Oscillator 2's output, in cycles, shifts oscillator 1's phase.
        ph1 += out;
        if (ph1 > 1.0f)
            ph1 -= 1.0f;
        if (ph1 < 0.0f)
            ph1 += 1.0f;
    }
    return Combine<Mode>(out, o1.Level, WaveValue(o1.Wave, ph1));
}

} // namespace

void tOscillatorPair::SetUp(const tBlockSnapshot& snap) noexcept
{
    tOscillator& o1 = FOscillators[0];
    tOscillator& o2 = FOscillators[1];
    o1.Wave = snap.Osc1Wave;
    o1.Octave = snap.Osc1Octave;
    o1.Detune = 0.0f;
    o1.Level = 1.0f;
    o2.Wave = snap.Osc2Wave;
    o2.Octave = snap.Osc2Octave;
    o2.Detune = snap.Osc2Detune;
    o2.Level = snap.Osc2Level;
    for (tOscillator& o : FOscillators)
    {
        o.Increment = 0.0f;
        o.OctaveFactor = static_cast<float>(std::exp2(static_cast<double>(o.Octave)));
        o.Ratio = (1.0f + 0.03f * o.Detune) * o.OctaveFactor;
    }
    FCombination = snap.Combination;
    FGlide = snap.Tuning < 0.99f;
    FAmpFollow = snap.AmpFollow;
    FThreshold = snap.Threshold;
}

void tOscillatorPair::Process(float* out, const tControlPoint& a, const tControlPoint& b,
                              int32_t begin, int32_t end) noexcept
{
    switch (FCombination)
    {
    case ocMixer:
        ProcessIn<ocMixer>(out, a, b, begin, end);
        break;
    case ocFrequencyModulation:
        ProcessIn<ocFrequencyModulation>(out, a, b, begin, end);
        break;
    case ocRingModulation:
        ProcessIn<ocRingModulation>(out, a, b, begin, end);
        break;
    default:
        // An unknown mode combines nothing: the section is silent, but the
        // phases run on.
        ProcessIn<0xFF>(out, a, b, begin, end);
        break;
    }
}

template <uint8_t Mode>
void tOscillatorPair::ProcessIn(float* out, const tControlPoint& a, const tControlPoint& b,
                                int32_t begin, int32_t end) noexcept
{
    // The state in locals for the run (so in registers).
    TVoice o1(FOscillators[0]);
    TVoice o2(FOscillators[1]);
    const bool glide = FGlide;
    const float f = FAmpFollow;
    const float held = (1.0f - f) * 0.35f;
    const bool voiced = b.Level > FThreshold;
    const tSegmentPeriod period(a, b, glide);
    float oscOut = FOscOut;
    for (int32_t s = begin; s < end; ++s)
    {
        const float t = glide ? SegmentFraction(s, a.Position, b.Position) : 0.0f;
        const int32_t P = period.At(s);
        const float amp = a.AmpLevel + t * (b.AmpLevel - a.AmpLevel);
        if (P > 0)
        {
            o1.Increment = o1.Ratio / static_cast<float>(P);
            o2.Increment = o2.Ratio / static_cast<float>(P);
        }
        oscOut = CombinedSample<Mode>(o1, o2);
        if (voiced)
            oscOut = f * amp * oscOut + held * oscOut;
        else
            oscOut = f * amp * oscOut;
        out[s] = oscOut;
    }
    o1.StoreTo(FOscillators[0]);
    o2.StoreTo(FOscillators[1]);
    FOscOut = oscOut;
}

void tOscillatorPair::ResetIfNotFinite() noexcept
{
    for (tOscillator& o : FOscillators)
    {
        // From 2^24 on the once-per-sample wrap (Phase - 1) no longer changes
        // the phase, so such a phase would never come back into the cycle.
        if (!(std::fabs(o.Phase) < 16777216.0f))
            o.Phase = 0.0f;
        if (!std::isfinite(o.Increment))
            o.Increment = 0.0f;
    }
    if (!std::isfinite(FOscOut))
        FOscOut = 0.0f;
}

} // namespace quillorn
