/*
 * Follows settings text into a tParams set and back out again. A text is a name line and 26
 * fields, parted by bars or line ends; each line is cut down to its value, parsed by the form of
 * its field and stored, and the writer does the reverse. Fields are taken by position, not by key,
 * and reading stops at the first bad number with the earlier fields already changed. Many tests
 * therefore cut a known preset into fields, alter one, join them again and look at which
 * parameters moved. The factory presets and random settings then exercise the whole round trip.
 */
#include "params/SettingsText.h"
#include "params/EConvertError.h"
#include "params/FactoryPresets.h"
#include "params/ParamText.h"
#include "params/tParams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

// The exact text expected of factory preset 1, and the base for the altered texts below. Cut at
// the bars it gives 27 pieces: the name at index 0 and field n at index n.
const std::string Preset1 =
    "Soft Moogy lead|Tracking   = 0.3|ZCrossings = No|Tuning     = 0|MiddleA    = 0.5|"
    "Scale      = A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab|Osc1Wave   = 0|Osc1Octave = 0|Osc2Wave   = 0|"
    "Osc2Octave = 0|Osc2Detune = 0.391|Osc2Level  = 1|OscComb    = Mixer|FmtDrive   = 0.5|"
    "FmtPosition= 0.5|FmtWidth   = 0.75|FmtShift   = 0.5|FmtBlend   = -0|Poles      = 3|"
    "Cutoff     = 0.325|Resonance  = 0.075|FiltFollow = 0.58|FiltAttack = 0.463|"
    "PitchTrack = 0.289|EnvFollow  = 0.8|EnvAttack  = 0|EnvGain    = 0.45";

// Cuts at bars only and keeps an empty last piece, so "a|" gives two pieces here but one line in
// SplitSettingsLines. The list starts with one empty string so that back() is valid from the first
// character on.
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields(1);
    for (char c : text)
    {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Undoes Fields: a bar goes before every piece but the first.
std::string Join(const std::vector<std::string>& fields)
{
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i ? "|" : "") + fields[i];
    return text;
}

// Returns the message of a conversion error, or "no error". The caller's set keeps whatever was
// stored before the error, which the tests then inspect. Exceptions of other types pass through.
std::string ErrorOf(tParams& params, const std::string& text)
{
    try
    {
        params.LoadFromText(text);
    }
    catch (const EConvertError& e)
    {
        return e.what();
    }
    return "no error";
}

// Every value the settings text carries, compared exactly.
void ExpectSameSetting(const tParams& a, const tParams& b)
{
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(a.Items(i).Value(), b.Items(i).Value()) << i;
    // Equal values do not prove equal typed readings: a new 1..3 integer parameter has value 0 and
    // integer 0, while one set to 1 has value 0 and integer 1. So the typed readings are compared
    // as well.
    EXPECT_EQ(a.ZeroCrossing().Flag(), b.ZeroCrossing().Flag());
    EXPECT_EQ(a.ScaleStr().Notes(), b.ScaleStr().Notes());
    EXPECT_EQ(a.Osc1Wave().Wave(), b.Osc1Wave().Wave());
    EXPECT_EQ(a.Osc2Wave().Wave(), b.Osc2Wave().Wave());
    EXPECT_EQ(a.Osc1Oct().IntValue(), b.Osc1Oct().IntValue());
    EXPECT_EQ(a.Osc2Oct().IntValue(), b.Osc2Oct().IntValue());
    EXPECT_EQ(a.FilePoles().IntValue(), b.FilePoles().IntValue());
    EXPECT_EQ(a.OscCombMode().Mode(), b.OscCombMode().Mode());
}

