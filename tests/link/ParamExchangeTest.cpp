// One parameter between a parameter set and an editor: which setter each
// index reaches with which value, and what taking a value back does.

#include "link/ParamExchange.h"
#include "common/FakeEditor.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// The editor's setter of each host index, in index order.
const char* const SetterNames[ParamCount] = {
    "SetTracking",   "SetTuning",      "SetMiddleA",    "SetScale",      "SetOsc1Wave",
    "SetOsc1Octave", "SetOsc2Wave",    "SetOsc2Octave", "SetOsc2Detune", "SetOsc2Level",
    "SetFmtDrive",   "SetFmtPosition", "SetFmtWidth",   "SetFmtShift",   "SetFmtBlend",
    "SetPoles",      "SetCutoff",      "SetResonance",  "SetFiltFollow", "SetFiltAttack",
    "SetPitchTrack", "SetEnvFollow",   "SetEnvAttack",  "SetOscComb",    "SetZeroCrossings",
    "SetEnvGain"};

// Each index shows its own setter the normalised value of a real parameter
// and the typed value of the others, whatever the scaling.
TEST(ParamExchange, EachIndexReachesItsSetterWithItsMirrorValue)
{
    BuildFactoryPresets();
    tParams p;
    p.LoadFromText(FactoryPresetText(9)); // FM, zero crossings, octaves 1 and -1
    // Sets bits 0, 4, 7 and 11 of the note set; the editor must receive this same mask, not its
    // normalised value.
    p.ScaleStr().SetNotes(0x0891);
    TFakeEditor editor;
    for (int32_t i = 0; i < ParamCount; ++i)
        ShowParamInEditor(p, editor, i);
    // Together with the names below, this proves one setter call for each index. It is an ASSERT
    // because the loop and the lambda index Calls without a bounds check.
    ASSERT_EQ(editor.Calls.size(), static_cast<size_t>(ParamCount));
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(editor.Calls[static_cast<size_t>(i)].What, SetterNames[i]) << i;

    // The indexes were shown in ascending order, so call i belongs to parameter i. The lambda
    // reads Calls by reference and is of use only until the list is cleared.
    auto value = [&](int32_t i) { return editor.Calls[static_cast<size_t>(i)].Value; };
    EXPECT_EQ(value(piMiddleA).Real, p.MiddleA().Value()) << "0.5, not 440 Hz";
    EXPECT_EQ(value(piOsc2Det).Real, p.Osc2Det().Value());
    EXPECT_EQ(value(piAmpGain).Real, 0.45f);
    EXPECT_EQ(value(piScaleStr).Notes(), 0x0891);
    EXPECT_EQ(value(piOsc1Oct).Typed, 1);
    EXPECT_EQ(value(piOsc2Oct).Typed, -1);
    EXPECT_EQ(value(piFilePoles).Typed, 1);
    EXPECT_EQ(value(piOsc1Wave).Typed, 1);
    EXPECT_EQ(value(piOsc2Wave).Typed, 2);
    EXPECT_EQ(value(piOscCombMode).Byte(), 1);
    EXPECT_TRUE(value(piZeroCrossing).Flag());

    // Emptied first, so that any call found afterwards can only come from the two indexes just
    // outside 0..ParamCount - 1.
    editor.Calls.clear();
    ShowParamInEditor(p, editor, ParamCount);
    ShowParamInEditor(p, editor, -1);
    EXPECT_TRUE(editor.Calls.empty());
}

