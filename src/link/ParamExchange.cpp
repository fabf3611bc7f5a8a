/*
 * Moves single parameter values between a tParams and an editor through a table of setters indexed
 * by host index. Showing a parameter reads it from the set and calls the matching setter; taking
 * one reads the editor's mirror and applies it to the set. Values travel as TParamValue, and each
 * table entry unpacks that into the argument type of its own setter. An index outside the table
 * changes nothing.
 */
#include "link/ParamExchange.h"

#include <array>
#include <type_traits>

namespace quillorn
{

namespace
{

// Extracts the argument type from a setter's member pointer type, so the table's value forms
// follow from the declarations in TEditorLink.
template <class M> struct TSetterArgument;
template <class A> struct TSetterArgument<void (TEditorLink::*)(A)>
{
    using Type = A;
};

// Maps a setter's argument type to the form its value travels in. A setter with an unlisted
// argument type stops the compilation at the assertion.
template <class A> constexpr TValueForm FormOfArgument()
{
    if constexpr (std::is_same_v<A, float>)
        return vfReal;
    else if constexpr (std::is_same_v<A, TNoteSet>)
        return vfNotes;
    else if constexpr (std::is_same_v<A, int32_t>)
        return vfInteger;
    else if constexpr (std::is_same_v<A, uint8_t>)
        return vfByte;
    else
    {
        static_assert(std::is_same_v<A, bool>, "a setter takes a mirror value");
        return vfFlag;
    }
}

// The counterpart of FormOfArgument: it reads the part of value that belongs to A. The value must
// have been made in that form, since nothing is checked at run time.
template <class A> A ArgumentOf(TParamValue value)
{
    if constexpr (std::is_same_v<A, float>)
        return value.Real;
    else if constexpr (std::is_same_v<A, TNoteSet>)
        return value.Notes();
    else if constexpr (std::is_same_v<A, int32_t>)
        return value.Typed;
    else if constexpr (std::is_same_v<A, uint8_t>)
        return value.Byte();
    else
        return value.Flag();
}

struct TSetter
{
    // Repeats the entry's position in the table, which lets SettersMatchTheTable detect a row out
    // of order.
    int32_t Index;
    TValueForm Form;
    void (*Call)(TEditorLink& editor, TParamValue value);
};

template <auto Setter> constexpr TSetter SetterOf(int32_t index)
{
    using A = typename TSetterArgument<decltype(Setter)>::Type;
    // The lambda captures nothing, so it converts to the plain function pointer in Call. For
    // SetPoles, A is int32_t: the form becomes vfInteger and the call passes value.Typed.
    return {index, FormOfArgument<A>(),
            [](TEditorLink& editor, TParamValue value) { (editor.*Setter)(ArgumentOf<A>(value)); }};
}

// The editor's setter of each host index.
constexpr std::array<TSetter, ParamCount> Setters = {{
    SetterOf<&TEditorLink::SetTracking>(piFollowThrsh),
    SetterOf<&TEditorLink::SetTuning>(piTuning),
    SetterOf<&TEditorLink::SetMiddleA>(piMiddleA),
    SetterOf<&TEditorLink::SetScale>(piScaleStr),
    SetterOf<&TEditorLink::SetOsc1Wave>(piOsc1Wave),
    SetterOf<&TEditorLink::SetOsc1Octave>(piOsc1Oct),
    SetterOf<&TEditorLink::SetOsc2Wave>(piOsc2Wave),
    SetterOf<&TEditorLink::SetOsc2Octave>(piOsc2Oct),
    SetterOf<&TEditorLink::SetOsc2Detune>(piOsc2Det),
    SetterOf<&TEditorLink::SetOsc2Level>(piOsc2Vol),
    SetterOf<&TEditorLink::SetFmtDrive>(piMorphShift),
    SetterOf<&TEditorLink::SetFmtPosition>(piMorphDrive),
    SetterOf<&TEditorLink::SetFmtWidth>(piMorphPos),
    SetterOf<&TEditorLink::SetFmtShift>(piMorphWidth),
    SetterOf<&TEditorLink::SetFmtBlend>(piVcdrBlend),
    SetterOf<&TEditorLink::SetPoles>(piFilePoles),
    SetterOf<&TEditorLink::SetCutoff>(piFiltAmt),
    SetterOf<&TEditorLink::SetResonance>(piFiltRes),
    SetterOf<&TEditorLink::SetFiltFollow>(piFiltFollow),
    SetterOf<&TEditorLink::SetFiltAttack>(piFiltSmear),
    SetterOf<&TEditorLink::SetPitchTrack>(piFiltPTrack),
    SetterOf<&TEditorLink::SetEnvFollow>(piAmpFollow),
    SetterOf<&TEditorLink::SetEnvAttack>(piAmpSmear),
    SetterOf<&TEditorLink::SetOscComb>(piOscCombMode),
    SetterOf<&TEditorLink::SetZeroCrossings>(piZeroCrossing),
    SetterOf<&TEditorLink::SetEnvGain>(piAmpGain),
}};

// Evaluated by the compiler. Entry i must carry index i and the form that ValueFormOf gives for i,
// so exchanging two rows, or giving a real parameter an integer setter, fails the build.
constexpr bool SettersMatchTheTable()
{
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        const TSetter& s = Setters[static_cast<size_t>(i)];
        if (s.Index != i || s.Form != ValueFormOf(i))
            return false;
    }
    return true;
}
static_assert(SettersMatchTheTable(),
              "each index needs the setter that takes its parameter's mirror value");

} // namespace

void CallEditorSetter(TEditorLink& editor, int32_t index, TParamValue value)
{
    if (index >= 0 && index < ParamCount)
        Setters[static_cast<size_t>(index)].Call(editor, value);
}

void ShowParamInEditor(const tParams& params, TEditorLink& editor, int32_t index)
{
    // Tested here as well as in CallEditorSetter, because ParamValueOf would otherwise be asked
    // for the bad index first.
    if (index >= 0 && index < ParamCount)
        CallEditorSetter(editor, index, ParamValueOf(params, index));
}

bool TakeParamFromEditor(tParams& params, const TEditorLink& editor, int32_t index)
{
    if (index < 0 || index >= ParamCount)
        return false;
    const TParamValue mirror = editor.MirrorValue(index);
    // Only these parameters can lead to true. If the set holds 0.5 and the mirror also 0.5,
    // nothing is written and the result is false; with 0.6 in the mirror the value is applied and
    // the caller has to rebuild.
    if (ParamInfo(index).FeedsQuantiser)
    {
        // Releasing a knob that did not move rebuilds nothing.
        if (SameValue(ValueFormOf(index), mirror, ParamValueOf(params, index)))
            return false;
        ApplyParamValue(params, index, mirror);
        return true;
    }
    // Applied even when the value is unchanged, as no rebuild depends on it.
    ApplyParamValue(params, index, mirror);
    return false;
}

} // namespace quillorn