// Separators end a line instead of standing between two, so "a|" is one line and the empty text
// has none. "\r\n" and "\r|" count as a single end, but "\n\r" counts as two and leaves an empty
// line between.
TEST(SettingsText, LineSplitting)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a|", {"a"}},
        {"|", {""}},
        {"a||b", {"a", "", "b"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r|b", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(SplitSettingsLines(text), lines);
}

// The value starts after the first equals sign, so "a=b=c" gives "b=c", and blanks and control
// characters are trimmed from both ends. A line without an equals sign is returned whole and
// untrimmed.
TEST(SettingsText, ValueOfALine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Tracking   = 0.3 ", "0.3"}, {"a=b=c", "b=c"}, {" no key ", " no key "},
        {"K=\t x \x01", "x"},         {"K=", ""},       {"=", ""},
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(SettingValueOfLine(line), value) << line;
}

// Plain decimal notation with an optional exponent is accepted, with blanks around it but no tab.
// Numbers out of range do not fail: 1e400 becomes infinity and 1e-400 becomes 0. The words inf and
// nan and hexadecimal numbers are refused. 3.4028236e38 is past the midpoint above the largest
// float, so it rounds to infinity.
TEST(SettingsText, RealValues)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, float> good[] = {
        {"0.3", 0.3f},         {"+1.5", 1.5f},   {"1e-3", 0.001f},
        {"1E+2", 100.0f},      {".5", 0.5f},     {"1.", 1.0f},
        {"  0.25  ", 0.25f},   {"-2", -2.0f},    {"1e400", Inf},
        {"-1e400", -Inf},      {"1e-400", 0.0f}, {"3.4028235e38", 3.4028235e38f},
        {"3.4028236e38", Inf},
    };
    for (const auto& [text, x] : good)
        EXPECT_EQ(ParseSettingReal(text), x) << text;
    // -0 compares equal to 0, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(ParseSettingReal("-0")));
    for (const char* bad :
         {"", "0,3", "abc", "inf", "nan", "1e", "0x10", "1 2", "-", ".", "1.5x", "+-1", "\t1"})
        EXPECT_THROW(ParseSettingReal(bad), EConvertError) << bad;
    // EXPECT_THROW does not look at the message, so the exception is caught by hand. FAIL covers
    // the case that nothing is thrown.
    try
    {
        ParseSettingReal("0,3");
        FAIL();
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), "'0,3' is not a valid floating point value");
    }
}

// Stricter than the real parser: even surrounding blanks are refused. 2147483648 is one more than
// int32_t holds and is an error, not a wrapped or limited number.
TEST(SettingsText, IntegerValues)
{
    const std::pair<const char*, int32_t> good[] = {
        {"3", 3},
        {"-2", -2},
        {"+7", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()}};
    for (const auto& [text, i] : good)
        EXPECT_EQ(ParseSettingInteger(text), i) << text;
    for (const char* bad : {"", "1.0", " 3", "2147483648", "+-1", "0x10", "1e2", "-", "3 "})
        EXPECT_THROW(ParseSettingInteger(bad), EConvertError) << bad;
    try
    {
        ParseSettingInteger("x");
        FAIL();
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

// Keys match in any letter case but must otherwise be exact, so a trailing blank gives -1. Field
// 12 answers to two keys, RingMod and OscComb. Padding fills the key to 11 characters before "= ",
// which makes 13 in all; FmtPosition already has 11 and gets no blanks. Numbers outside 1..26 give
// an empty key or the index -1.
TEST(SettingsText, FieldKeys)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"Tracking", 1},     {"tracking", 1}, {"RINGMOD", 12},   {"OscComb", 12}, {"oscCOMB", 12},
        {"FmtPosition", 14}, {"EnvGain", 26}, {"Tracking ", -1}, {"", -1},        {"Bogus", -1}};
    for (const auto& [key, field] : cases)
        EXPECT_EQ(FindSettingField(key), field) << key;
    EXPECT_EQ(PaddedSettingKey("Tracking"), "Tracking   = ");
    EXPECT_EQ(PaddedSettingKey("FmtPosition"), "FmtPosition= ");
    EXPECT_STREQ(SettingFieldKey(0), "");
    EXPECT_EQ(SettingFieldIndex(27), -1);
}

