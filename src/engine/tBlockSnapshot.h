#pragma once
// The parameter values one block works with, read once at its start so that a
// change from another thread takes effect from the next block as a whole.
// Each field is a parameter's typed value (the type its kind gives it in the
// parameter table) or a quantity derived from typed values. [audio]

#include "params/tParams.h"

#include <cstdint>

namespace quillorn
{

struct tBlockSnapshot
{
    // Typed values of parameters, each of the type its row's kind gives.
    TypedValueOf<piZeroCrossing> ZeroCrossingMode{};
    TypedValueOf<piTuning> Tuning{};
    TypedValueOf<piOscCombMode> Combination{}; // 0 mixer, 1 FM, 2 ring
    TypedValueOf<piMorphShift> Drive{};
    TypedValueOf<piFilePoles> Poles{};
    TypedValueOf<piFiltAmt> Cutoff{};
    TypedValueOf<piFiltRes> Resonance{};
    TypedValueOf<piFiltFollow> FilterFollow{};
    TypedValueOf<piFiltPTrack> PitchTrack{};
    TypedValueOf<piAmpFollow> AmpFollow{};
    TypedValueOf<piVcdrBlend> Blend{};
    TypedValueOf<piAmpSmear> AmpSmear{};
    TypedValueOf<piFiltSmear> FiltSmear{};
    TypedValueOf<piOsc1Wave> Osc1Wave{};
    TypedValueOf<piOsc1Oct> Osc1Octave{};
    TypedValueOf<piOsc2Wave> Osc2Wave{};
    TypedValueOf<piOsc2Oct> Osc2Octave{};
    TypedValueOf<piOsc2Det> Osc2Detune{};
    TypedValueOf<piOsc2Vol> Osc2Level{};

    // Derived from typed values.
    float Threshold = 0.0f;  // level threshold: the follow threshold / 15
    bool BlendOn = false;    // the spectral stage runs
    float OutputGain = 0.0f; // linear, from the base-10 logarithm of the gain
    float FilterQ = 0.0f;    // swept filter sections
    float FilterGainDb = 0.0f;

    // Not a parameter: the effect's own detector setting, read with the
    // parameters. When set, the robust detector finds every period and
    // ZeroCrossingMode plays no part.
    bool RobustDetector = false;

    // Reads every value once from params. Allocates nothing. [audio]
    static tBlockSnapshot Take(const tParams& params) noexcept;
};

} // namespace quillorn
