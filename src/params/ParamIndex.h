#pragma once
// Host indexes of the effect's 26 parameters: the order in which the host
// addresses them with normalised values. Each names a row of ParamTable,
// which checks that its rows stand in this order.

#include <cstdint>

namespace quillorn
{

constexpr int32_t ParamCount = 26;

enum TParamIndex : int32_t
{
    piFollowThrsh = 0,
    piTuning,
    piMiddleA,
    piScaleStr,
    piOsc1Wave,
    piOsc1Oct,
    piOsc2Wave,
    piOsc2Oct,
    piOsc2Det,
    piOsc2Vol,
    piMorphShift, // the morphing filter's drive
    piMorphDrive, // its frequency position
    piMorphPos,   // its width
    piMorphWidth, // its enharmonic shift
    piVcdrBlend,
    piFilePoles,
    piFiltAmt,
    piFiltRes,
    piFiltFollow,
    piFiltSmear,
    piFiltPTrack,
    piAmpFollow,
    piAmpSmear,
    piOscCombMode,
    piZeroCrossing,
    piAmpGain,
};

static_assert(piAmpGain + 1 == ParamCount);

} // namespace quillorn