// Ties the form table to the classes in tParams. sfReal serves two classes, the basic and the
// scaled real one; the other forms have one each. The switch has no default, so a new form would
// pass unchecked until it gets a case here.
TEST(SettingsText, EveryFieldFormMatchesItsParameterKind)
{
    tParams p;
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
    {
        const tBaseParam* param = &p.Items(SettingFieldIndex(field));
        switch (SettingFieldForm(field))
        {
        case sfReal:
            EXPECT_TRUE(dynamic_cast<const tBasicParam*>(param) ||
                        dynamic_cast<const tScaledRealParam*>(param))
                << field;
            break;
        case sfSwitch:
            EXPECT_TRUE(dynamic_cast<const tLogicalParam*>(param)) << field;
            break;
        case sfNoteList:
            EXPECT_TRUE(dynamic_cast<const tNoteSetParam*>(param)) << field;
            break;
        case sfWaveCode:
            EXPECT_TRUE(dynamic_cast<const tWaveFormParam*>(param)) << field;
            break;
        case sfInteger:
            EXPECT_TRUE(dynamic_cast<const tScaledIntParam*>(param)) << field;
            break;
        case sfModeText:
            EXPECT_TRUE(dynamic_cast<const tOscCombParam*>(param)) << field;
            break;
        }
    }
}

// Numbers are stored without a range check, so 7 poles are kept although the range is 1..3.
// Switches and note lists cannot fail: an empty text means off, and a list with no known note
// means no notes. The numeric fields throw on text they cannot read.
TEST(SettingsText, ApplyingOneField)
{
    tParams p;
    ApplySettingField(p, 7, "-1");
    EXPECT_EQ(p.Osc1Oct().IntValue(), -1);
    EXPECT_EQ(p.Osc1Oct().Value(), 0.25f);
    ApplySettingField(p, 6, "2");
    EXPECT_EQ(p.Osc1Wave().Wave(), 2);
    ApplySettingField(p, FindSettingField("OscComb"), "fm");
    EXPECT_EQ(p.OscCombMode().Mode(), 1);
    ApplySettingField(p, 18, "7"); // unchecked
    EXPECT_EQ(p.FilePoles().IntValue(), 7);
    ApplySettingField(p, 2, "");
    EXPECT_FALSE(p.ZeroCrossing().Flag());
    ApplySettingField(p, 5, " , ,");
    EXPECT_EQ(p.ScaleStr().Notes(), 0);
    EXPECT_THROW(ApplySettingField(p, 1, "0,3"), EConvertError);
    EXPECT_THROW(ApplySettingField(p, 9, "1.0"), EConvertError);
}