TEST(ParamExchange, TakingFromTheMirrorUsesEachKindsSetter)
{
    tParams p;
    TFakeEditor editor;
    // Writes the mirror first, because TakeParamFromEditor reads the value from there. The results
    // below are false although the parameters change: true is kept for a changed quantiser input,
    // as the next test shows.
    auto take = [&](int32_t index, TParamValue v)
    {
        editor.Mirror[static_cast<size_t>(index)] = v;
        return TakeParamFromEditor(p, editor, index);
    };
    EXPECT_FALSE(take(piFiltAmt, TParamValue::OfReal(0.7f)));
    EXPECT_EQ(p.FiltAmt().Value(), 0.7f);
    EXPECT_FALSE(take(piOsc1Oct, TParamValue::OfInteger(-1)));
    EXPECT_EQ(p.Osc1Oct().IntValue(), -1);
    // The typed value is stored normalised: octave -1 lies a quarter of the way up the range.
    EXPECT_EQ(p.Osc1Oct().Value(), 0.25f);
    EXPECT_FALSE(take(piFilePoles, TParamValue::OfInteger(2)));
    // The integer is a step, not a number of poles: step 2 is the middle one, at 0.5.
    EXPECT_EQ(p.FilePoles().Value(), 0.5f);
    EXPECT_FALSE(take(piOsc2Wave, TParamValue::OfInteger(1)));
    EXPECT_EQ(p.Osc2Wave().Wave(), 1);
    EXPECT_EQ(p.Osc2Wave().Value(), 0.5f);
    EXPECT_FALSE(take(piOscCombMode, TParamValue::OfByte(2)));
    EXPECT_EQ(p.OscCombMode().Value(), 1.0f);
    EXPECT_FALSE(take(piZeroCrossing, TParamValue::OfFlag(true)));
    EXPECT_EQ(p.ZeroCrossing().Value(), 1.0f);
    EXPECT_FALSE(take(piAmpGain, TParamValue::OfReal(0.45f)));
    // The gain scales as 2 * 0.45 - 1 = -0.1, compared with a tolerance because the result is
    // rounded.
    EXPECT_FLOAT_EQ(p.AmpGain().Scaled(), -0.1f);
    EXPECT_FALSE(TakeParamFromEditor(p, editor, ParamCount));
}

// Middle A and the scale rebuild the quantiser only when the mirror differs.
TEST(ParamExchange, QuantiserInputsAreTakenOnlyWhenTheyDiffer)
{
    tParams p;
    TFakeEditor editor;
    // A new parameter set holds 0 for middle A, so this mirror value changes nothing.
    editor.Mirror[static_cast<size_t>(piMiddleA)] = TParamValue::OfReal(0.0f);
    EXPECT_FALSE(TakeParamFromEditor(p, editor, piMiddleA)) << "equal to the value";
    editor.Mirror[static_cast<size_t>(piMiddleA)] = TParamValue::OfReal(1.0f);
    EXPECT_TRUE(TakeParamFromEditor(p, editor, piMiddleA));
    // Scaled as 436 + 8 * value: 1.0 gives 444 Hz, and 0.5 would give 440 Hz.
    EXPECT_EQ(p.MiddleA().Scaled(), 444.0f);
    // The mirror still holds 1.0, which the parameter now has too, so a repeated take asks for no
    // second rebuild.
    EXPECT_FALSE(TakeParamFromEditor(p, editor, piMiddleA));

    editor.Mirror[static_cast<size_t>(piScaleStr)] = TParamValue::OfNotes(0x0089);
    EXPECT_TRUE(TakeParamFromEditor(p, editor, piScaleStr));
    EXPECT_EQ(p.ScaleStr().Notes(), 0x0089);
    // 0x0089 is 128 + 8 + 1 = 137, and the twelve-bit set is normalised by 4096. Dividing by a
    // power of two is exact in a float, so EXPECT_EQ is enough.
    EXPECT_EQ(p.ScaleStr().Value(), 137.0f / 4096.0f);
    EXPECT_FALSE(TakeParamFromEditor(p, editor, piScaleStr));
}

TEST(ParamExchange, WithoutAnEffectPushingDoesNothing)
{
    TFakeEditor editor;
    EXPECT_EQ(editor.Effect(), nullptr);
    // With a null Effect(), the edit has no effect to reach and the update has none to read, so
    // both must return without calling a setter.
    editor.Edit(piFiltAmt, TParamValue::OfReal(0.5f));
    editor.UpdateFromEffect();
    EXPECT_TRUE(editor.Calls.empty());
}

} // namespace
} // namespace quillorn
