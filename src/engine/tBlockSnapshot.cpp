#include "engine/tBlockSnapshot.h"

#include "params/tParams.h"

#include <cmath>

namespace quillorn
{

namespace
{
// Resonance scaling of the swept filter by pole setting 1..3 (0: no section).
constexpr float QTable[4] = {0.0f, 1.55f, 0.95f, 0.85f};
constexpr float GainTable[4] = {0.0f, 0.75f, 0.85f, 1.35f};
} // namespace

tBlockSnapshot tBlockSnapshot::Take(const tParams& params) noexcept
{
    // Every read is the typed value of the parameter's kind, so that the
    // table decides between a normalised and a scaled value.
    tBlockSnapshot s;
    s.Threshold = params.Typed<piFollowThrsh>() / 15.0f;
    s.ZeroCrossingMode = params.Typed<piZeroCrossing>();
    s.Tuning = params.Typed<piTuning>();
    s.Combination = params.Typed<piOscCombMode>();
    s.Drive = params.Typed<piMorphShift>();
    s.Poles = params.Typed<piFilePoles>();
    s.Cutoff = params.Typed<piFiltAmt>();
    s.Resonance = params.Typed<piFiltRes>();
    s.FilterFollow = params.Typed<piFiltFollow>();
    s.PitchTrack = params.Typed<piFiltPTrack>();
    s.AmpFollow = params.Typed<piAmpFollow>();
    s.Blend = params.Typed<piVcdrBlend>();
    s.BlendOn = s.Blend > 1e-20f;
    s.OutputGain =
        static_cast<float>(std::pow(10.0, static_cast<double>(params.Typed<piAmpGain>())));
    // The tables cover the pole settings 1..3; any other setting runs no
    // section and takes no table value.
    const int32_t poles = s.Poles >= 1 && s.Poles <= 3 ? s.Poles : 0;
    s.FilterQ = 1.0f + 11.0f * s.Resonance * QTable[poles];
    s.FilterGainDb = -6.0f * s.Resonance * GainTable[poles];
    s.AmpSmear = params.Typed<piAmpSmear>();
    s.FiltSmear = params.Typed<piFiltSmear>();
    s.Osc1Wave = params.Typed<piOsc1Wave>();
    s.Osc1Octave = params.Typed<piOsc1Oct>();
    s.Osc2Wave = params.Typed<piOsc2Wave>();
    s.Osc2Octave = params.Typed<piOsc2Oct>();
    s.Osc2Detune = params.Typed<piOsc2Det>();
    s.Osc2Level = params.Typed<piOsc2Vol>();
    return s;
}

} // namespace quillorn