// At most three decimals are written and trailing zeros dropped, but the minus sign stays even
// when the digits round to zero: -0.0001 gives "-0". 0.0625 is an exact tie and goes to the even
// 0.062. 0.9995f is stored slightly below 0.9995, so it becomes 0.999 and not 1.
TEST(SettingsText, ValueFormatting)
{
    const std::pair<float, const char*> cases[] = {{0.3f, "0.3"},      {1, "1"},
                                                   {0.45f, "0.45"},    {-0.0001f, "-0"},
                                                   {-2, "-2"},         {0.3914f, "0.391"},
                                                   {0, "0"},           {100, "100"},
                                                   {0.0625f, "0.062"}, {1234.5678f, "1234.568"},
                                                   {0.9995f, "0.999"}, {-0.0f, "-0"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(FormatSettingValue(x), text) << x;
}

TEST(SettingsText, WriterLayout)
{
    const std::string text = FormatSettingsText(tParams());
    // rfind with position 0 can match only at the start, so this tests the prefix. The writer puts
    // PresetN where the name belongs.
    EXPECT_EQ(text.rfind("PresetN|Tracking   = 0|ZCrossings = No|Tuning     = 0|", 0), 0u);
    const std::vector<std::string> fields = Fields(text);
    ASSERT_EQ(fields.size(), 27u);
    // Field 0 is the name, so keys start at index 1; 13 is the width of a padded key with its
    // equals sign and blank.
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        EXPECT_EQ(fields[field].substr(0, 13), PaddedSettingKey(SettingFieldKey(field)));
    // The writer uses the key RingMod for field 12, while preset 1 carries OscComb. Both are
    // readable because the reader goes by position.
    EXPECT_EQ(fields[12], "RingMod    = Mixer");
    EXPECT_EQ(fields[5], "Scale      = ");
}

TEST(FactoryPresets, TextsAndNames)
{
    BuildFactoryPresets();
    // The address is kept to show that a second build leaves the stored texts where they are, so
    // references to them stay valid. Presets count from 1, and the numbers 0 and 11 give an empty
    // text.
    const std::string* first = &FactoryPresetText(1);
    BuildFactoryPresets();
    EXPECT_EQ(first, &FactoryPresetText(1));
    EXPECT_EQ(FactoryPresetText(1), Preset1);
    const char* const names[] = {
        "Soft Moogy lead", "Obie Buzz",        "Fatso Bass", "Organ Gliss",   "Lah-lah",
        "Synth Vocals",    "Machine Overseer", "Dub Bass",   "Heavy Plastic", "Swamp Flu"};
    for (int i = 1; i <= FactoryPresetCount; ++i)
    {
        EXPECT_EQ(FactoryPresetName(i), names[i - 1]);
        tParams p;
        p.LoadFromText(FactoryPresetText(i));
        EXPECT_EQ(p.PresetName(), names[i - 1]);
    }
    EXPECT_EQ(FactoryPresetText(0), "");
    EXPECT_EQ(FactoryPresetText(11), "");
    EXPECT_EQ(FactoryPresetName(11), "");
}

// The writer's text of a loaded preset is the preset's own text, but for the
// name, the older key of field 12 and the trailing zeros some presets carry.
TEST(FactoryPresets, WriterReproducesEveryPreset)
{
    for (int i = 1; i <= FactoryPresetCount; ++i)
    {
        std::vector<std::string> expected = Fields(FactoryPresetText(i));
        // The lines below index up to 24, so a wrong count has to end the test here.
        ASSERT_EQ(expected.size(), 27u);
        expected[0] = "PresetN";
        // Swaps the 13 characters of the padded key and leaves the mode text after it alone.
        expected[12].replace(0, 13, "RingMod    = ");
        if (expected[24] == "EnvFollow  = 0.800")
            expected[24] = "EnvFollow  = 0.8";
        tParams loaded;
        loaded.LoadFromText(FactoryPresetText(i));
        EXPECT_EQ(FormatSettingsText(loaded), Join(expected)) << i;
        // The written text is read into a fresh set and must match the first one exactly. That can
        // hold because the values came from texts of at most three decimals, so writing them loses
        // nothing.
        tParams reread;
        reread.LoadFromText(FormatSettingsText(loaded));
        EXPECT_EQ(reread.PresetName(), "PresetN");
        ExpectSameSetting(loaded, reread);
    }
}

// The same set is loaded three times, so each load must replace what the one before left. Integers
// also set the normalised value: octave 2 on -2..2 gives 4/4 = 1, and 1 pole on 1..3 gives 0.
TEST(FactoryPresets, ReadingPresetsFourNineAndTen)
{
    tParams p;
    p.LoadFromText(FactoryPresetText(4));
    EXPECT_EQ(p.PresetName(), "Organ Gliss");
    EXPECT_EQ(p.Tuning().Value(), 1.0f);
    EXPECT_EQ(p.Osc1Wave().Wave(), 2);
    EXPECT_EQ(p.Osc2Wave().Wave(), 2);
    EXPECT_EQ(p.Osc2Oct().IntValue(), 2);
    EXPECT_EQ(p.Osc2Oct().Value(), 1.0f);
    EXPECT_EQ(p.FilePoles().IntValue(), 1);
    EXPECT_EQ(p.FilePoles().Value(), 0.0f);
    EXPECT_EQ(p.FiltRes().Value(), 1.0f);
    EXPECT_EQ(p.MiddleA().Scaled(), 440.0f);
    EXPECT_EQ(p.ScaleStr().Notes(), 0x0FFF);
    EXPECT_FLOAT_EQ(p.AmpGain().Scaled(), -0.1f);
    p.LoadFromText(FactoryPresetText(9));
    EXPECT_EQ(p.OscCombMode().Mode(), 1);
    EXPECT_EQ(p.OscCombMode().GetText(), "FM 1<-2");
    EXPECT_TRUE(p.ZeroCrossing().Flag());
    EXPECT_EQ(p.AmpFollow().Value(), 0.8f); // written "0.800"
    p.LoadFromText(FactoryPresetText(10));
    EXPECT_EQ(p.OscCombMode().Mode(), 2);
}

// Field 12 is read as the mode whatever its key says, even with no key at all, since a line
// without an equals sign is its own value.
TEST(SettingsText, ReaderIgnoresKeys)
{
    for (const char* field12 :
         {"RingMod    = Ring mod", "OscComb    = Ring mod", "Nonsense=Ring mod", "Ring mod"})
    {
        std::vector<std::string> fields = Fields(Preset1);
        fields[12] = field12;
        tParams p;
        p.LoadFromText(Join(fields));
        EXPECT_EQ(p.OscCombMode().Mode(), 2) << field12;
    }
    // Swapped fields swap values, whatever the keys say.
    std::vector<std::string> fields = Fields(Preset1);
    // Preset 1 has 0 for both octaves, which would hide a swap, so one is changed to -1 first.
    fields[9] = "Osc2Octave = -1";
    std::swap(fields[19], fields[20]); // Cutoff 0.325 and Resonance 0.075
    std::swap(fields[7], fields[9]);   // Osc1Octave 0 and Osc2Octave -1
    tParams p;
    p.LoadFromText(Join(fields));
    EXPECT_EQ(p.FiltAmt().Value(), 0.075f);
    EXPECT_EQ(p.FiltRes().Value(), 0.325f);
    EXPECT_EQ(p.Osc1Oct().IntValue(), -1);
    EXPECT_EQ(p.Osc2Oct().IntValue(), 0);
}

TEST(SettingsText, NameAndNegativeZero)
{
    std::vector<std::string> fields = Fields(Preset1);
    // The name line is cut like any other: what stands before the first equals sign is dropped and
    // the rest is trimmed, leaving "Lead".
    fields[0] = "My = \tLead ";
    tParams p;
    p.LoadFromText(Join(fields));
    EXPECT_EQ(p.PresetName(), "Lead");
    EXPECT_EQ(p.VcdrBlend().Value(), 0.0f);
    EXPECT_TRUE(std::signbit(p.VcdrBlend().Value())); // "FmtBlend   = -0"
    // Line ends of every kind, and lines past the 27th, are fine.
    std::string text = Preset1;
    for (char& c : text)
        if (c == '|')
            c = '\n';
    text += "\r\nExtra = x\r\nMore";
    tParams q;
    q.LoadFromText(text);
    ExpectSameSetting(p, q);
}

// Leaving out field 19 moves every later value up one field; field 26 then
// runs out and fails with the empty text, after all earlier fields were set.
TEST(SettingsText, FieldLeftOutShiftsLaterValues)
{
    // Removes the Cutoff line, so the text has 26 lines and the Resonance value lands in field 19.
    std::vector<std::string> fields = Fields(FactoryPresetText(5));
    fields.erase(fields.begin() + 19);
    tParams p;
    // A marker value: field 26 has no line left, and the marker must survive because the error
    // comes before anything is stored.
    p.AmpGain().SetValue(0.123f);
    EXPECT_EQ(ErrorOf(p, Join(fields)), "'' is not a valid floating point value");
    EXPECT_EQ(p.PresetName(), "Lah-lah");
    EXPECT_EQ(p.FilePoles().IntValue(), 2);
    // The values meant for fields 20 to 26, now expected in the parameters of fields 19 to 25.
    const float shifted[] = {0.075f, 0.398f, 0.286f, 0.178f, 0.414f, 0.0f, 0.45f};
    const int32_t from19[] = {piFiltAmt,    piFiltRes,   piFiltFollow, piFiltSmear,
                              piFiltPTrack, piAmpFollow, piAmpSmear};
    for (size_t k = 0; k < std::size(from19); ++k)
        EXPECT_EQ(p.Items(from19[k]).Value(), shifted[k]) << from19[k];
    EXPECT_EQ(p.AmpGain().Value(), 0.123f);
    // Too few lines fail at the first missing real field.
    tParams q;
    EXPECT_EQ(ErrorOf(q, "Just a name"), "'' is not a valid floating point value");
    EXPECT_EQ(q.PresetName(), "Just a name");
}

// Preset 2 is loaded first so that leftovers can be told from new values. Fields 1 to 17 then come
// from the altered preset 1, field 18 fails because its whole value must be a number, and fields
// 18 and up keep what preset 2 gave them. Nothing is rolled back.
TEST(SettingsText, BadFieldStopsTheReading)
{
    std::vector<std::string> fields = Fields(Preset1);
    fields[18] = "Poles      = 4 poles";
    tParams p;
    p.LoadFromText(FactoryPresetText(2));
    EXPECT_EQ(ErrorOf(p, Join(fields)), "'4 poles' is not a valid integer value");
    EXPECT_EQ(p.PresetName(), "Soft Moogy lead");
    EXPECT_EQ(p.VcdrBlend().Value(), 0.0f); // field 17, from preset 1
    EXPECT_EQ(p.FiltAmt().Value(), 0.573f); // field 19 keeps preset 2's value
    EXPECT_EQ(p.FilePoles().IntValue(), 1); // so does field 18
    EXPECT_EQ(p.Osc2Det().Value(), 0.391f); // field 10 from preset 1
}

// Sets the first comma-decimal locale the system knows for the test's
// duration, in C and in C++.
class CommaLocale
{
public:
    CommaLocale()
    {
        // setlocale returns a pointer whose text a later call may overwrite, so the name is copied
        // into a string.
        FPrevious = std::setlocale(LC_ALL, nullptr);
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de-DE", "German_Germany.1252", "fr_FR.UTF-8"})
        {
            // The first test fails when the system does not know the name; the second makes sure
            // the locale really uses a comma.
            if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',')
            {
                FName = name;
                // The C++ library may refuse a name that C accepted. Then only the C locale is
                // changed, and FPreviousGlobal still holds the global locale it was constructed
                // from, so the destructor works either way.
                try
                {
                    FPreviousGlobal = std::locale::global(std::locale(name));
                }
                catch (const std::runtime_error&)
                {
                }
                return;
            }
        }
        // A candidate may have been set and then rejected for its decimal point, so the old locale
        // is put back. FName stays empty, which tells the caller that none was found.
        std::setlocale(LC_ALL, FPrevious.c_str());
    }
    ~CommaLocale()
    {
        // Setting a named global C++ locale also changes the C locale, so the C locale is restored
        // last.
        std::locale::global(FPreviousGlobal);
        std::setlocale(LC_ALL, FPrevious.c_str());
    }
    const std::string& Name() const { return FName; }

private:
    std::string FPrevious;
    std::string FName;
    std::locale FPreviousGlobal;
};

// The same text must fail with the same message before and under a comma locale, and writing must
// still use a point. The locale object lives until the test ends, also when the test is skipped,
// so later tests see the old locale.
TEST(SettingsText, DecimalCommaFailsWhateverTheLocale)
{
    std::vector<std::string> fields = Fields(Preset1);
    fields[1] = "Tracking   = 0,3";
    const std::string text = Join(fields);
    tParams plain;
    EXPECT_EQ(ErrorOf(plain, text), "'0,3' is not a valid floating point value");

    const CommaLocale locale;
    if (locale.Name().empty())
        GTEST_SKIP() << "no comma-decimal locale is installed";
    tParams p;
    EXPECT_EQ(ErrorOf(p, text), "'0,3' is not a valid floating point value");
    p.LoadFromText(Preset1);
    EXPECT_EQ(p.FollowThrsh().Value(), 0.3f);
    EXPECT_EQ(FormatSettingsText(p).rfind("PresetN|Tracking   = 0.3|", 0), 0u);
    EXPECT_EQ(FormatSettingValue(0.45f), "0.45");
    EXPECT_EQ(p.FollowThrsh().GetText(), "0.300000011920929");
}

TEST(SettingsText, RandomSettingsSurviveWriteAndRead)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20261222);
    // Reaches beyond 0..1 on both sides, since neither writing nor reading may clamp.
    std::uniform_real_distribution<float> real(-0.2f, 1.2f);
    // Waves are written as numbers, so the nameless code 3 survives. Modes are written as text,
    // and code 3 has an empty text that would read back as 0, so they stop at 2. Masks keep to the
    // twelve named notes.
    std::uniform_int_distribution<int32_t> wave(0, 3), mode(0, 2), mask(0, 4095), coin(0, 1);
    // Three decimals, plus the rounding of the value read back to single.
    constexpr float Tolerance = 0.0005f + 1e-6f;
    for (int n = 0; n < 300; ++n)
    {
        TSettingValues v;
        for (int32_t i = 0; i < ParamCount; ++i)
        {
            const TParamInfo& info = ParamInfo(i);
            TParamValue& x = v[static_cast<size_t>(i)];
            switch (info.Kind)
            {
            case pkBasic:
            case pkScaledReal:
                x = TParamValue::OfReal(real(random));
                break;
            // For -2..2 this draws -3..3, and for 1..3 it draws 0..4.
            case pkScaledInt:
            {
                // One step beyond the range on either side.
                std::uniform_int_distribution<int32_t> octave(static_cast<int32_t>(info.Min) - 1,
                                                              static_cast<int32_t>(info.Max) + 1);
                x = TParamValue::OfInteger(octave(random));
                break;
            }
            case pkNoteSet:
                x = TParamValue::OfNotes(static_cast<TNoteSet>(mask(random)));
                break;
            case pkWaveForm:
                x = TParamValue::OfInteger(wave(random));
                break;
            case pkOscComb:
                x = TParamValue::OfByte(static_cast<uint8_t>(mode(random)));
                break;
            case pkLogical:
                x = TParamValue::OfFlag(coin(random) != 0);
                break;
            }
        }

        tParams p;
        // The text is written straight from the value list, without a tParams set, and then read
        // into one.
        p.LoadFromText(FormatSettingsText(v));
        const TSettingValues r = SettingValuesOf(p);
        ASSERT_EQ(p.PresetName(), "PresetN");
        for (int32_t i = 0; i < ParamCount; ++i)
        {
            const TParamValue& read = r[static_cast<size_t>(i)];
            const TParamValue& written = v[static_cast<size_t>(i)];
            // Reals lose digits beyond the third decimal and are compared within the tolerance.
            // The other forms are written in full and must come back exactly.
            if (ValueFormOf(i) == vfReal)
                EXPECT_NEAR(read.Real, written.Real, Tolerance) << i;
            else
                EXPECT_EQ(read.Typed, written.Typed) << i;
        }
        // The set's own text gives the same text again.
        EXPECT_EQ(FormatSettingsText(p), FormatSettingsText(v));
    }
}

} // namespace
} // namespace quillorn
