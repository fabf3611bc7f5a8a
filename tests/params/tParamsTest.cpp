/*
 * Fixes how a tParams set is laid out: which parameter sits at which host index, with its name,
 * class and range, and which one each settings field reaches. The typed accessors and Items must
 * lead to the same objects, because a host writes normalised values through Items and the typed
 * readings are then taken through the accessors. The last test turns to the static parameter table
 * and checks the ranges and names meant for display. The expected tables are written out by hand,
 * so a changed order or range in the code shows up here.
 */
#include "params/tParams.h"
#include "params/SettingsText.h"

#include <gtest/gtest.h>

#include <string>

namespace quillorn
{
namespace
{

// Stands for the concrete parameter classes, so that a table row can name the class it expects.
enum TKind
{
    kBasic,
    kReal,
    kInt,
    kNotes,
    kWave,
    kLogical,
    kComb
};

// Tries the classes in turn. kComb is what remains and is not tested for, so a class unknown to
// this function would also be reported as kComb.
TKind KindOf(const tBaseParam& p)
{
    if (dynamic_cast<const tBasicParam*>(&p))
        return kBasic;
    if (dynamic_cast<const tScaledRealParam*>(&p))
        return kReal;
    if (dynamic_cast<const tScaledIntParam*>(&p))
        return kInt;
    if (dynamic_cast<const tNoteSetParam*>(&p))
        return kNotes;
    if (dynamic_cast<const tWaveFormParam*>(&p))
        return kWave;
    if (dynamic_cast<const tLogicalParam*>(&p))
        return kLogical;
    return kComb;
}

// Min and Max are compared for kReal and kInt rows only; the zeros in the other rows are fillers.
struct TEntry
{
    const char* Name;
    TKind Kind;
    float Min, Max;
};

// Host order.
const TEntry HostOrder[ParamCount] = {
    {"FollowThrsh ", kBasic, 0, 0},    {"Tuning      ", kBasic, 0, 0},
    {"MiddleA     ", kReal, 436, 444}, {"ScaleStr    ", kNotes, 0, 0},
    {"Osc1Wave    ", kWave, 0, 0},     {"Osc1Oct     ", kInt, -2, 2},
    {"Osc2Wave    ", kWave, 0, 0},     {"Osc2Oct     ", kInt, -2, 2},
    {"Osc2Det     ", kReal, -1, 1},    {"Osc2Vol     ", kBasic, 0, 0},
    {"Morph Shift ", kBasic, 0, 0},    {"Morph Drive ", kBasic, 0, 0},
    {"Morph Pos   ", kBasic, 0, 0},    {"Morph Width ", kReal, -1, 1},
    {"Vcdr Blend  ", kBasic, 0, 0},    {"FilePoles   ", kInt, 1, 3},
    {"FiltAmt     ", kBasic, 0, 0},    {"FiltRes     ", kBasic, 0, 0},
    {"FiltFollow  ", kBasic, 0, 0},    {"FiltSmear   ", kBasic, 0, 0},
    {"FiltPTrack  ", kBasic, 0, 0},    {"AmpFollow   ", kBasic, 0, 0},
    {"AmpSmear    ", kBasic, 0, 0},    {"OscCombMode ", kComb, 0, 0},
    {"ZeroCrossing", kLogical, 0, 0},  {"AmpGain     ", kReal, -1, 1},
};

TEST(tParams, ItemsInHostOrderWithNamesKindsAndRanges)
{
    const tParams params;
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        const TEntry& e = HostOrder[i];
        const tBaseParam& p = params.Items(i);
        EXPECT_EQ(p.Name(), e.Name) << i;
        // Names are padded with blanks to twelve characters, and the blanks belong to the name.
        EXPECT_EQ(p.Name().size(), 12u);
        // This has to be an ASSERT: the casts below are unchecked, and on an object of another
        // class they would be undefined behaviour.
        ASSERT_EQ(KindOf(p), e.Kind) << i;
        if (e.Kind == kReal)
        {
            EXPECT_EQ(static_cast<const tScaledRealParam&>(p).Min(), e.Min) << i;
            EXPECT_EQ(static_cast<const tScaledRealParam&>(p).Max(), e.Max) << i;
        }
        if (e.Kind == kInt)
        {
            EXPECT_EQ(static_cast<const tScaledIntParam&>(p).Min(), e.Min) << i;
            EXPECT_EQ(static_cast<const tScaledIntParam&>(p).Max(), e.Max) << i;
        }
    }
}

// The settings fields visit the parameters in the order of creation.
TEST(tParams, SettingsFieldsFollowTheCreationOrder)
{
    // This order differs from the host order: ZeroCrossing is field 2 but item 24, and OscCombMode
    // is field 12 but item 23. Fields count from 1 and the array from 0, hence the field - 1
    // below.
    const char* const creation[] = {"FollowThrsh ", "ZeroCrossing", "Tuning      ", "MiddleA     ",
                                    "ScaleStr    ", "Osc1Wave    ", "Osc1Oct     ", "Osc2Wave    ",
                                    "Osc2Oct     ", "Osc2Det     ", "Osc2Vol     ", "OscCombMode ",
                                    "Morph Shift ", "Morph Drive ", "Morph Pos   ", "Morph Width ",
                                    "Vcdr Blend  ", "FilePoles   ", "FiltAmt     ", "FiltRes     ",
                                    "FiltFollow  ", "FiltSmear   ", "FiltPTrack  ", "AmpFollow   ",
                                    "AmpSmear    ", "AmpGain     "};
    const tParams params;
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        EXPECT_EQ(params.Items(SettingFieldIndex(field)).Name(), creation[field - 1]) << field;
}

// Addresses are compared, not values, because in a new set all the values are zero and a mixed-up
// pair would go unnoticed.
TEST(tParams, RoleAccessorsAreTheItems)
{
    tParams p;
    const std::pair<const tBaseParam*, int32_t> roles[] = {
        {&p.FollowThrsh(), piFollowThrsh},   {&p.Tuning(), piTuning},
        {&p.MiddleA(), piMiddleA},           {&p.ScaleStr(), piScaleStr},
        {&p.Osc1Wave(), piOsc1Wave},         {&p.Osc1Oct(), piOsc1Oct},
        {&p.Osc2Wave(), piOsc2Wave},         {&p.Osc2Oct(), piOsc2Oct},
        {&p.Osc2Det(), piOsc2Det},           {&p.Osc2Vol(), piOsc2Vol},
        {&p.MorphShift(), piMorphShift},     {&p.MorphDrive(), piMorphDrive},
        {&p.MorphPos(), piMorphPos},         {&p.MorphWidth(), piMorphWidth},
        {&p.VcdrBlend(), piVcdrBlend},       {&p.FilePoles(), piFilePoles},
        {&p.FiltAmt(), piFiltAmt},           {&p.FiltRes(), piFiltRes},
        {&p.FiltFollow(), piFiltFollow},     {&p.FiltSmear(), piFiltSmear},
        {&p.FiltPTrack(), piFiltPTrack},     {&p.AmpFollow(), piAmpFollow},
        {&p.AmpSmear(), piAmpSmear},         {&p.OscCombMode(), piOscCombMode},
        {&p.ZeroCrossing(), piZeroCrossing}, {&p.AmpGain(), piAmpGain},
    };
    for (const auto& [role, index] : roles)
        EXPECT_EQ(role, &p.Items(index)) << index;
    // The const overloads are separate functions and must give the same object too.
    const tParams& constant = p;
    EXPECT_EQ(&constant.Items(piAmpGain), &constant.AmpGain());
}

// The typed readings are zero as well, even where the range excludes it: MiddleA reads 0 and not
// 436, and FilePoles 0 and not 1. They come into range once a value has been set or a text loaded.
TEST(tParams, ConstructedSetHoldsZeros)
{
    const tParams p;
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(p.Items(i).Value(), 0.0f) << i;
    EXPECT_EQ(p.MiddleA().Scaled(), 0.0f);
    EXPECT_EQ(p.FilePoles().IntValue(), 0);
    EXPECT_EQ(p.ScaleStr().Notes(), 0);
    EXPECT_FALSE(p.ZeroCrossing().Flag());
    EXPECT_EQ(p.PresetName(), "");
}

TEST(tParams, HostValuesReachTheTypedValues)
{
    tParams p;
    const std::pair<float, int32_t> poles[] = {{0.5f, 2}, {0.75f, 2}, {1.0f, 3}, {0.0f, 1}};
    for (const auto& [v, n] : poles)
    {
        p.Items(piFilePoles).SetValue(v);
        EXPECT_EQ(p.FilePoles().IntValue(), n) << v;
    }
    p.Items(piAmpGain).SetValue(0.45f);
    EXPECT_FLOAT_EQ(p.AmpGain().Scaled(), -0.1f);
    p.Items(piOscCombMode).SetValue(1.0f);
    EXPECT_EQ(p.OscCombMode().GetText(), "Ring mod");
}

// The numbers a user reads on the faceplate, from the typed ranges.
TEST(ParamTable, DisplayRangesAreTheFaceplates)
{
    // Low and High are the typed range after the display factor, not the typed range itself.
    struct TCase
    {
        int32_t Index;
        const char* Unit;
        float Low, High;
    };
    // The typed range times the factor gives the numbers shown: poles 1..3 become 2..6 with a
    // factor of 2, and the gain's -1..1 becomes -20..20 with a factor of 20. Parameters without a
    // unit have an empty string.
    const TCase cases[] = {
        {piMiddleA, "Hz", 436, 444},   {piAmpGain, "dB", -20, 20},    {piFilePoles, "poles", 2, 6},
        {piOsc1Oct, "octaves", -2, 2}, {piOsc2Oct, "octaves", -2, 2}, {piOsc2Det, "%", -3, 3},
        {piFiltAmt, "", 0, 1},
    };
    for (const TCase& c : cases)
    {
        const TParamInfo& p = ParamInfo(c.Index);
        EXPECT_EQ(p.Display.Form, dfNumber) << c.Index;
        EXPECT_STREQ(p.Display.Unit, c.Unit) << c.Index;
        EXPECT_EQ(p.Min * p.Display.Factor, c.Low) << c.Index;
        EXPECT_EQ(p.Max * p.Display.Factor, c.High) << c.Index;
    }
    // Names are indexed by the typed code, so entry 1 is the text for a flag that is on, or for
    // mode 1.
    EXPECT_STREQ(ParamInfo(piZeroCrossing).Display.Names[1], "Zero crossings");
    EXPECT_STREQ(ParamInfo(piOscCombMode).Display.Names[1], "FM 1<-2");
    EXPECT_EQ(ParamInfo(piScaleStr).Display.Form, dfNotes);
}

} // namespace
} // namespace quillorn
