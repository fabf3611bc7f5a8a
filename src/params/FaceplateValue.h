#pragma once
// A parameter's value in the units a user reads on the faceplate and in a
// host's generic controls, from the parameter table: a number form shows the
// typed value times the row's display factor (the normalised value of a basic
// real, middle A in Hz, the output gain in dB, octaves, 2, 4 or 6 poles), a
// names form shows the code (waveform, combination mode; the tracking switch
// as 0 or 1). The scale has no single faceplate value: it is twelve note
// toggles, bit i for NoteNames[i].
//
// The conversion to the normalised value goes through each kind's own
// arithmetic (the typed setters' formulas for the typed kinds), so that a
// faceplate value of a typed kind gives exactly the normalised value that the
// kind's setter gives, and FaceplateFromNormalised followed by
// NormalisedFromFaceplate gives back every normalised value that a typed
// setter can produce. All functions are [any], noexcept, and allocate
// nothing.

#include "params/NoteSet.h"

#include <cstdint>

namespace quillorn
{

struct TFaceplateRange
{
    float Min = 0.0f;
    float Max = 1.0f;
    bool Integer = false; // whole numbers only (octaves, poles, codes, the switch)
};

// The range of parameter index (0..25); for the scale, that of one toggle.
TFaceplateRange FaceplateRange(int32_t index) noexcept;

// The faceplate value of normalised value v, through the kind's typed value
// (the scale: v as a 12-bit note mask, which no single number shows well).
float FaceplateFromNormalised(int32_t index, float v) noexcept;

// The normalised value of faceplate value x, clamped to the range first (NaN
// counts as the range's low end). Whole-number kinds round to the nearest
// whole number, halves to even. For the scale x is taken as a note mask.
float NormalisedFromFaceplate(int32_t index, float x) noexcept;

// Whether note i (0..11) is in the set, and the set with note i switched.
constexpr bool HasNote(TNoteSet notes, int32_t i) noexcept
{
    return i >= 0 && i < NoteCount && (notes >> i & 1u) != 0;
}
constexpr TNoteSet WithNote(TNoteSet notes, int32_t i, bool on) noexcept
{
    if (i < 0 || i >= NoteCount)
        return notes;
    const auto bit = static_cast<TNoteSet>(1u << i);
    return on ? static_cast<TNoteSet>(notes | bit) : static_cast<TNoteSet>(notes & ~bit);
}

} // namespace quillorn
