/*
 * Pushes normalised floats into the parameter kinds and checks the typed readings and texts that
 * come out, then sets typed values and checks the floats they turn into. The table tests on
 * parameters build a fresh object for each row, so no row depends on the one before. The later
 * tests call the free functions for note masks and text directly. Values beyond 0..1, NaN and huge
 * numbers are among the inputs because the conversions do not clamp, and their results are part of
 * what is fixed here.
 */
#include "params/NoteSet.h"
#include "params/ParamText.h"
#include "params/tBasicParam.h"
#include "params/tLogicalParam.h"
#include "params/tNoteSetParam.h"
#include "params/tOscCombParam.h"
#include "params/tScaledIntParam.h"
#include "params/tScaledRealParam.h"
#include "params/tWaveFormParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quillorn
{
namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Huge = std::numeric_limits<float>::max();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A new parameter has a zero value and a zero typed reading, and the two need not agree:
// SetValue(0) on the 1..3 integer would give 1, but before any setter runs it reads 0. Names keep
// their padding blanks.
TEST(ParamKinds, ConstructedKindsHoldZeroAndTheirName)
{
    tScaledRealParam real("MiddleA     ", 436, 444);
    tScaledIntParam integer("FilePoles   ", 1, 3);
    tNoteSetParam notes("ScaleStr    ");
    tWaveFormParam wave("Osc1Wave    ");
    tLogicalParam flag("ZeroCrossing");
    tOscCombParam mode("OscCombMode ");
    EXPECT_EQ(real.Name(), "MiddleA     ");
    EXPECT_EQ(real.Scaled(), 0.0f);   // not Min
    EXPECT_EQ(integer.IntValue(), 0); // outside Min..Max until set
    EXPECT_EQ(notes.Notes(), 0);
    EXPECT_EQ(wave.Wave(), 0);
    EXPECT_FALSE(flag.Flag());
    EXPECT_EQ(mode.Mode(), 0);
    for (const tBaseParam* p :
         {static_cast<const tBaseParam*>(&real), static_cast<const tBaseParam*>(&integer),
          static_cast<const tBaseParam*>(&notes)})
        EXPECT_EQ(p->Value(), 0.0f);
}

struct TRealCase
{
    float Min, Max, V, Scaled;
};

// The reading is Min + V x (Max - Min): 436 + 0.5 x 8 = 440, and 1.5 runs on past Max to 448. With
// -1..1 the largest float is doubled, which overflows to infinity. The table's finite results are
// exact in binary, so plain equality works.
TEST(ParamKinds, ScaledRealMapsLinearlyWithoutClamping)
{
    const TRealCase cases[] = {
        {436, 444, 0.5f, 440},  {436, 444, 0, 436},   {436, 444, 1, 444}, {436, 444, 1.5f, 448},
        {-1, 1, -0.25f, -1.5f}, {-1, 1, 0.75f, 0.5f}, {-1, 1, Huge, Inf}, {-1, 1, -Huge, -Inf},
    };
    for (const TRealCase& c : cases)
    {
        tScaledRealParam p("p", c.Min, c.Max);
        p.SetValue(c.V);
        EXPECT_EQ(p.Value(), c.V);
        EXPECT_EQ(p.Scaled(), c.Scaled) << c.Min << ".." << c.Max << " at " << c.V;
    }
    // 0.45 has no exact binary form, so -1 + 0.45 x 2 is compared within a few float steps of -0.1
    // instead of exactly.
    tScaledRealParam gain("g", -1, 1);
    gain.SetValue(0.45f);
    EXPECT_FLOAT_EQ(gain.Scaled(), -0.1f);
    // NaN equals nothing, itself included, so it cannot be a row of the table above and needs
    // isnan.
    tScaledRealParam nan("n", -1, 1);
    nan.SetValue(NaN);
    EXPECT_TRUE(std::isnan(nan.Scaled()));
}

struct TIntCase
{
    int32_t Min, Max;
    float V;
    int32_t Int;
};

TEST(ParamKinds, ScaledIntRoundsHalvesToEvenAndSaturates)
{
    constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
    const TIntCase cases[] = {
        {-2, 2, 0.375f, 0}, {-2, 2, 0.625f, 0},   {-2, 2, 0.875f, 2},   {-2, 2, 0.125f, -2},
        {-2, 2, 0.5f, 0},   {-2, 2, 1, 2},        {-2, 2, 1.5f, 4},     {1, 3, 0.25f, 2},
        {1, 3, 0.75f, 2},   {1, 3, 0.5f, 2},      {1, 3, 1, 3},         {1, 3, 0, 1},
        {1, 3, NaN, 0},     {1, 3, Huge, IntMax}, {1, 3, -Inf, IntMin},
    };
    for (const TIntCase& c : cases)
    {
        tScaledIntParam p("p", c.Min, c.Max);
        p.SetValue(c.V);
        EXPECT_EQ(p.IntValue(), c.Int) << c.Min << ".." << c.Max << " at " << c.V;
        EXPECT_EQ(p.GetText(), std::to_string(c.Int));
    }
}

TEST(ParamKinds, SetIntNormalisesUnclampedAndKeepsValueOfAnEmptyRange)
{
    tScaledIntParam octave("o", -2, 2);
    octave.SetInt(-1);
    EXPECT_EQ(octave.Value(), 0.25f);
    tScaledIntParam poles("p", 1, 3);
    poles.SetInt(2);
    EXPECT_EQ(poles.Value(), 0.5f);
    poles.SetInt(7);
    EXPECT_EQ(poles.IntValue(), 7);
    EXPECT_EQ(poles.Value(), 3.0f);
    tScaledIntParam empty("e", 5, 5);
    empty.SetValue(0.7f);
    empty.SetInt(3);
    EXPECT_EQ(empty.IntValue(), 3);
    EXPECT_EQ(empty.Value(), 0.7f);
}

struct TCodeCase
{
    float V;
    uint8_t Code;
};

// Waveform and combination mode share the mapping: low byte of round(v x 2).
TEST(ParamKinds, CodeKindsTakeTheLowByteOfTheRoundedDouble)
{
    // The ends of the range show the order of steps. -0.5 doubles to -1, whose low byte is 255;
    // 128 doubles to 256, whose low byte is 0. The huge values come out as the low bytes of the
    // largest and smallest int32_t, 255 and 0. 0.75 doubles to 1.5, a tie that goes to the even 2.
    const TCodeCase cases[] = {
        {0, 0},    {0.25f, 0},   {0.5f, 1},   {0.75f, 2}, {1, 2},      {-0.2f, 0},
        {2.0f, 4}, {-0.5f, 255}, {128.0f, 0}, {NaN, 0},   {Huge, 255}, {-Huge, 0},
    };
    for (const TCodeCase& c : cases)
    {
        tWaveFormParam wave("w");
        tOscCombParam mode("m");
        wave.SetValue(c.V);
        mode.SetValue(c.V);
        EXPECT_EQ(wave.Wave(), c.Code) << c.V;
        EXPECT_EQ(mode.Mode(), c.Code) << c.V;
    }
}

// The value is half the code taken as a signed byte: 255 counts as -1 and gives -0.5, 200 counts
// as 200 - 256 = -56 and gives -28. The code itself reads back unchanged as an unsigned byte.
TEST(ParamKinds, CodeSettersReadTheCodeAsASignedByte)
{
    tWaveFormParam wave("w");
    wave.SetWaveIndex(1);
    EXPECT_EQ(wave.Value(), 0.5f);
    EXPECT_EQ(wave.Wave(), 1);
    wave.SetWave(2);
    EXPECT_EQ(wave.Value(), 1.0f);
    wave.SetWave(255);
    EXPECT_EQ(wave.Wave(), 255);
    EXPECT_EQ(wave.Value(), -0.5f);
    tOscCombParam mode("m");
    mode.SetMode(2);
    EXPECT_EQ(mode.Value(), 1.0f);
    mode.SetMode(200);
    EXPECT_EQ(mode.Mode(), 200);
    EXPECT_EQ(mode.Value(), -28.0f);
}

// Codes 0 to 2 have names. Code 3 and the extreme 255 give an empty text instead of failing.
TEST(ParamKinds, CodeTexts)
{
    const char* const waves[] = {"Sawtooth", "Square", "Triangle", ""};
    const char* const modes[] = {"Mixer", "FM 1<-2", "Ring mod", ""};
    for (uint8_t code = 0; code < 4; ++code)
    {
        tWaveFormParam wave("w");
        tOscCombParam mode("m");
        wave.SetWave(code);
        mode.SetMode(code);
        EXPECT_EQ(wave.GetText(), waves[code]);
        EXPECT_EQ(mode.GetText(), modes[code]);
    }
    EXPECT_EQ(WaveToText(255), "");
}

// Exactly 0.5 is still off. NaN is off too, since a comparison with it is false.
TEST(ParamKinds, LogicalIsOnStrictlyAboveOneHalf)
{
    const std::pair<float, bool> cases[] = {{0.5f, false}, {0.5000001f, true}, {1, true},
                                            {0, false},    {NaN, false},       {Inf, true}};
    for (const auto& [v, flag] : cases)
    {
        tLogicalParam p("z");
        p.SetValue(v);
        EXPECT_EQ(p.Flag(), flag) << v;
        EXPECT_EQ(p.GetText(), flag ? "Yes" : "No");
    }
    tLogicalParam p("z");
    p.SetFlag(true);
    EXPECT_EQ(p.Value(), 1.0f);
    p.SetFlag(false);
    EXPECT_EQ(p.Value(), 0.0f);
}

// The value is the mask over 4096: bits 0, 3 and 7 make 1 + 8 + 128 = 137. A value of 1.0 stands
// for 4096, which is bit 12 and lies outside the twelve notes, so it reads back as the empty set.
TEST(ParamKinds, NoteSetParamBothWays)
{
    tNoteSetParam p("s");
    const TNoteSet ace = (1u << 0) | (1u << 3) | (1u << 7);
    p.SetNotes(ace);
    EXPECT_EQ(p.Value(), 137.0f / 4096.0f);
    EXPECT_EQ(p.GetText(), "A,C,E");
    p.SetValue(137.0f / 4096.0f);
    EXPECT_EQ(p.Notes(), ace);
    p.SetValue(1.0f);
    EXPECT_EQ(p.Notes(), 0);
    EXPECT_EQ(p.GetText(), "");
    p.SetNotes(0xFFFF); // the unused bits do not reach the value
    EXPECT_EQ(p.Value(), 4095.0f / 4096.0f);
}

// Dividing by 4096, a power of two, loses nothing in a float, so all masks must come back exactly.
// ASSERT ends the test at the first bad mask instead of reporting thousands.
TEST(NoteSet, EveryMaskSurvivesValueAndText)
{
    for (uint32_t mask = 0; mask < 4096; ++mask)
    {
        const auto notes = static_cast<TNoteSet>(mask);
        ASSERT_EQ(ValueToNoteSet(NoteSetToValue(notes)), notes) << mask;
        ASSERT_EQ(TextToNoteSet(NoteSetToText(notes)), notes) << NoteSetToText(notes);
    }
    EXPECT_EQ(NoteSetToText(0x0FFF), "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab");
    EXPECT_EQ(NoteSetToValue(0x0FFF), 0.999755859375f);
}

TEST(NoteSet, ValueRoundsHalvesToEvenAndKeepsTwelveBits)
{
    EXPECT_EQ(ValueToNoteSet(0.5f / 4096), 0);       // round(0.5) = 0
    EXPECT_EQ(ValueToNoteSet(1.5f / 4096), 2);       // round(1.5) = 2: Bb
    EXPECT_EQ(ValueToNoteSet(2.5f / 4096), 2);       // round(2.5) = 2
    EXPECT_EQ(ValueToNoteSet(-1.0f / 4096), 0x0FFF); // -1 in two's complement
    EXPECT_EQ(ValueToNoteSet(NaN), 0);
}

// A note counts when its name is directly followed by a comma, and the end of the text serves as
// one. That keeps "Bb" from also matching B, and loses the A of "A ,C" where a blank stands
// between. Case matters, and unknown names are passed over.
TEST(NoteSet, TextSearchNeedsTheFollowingComma)
{
    const std::pair<const char*, TNoteSet> cases[] = {
        {"C,E,G", (1u << 3) | (1u << 7) | (1u << 10)},
        {"Bb", 1u << 1},
        {"Eb", 1u << 6},
        {"", 0},
        {"A, C", (1u << 0) | (1u << 3)},
        {"A ,C", 1u << 3},
        {"c,e", 0},
        {"X,A,Hm", 1u << 0},
        {",,, ", 0},
        {"C#,C", (1u << 3) | (1u << 4)},
    };
    for (const auto& [text, notes] : cases)
        EXPECT_EQ(TextToNoteSet(text), notes) << '"' << text << '"';
}

// Modes go by their first two letters in either case, so "Ri" is enough but "F" falls back to 0.
// Switches go by the first letter, y or t; a leading blank already makes the answer false.
TEST(ParamText, ModeAndSwitchReadTheirLeadingLetters)
{
    const std::pair<const char*, uint8_t> modes[] = {
        {"ring mod", 2}, {"Mixer", 0}, {"fm", 1}, {"FM 1<-2", 1}, {"Ri", 2}, {"F", 0}, {"", 0}};
    for (const auto& [text, mode] : modes)
        EXPECT_EQ(OscCombFromText(text), mode) << text;
    const std::pair<const char*, bool> switches[] = {{"Yes", true},   {"y", true},   {"True", true},
                                                     {"t", true},     {"No", false}, {"", false},
                                                     {" Yes", false}, {"1", false}};
    for (const auto& [text, flag] : switches)
        EXPECT_EQ(YesNoFromText(text), flag) << '"' << text << '"';
}

// Fifteen digits are more than a float holds, so the text shows the stored number and not the one
// typed: 0.3f prints as 0.300000011920929. Large values switch to an exponent.
TEST(ParamText, RealTextIsGeneralWithFifteenDigits)
{
    const std::pair<float, const char*> cases[] = {
        {0.3f, "0.300000011920929"}, {1, "1"},     {0, "0"},
        {-0.25f, "-0.25"},           {440, "440"}, {1e20f, "1.00000002004088e+20"},
        {0.45f, "0.449999988079071"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(RealToText(x), text);
    tBasicParam basic("b");
    basic.SetValue(0.75f);
    EXPECT_EQ(basic.GetText(), "0.75");
    tScaledRealParam real("r", 436, 444);
    real.SetValue(0.5f);
    EXPECT_EQ(real.GetText(), "440");
}

} // namespace
} // namespace quillorn
