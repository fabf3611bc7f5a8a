// Faceplate values: the units a user reads, converted to normalised values
// through each kind's own arithmetic.

#include "params/FaceplateValue.h"
#include "params/FactoryPresets.h"
#include "params/ParamTable.h"
#include "params/ParamValue.h"
#include "params/tParams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace quillorn
{
namespace
{

TEST(FaceplateValue, RangesAreTheFaceplateUnits)
{
    struct Case
    {
        int32_t Index;
        float Min, Max;
        bool Integer;
    };
    const Case cases[] = {
        {piFollowThrsh, 0, 1, false}, {piMiddleA, 436, 444, false}, {piOsc1Oct, -2, 2, true},
        {piOsc1Wave, 0, 2, true},     {piFilePoles, 2, 6, true},    {piOscCombMode, 0, 2, true},
        {piZeroCrossing, 0, 1, true}, {piAmpGain, -20, 20, false},  {piOsc2Det, -3, 3, false},
        {piMorphWidth, -1, 1, false}, {piScaleStr, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Index);
        const TFaceplateRange r = FaceplateRange(c.Index);
        EXPECT_EQ(r.Min, c.Min);
        EXPECT_EQ(r.Max, c.Max);
        EXPECT_EQ(r.Integer, c.Integer);
    }
}

// Every value a typed setter can give comes back exactly from its faceplate
// value, and the faceplate value is what the kind's typed value shows.
TEST(FaceplateValue, TypedValuesComeBackExactly)
{
    tParams params;
    for (int32_t index = 0; index < ParamCount; ++index)
    {
        const TParamInfo& p = ParamInfo(index);
        if (p.Kind == pkBasic || p.Kind == pkScaledReal || p.Kind == pkNoteSet)
            continue;
        for (int32_t typed = static_cast<int32_t>(p.Min); typed <= static_cast<int32_t>(p.Max);
             ++typed)
        {
            SCOPED_TRACE(::testing::Message() << index << " typed " << typed);
            ApplyParamValue(params, index, TParamValue::OfInteger(typed));
            const float v = params.Items(index).Value();
            const float x = FaceplateFromNormalised(index, v);
            EXPECT_EQ(x, static_cast<float>(typed) * p.Display.Factor);
            EXPECT_EQ(std::bit_cast<uint32_t>(NormalisedFromFaceplate(index, x)),
                      std::bit_cast<uint32_t>(v));
        }
    }
    // The poles between the steps round half to even: 3 gives 4 poles, 5 too.
    EXPECT_EQ(NormalisedFromFaceplate(piFilePoles, 3.0f), 0.5f);
    EXPECT_EQ(NormalisedFromFaceplate(piFilePoles, 5.0f), 0.5f);
    EXPECT_EQ(NormalisedFromFaceplate(piFilePoles, 5.1f), 1.0f);
}

TEST(FaceplateValue, ScaledRealsAreTheirUnits)
{
    EXPECT_EQ(FaceplateFromNormalised(piMiddleA, 0.5f), 440.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piMiddleA, 440.0f), 0.5f);
    EXPECT_EQ(NormalisedFromFaceplate(piMiddleA, 444.0f), 1.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piAmpGain, 0.0f), 0.5f); // gain 1
    EXPECT_EQ(NormalisedFromFaceplate(piAmpGain, -2.0f), 0.45f);
    EXPECT_EQ(NormalisedFromFaceplate(piAmpGain, 20.0f), 1.0f); // gain 10
    EXPECT_NEAR(FaceplateFromNormalised(piAmpGain, 0.45f), -2.0f, 1e-5f);
    EXPECT_NEAR(FaceplateFromNormalised(piOsc2Det, 0.391f), -0.654f, 1e-5f); // percent
}

// Out of range values are held at the ends, NaN at the low end; no kind sees
// them.
TEST(FaceplateValue, OutOfRangeValuesAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NormalisedFromFaceplate(piMiddleA, 1e9f), 1.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piMiddleA, nan), 0.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piOsc1Oct, -7.0f), 0.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piOsc1Wave, 1e30f), 1.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piFollowThrsh, -0.5f), 0.0f);
    EXPECT_EQ(NormalisedFromFaceplate(piZeroCrossing, nan), 0.0f);
}

// Each factory preset's values, through their faceplate values, give every
// parameter the typed value the settings text gives it.
TEST(FaceplateValue, FactoryPresetsKeepTheirTypedValues)
{
    for (int preset = 1; preset <= FactoryPresetCount; ++preset)
    {
        tParams original;
        original.LoadFromText(FactoryPresetText(preset));
        tParams back;
        for (int32_t i = 0; i < ParamCount; ++i)
        {
            if (i == piScaleStr)
                continue;
            const float v = original.Items(i).Value();
            back.Items(i).SetValue(NormalisedFromFaceplate(i, FaceplateFromNormalised(i, v)));
        }
        for (int32_t i = 0; i < ParamCount; ++i)
        {
            if (i != piScaleStr)
            {
                EXPECT_EQ(ParamValueOf(back, i).Typed, ParamValueOf(original, i).Typed)
                    << "preset " << preset << ", parameter " << i;
            }
        }
        EXPECT_FLOAT_EQ(back.MiddleA().Scaled(), original.MiddleA().Scaled());
        EXPECT_EQ(back.AmpGain().Scaled(), original.AmpGain().Scaled()) << preset;
        EXPECT_EQ(back.Osc2Det().Scaled(), original.Osc2Det().Scaled()) << preset;
    }
}

TEST(FaceplateValue, NoteToggles)
{
    TNoteSet notes = 0;
    notes = WithNote(notes, 0, true);
    notes = WithNote(notes, 3, true);
    notes = WithNote(notes, 11, true);
    notes = WithNote(notes, 3, false);
    notes = WithNote(notes, 12, true); // no such note
    EXPECT_EQ(notes, TNoteSet(0x801));
    EXPECT_TRUE(HasNote(notes, 11));
    EXPECT_FALSE(HasNote(notes, 3));
    EXPECT_FALSE(HasNote(0xFFFF, 12));
}

} // namespace
} // namespace quillorn
