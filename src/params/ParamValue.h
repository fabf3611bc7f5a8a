#pragma once
// One parameter's value in the form in which it travels between the effect
// and its editor, is mirrored by the editor and is written to a settings
// text: the normalised value of the real kinds, the typed value of the others
// (ValueFormOf of its index says which). All functions are [any]; a value is
// read from or applied to a parameter set with the set's own threading rules.

#include "params/NoteSet.h"
#include "params/ParamTable.h"

#include <array>
#include <cstdint>

namespace quillorn
{

class tParams;

struct TParamValue
{
    float Real = 0.0f; // vfReal: the normalised value
    int32_t Typed = 0; // the others: note set, integer, mode code, or the flag as 0 or 1

    static constexpr TParamValue OfReal(float v) { return {v, 0}; }
    static constexpr TParamValue OfNotes(TNoteSet notes) { return {0.0f, notes}; }
    static constexpr TParamValue OfInteger(int32_t i) { return {0.0f, i}; }
    static constexpr TParamValue OfByte(uint8_t code) { return {0.0f, code}; }
    static constexpr TParamValue OfFlag(bool flag) { return {0.0f, flag ? 1 : 0}; }

    constexpr TNoteSet Notes() const { return static_cast<TNoteSet>(Typed); }
    constexpr uint8_t Byte() const { return static_cast<uint8_t>(Typed); }
    constexpr bool Flag() const { return Typed != 0; }

    // Both fields; the real compares as a number (0 equals -0, NaN nothing).
    friend constexpr bool operator==(const TParamValue&, const TParamValue&) = default;
};

// Whether a and b are the same value of the given form, comparing only the
// field the form uses: reals as numbers, note sets as 16-bit words, the
// others as integers (so a byte as its low eight bits, a flag as on or off).
constexpr bool SameValue(TValueForm form, TParamValue a, TParamValue b)
{
    switch (form)
    {
    case vfReal:
        return a.Real == b.Real;
    case vfNotes:
        return a.Notes() == b.Notes();
    case vfByte:
        return a.Byte() == b.Byte();
    case vfFlag:
        return a.Flag() == b.Flag();
    case vfInteger:
        break;
    }
    return a.Typed == b.Typed;
}

// All 26 values, by host index.
using TParamValues = std::array<TParamValue, ParamCount>;

// The value of parameter index (0..25) of params in its travelling form.
TParamValue ParamValueOf(const tParams& params, int32_t index) noexcept;

// All 26 values of params.
TParamValues ParamValuesOf(const tParams& params) noexcept;

// Sets parameter index (0..25) of params from a value in its travelling
// form, through the kind's own setter: SetValue for the reals, SetNotes,
// SetWave, SetInt, SetMode or SetFlag for the others (which also set the
// normalised value). An index outside 0..25 does nothing.
void ApplyParamValue(tParams& params, int32_t index, TParamValue value) noexcept;

} // namespace quillorn
