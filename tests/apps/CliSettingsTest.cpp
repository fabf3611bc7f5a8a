// The renderer's translation of settings options into host parameter writes,
// and its rule for the effect's latency; and, through the program, the
// spellings --set takes and refuses and the messages of settings texts.

#include "CliHarness.h"
#include "EffectFacts.h"
#include "TCliError.h"
#include "TSettingsResolver.h"
#include "params/FactoryPresets.h"
#include "params/SettingsText.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

// Wraps a single option as a one-step list, so a test sees exactly the writes that this step
// yields. A mistake in the argument leaves here as a TCliError, which the test of mistakes below
// relies on.
std::vector<TParameterWrite> Resolve(TSettingStep::TKind kind, const std::string& argument)
{
    return TSettingsResolver::Resolve({{kind, argument}});
}

// Each key reaches its host index with the normalised value of the parameter
// kind behind it (octaves -2..2, pole pairs 1..3, waveforms and modes in
// halves, a note set as its bit mask over 4096).
TEST(CliSettings, SetSendsTheKeysHostIndexAndNormalisedValue)
{
    struct Case
    {
        const char* Assignment;
        int32_t Index;
        float Value;
    };
    // Worked values: C, E and G are bits 3, 7 and 10 counted from A, so 8 + 128 + 1024 = 1160, and
    // 1160 / 4096 is the value sent. Osc1Octave=-1 gives (-1 + 2) / 4 = 0.25. Poles=4 means two
    // pole pairs, (2 - 1) / 2 = 0.5. OscComb and RingMod are two spellings for the same index 23,
    // and blanks around '=' and the key's case make no difference.
    const Case cases[] = {
        {"Tracking=0.3", 0, 0.3f},      {"Cutoff=0.4", 16, 0.4f},
        {"cutoff = 0.4", 16, 0.4f},     {"Scale=C,E,G", 3, (8 + 128 + 1024) / 4096.0f},
        {"ZCrossings=Yes", 24, 1.0f},   {"ZCrossings=no", 24, 0.0f},
        {"Osc1Octave=-1", 5, 0.25f},    {"Osc2Octave=2", 7, 1.0f},
        {"Osc1Wave=2", 4, 1.0f},        {"Poles=4", 15, 0.5f},
        {"RingMod=Ring mod", 23, 1.0f}, {"OscComb=FM 1<-2", 23, 0.5f},
        {"FmtDrive=0.25", 10, 0.25f},   {"FmtPosition=0.6", 11, 0.6f},
        {"FmtWidth=0.7", 12, 0.7f},     {"FmtShift=0.8", 13, 0.8f},
        {"EnvGain=0.45", 25, 0.45f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Assignment);
        const auto writes = Resolve(TSettingStep::skField, c.Assignment);
        // Fatal, because writes[0] is read next; a key that yields no write must end the test
        // here.
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].Index, c.Index);
        // Compared within a few units in the last place, since scaling to 0..1 may round
        // differently from the literals in the table.
        EXPECT_FLOAT_EQ(writes[0].Value, c.Value);
    }
}

// The three ways to name a whole set of parameters must agree: a preset's name in any case, its
// number, and its settings text. Each is resolved on its own, then compared value by value with
// the one found by name.
TEST(CliSettings, PresetsAndTextsSendAllParametersInOrder)
{
    BuildFactoryPresets();
    const auto byName = Resolve(TSettingStep::skPreset, "organ GLISS");
    const auto byNumber = Resolve(TSettingStep::skPreset, "4");
    const auto byText = Resolve(TSettingStep::skSettingsText, FactoryPresetText(4));
    // One write for each of the 26 parameters. As write i carries index i, the checks after the
    // loop can use a parameter's index as its place in the list.
    ASSERT_EQ(byName.size(), 26u);
    for (int32_t i = 0; i < 26; ++i)
    {
        EXPECT_EQ(byName[static_cast<size_t>(i)].Index, i);
        // Exact equality, not a tolerance: the number and the text must lead to the very same
        // floats as the name.
        EXPECT_EQ(byNumber[static_cast<size_t>(i)].Value, byName[static_cast<size_t>(i)].Value);
        EXPECT_EQ(byText[static_cast<size_t>(i)].Value, byName[static_cast<size_t>(i)].Value);
    }
    // Organ Gliss: Tuning 1, Osc2Octave 2, Poles 1, Resonance 1.
    EXPECT_EQ(byName[1].Value, 1.0f);
    // Octave 2 is the top of -2..2: (2 + 2) / 4 = 1.
    EXPECT_EQ(byName[7].Value, 1.0f);
    // The preset's 1 counts pole pairs, the lowest of 1..3, so (1 - 1) / 2 = 0.
    EXPECT_EQ(byName[15].Value, 0.0f);
    EXPECT_EQ(byName[17].Value, 1.0f);

    // Options follow one another in command-line order.
    const auto both = TSettingsResolver::Resolve(
        {{TSettingStep::skPreset, "4"}, {TSettingStep::skField, "Resonance=0.5"}});
    // 26 writes from the preset and one from the field. The preset's own write to index 17 stays
    // in the list; the field's value prevails only by coming after it, so the order must not
    // change and duplicates are not merged.
    ASSERT_EQ(both.size(), 27u);
    EXPECT_EQ(both.back().Index, 17);
    EXPECT_EQ(both.back().Value, 0.5f);
}

TEST(CliSettings, MistakesNameTheOptionAndValue)
{
    struct Case
    {
        TSettingStep::TKind Kind;
        const char* Argument;
        // Looked for anywhere in the error's text, so a case may give just the part that matters
        // to it.
        const char* Message;
    };
    // Presets count from 1, hence '0' is refused, and a name must be whole: 'Organ' does not find
    // Organ Gliss. A settings text without any '|' is all name, so its very first field is already
    // missing.
    const Case cases[] = {
        {TSettingStep::skPreset, "0", "--preset: '0' is not a factory preset; give 1 to 10"},
        {TSettingStep::skPreset, "Organ", "'Organ' is not a factory preset"},
        {TSettingStep::skField, "Pitch=1", "unknown key 'Pitch'; the keys are Tracking, "},
        {TSettingStep::skField, "Tuning=", "--set 'Tuning=': Tuning takes 0 to 1"},
        {TSettingStep::skField, "Poles=two", "Poles takes 2, 4 or 6 (poles)"},
        {TSettingStep::skSettingsText, "only a name",
         "--settings: field 1 (Tracking): '' is not a valid floating point value; the text "
         "ends before it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Argument);
        try
        {
            Resolve(c.Kind, c.Argument);
            // Reached only when the step did not throw; without it a mistake that is accepted
            // would pass unnoticed.
            ADD_FAILURE() << "accepted";
        }
        catch (const TCliError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
            EXPECT_EQ(e.ExitCode(), ExitUsage);
        }
    }
}

// The effect collects blocks of round(RateFactor * 2457.6) samples when the
// first host block is not longer than that, and then delays by exactly one;
// the spectral stage adds 640 * RateFactor.
TEST(CliTiming, LatencyFollowsTheRateAndTheFirstBlock)
{
    struct Case
    {
        int32_t Rate;
        int32_t FirstBlock;
        int32_t Latency;
    };
    // The cases stand on both sides of each limit. Up to 50000 Hz the factor is 1 and a block is
    // round(2457.6) = 2458; up to 100000 Hz it is 2, giving round(4915.2) = 4915; above that it is
    // 4, giving round(9830.4) = 9830. A first block of just that length still delays, and one
    // sample more brings the latency to 0.
    const Case cases[] = {
        {8000, 512, 2458},    {44100, 1, 2458},     {44100, 2458, 2458},  {44100, 2459, 0},
        {50000, 2458, 2458},  {50001, 2458, 4915},  {100000, 4915, 4915}, {100000, 4916, 0},
        {100001, 4916, 9830}, {192000, 9830, 9830}, {192000, 9831, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, first block " << c.FirstBlock);
        EXPECT_EQ(EffectLatency(c.Rate, c.FirstBlock, false), c.Latency);
        // The factors 1, 2 and 4 times 640, written out here so that the expected lag does not
        // come from the function under test.
        const int32_t lag = c.Rate > 100000 ? 2560 : c.Rate > 50000 ? 1280 : 640;
        EXPECT_EQ(EffectSpectralLag(c.Rate), lag);
        // The spectral lag is added even where the block latency is 0: 44100 Hz with a first block
        // of 2459 gives 0 + 640.
        EXPECT_EQ(EffectLatency(c.Rate, c.FirstBlock, true), c.Latency + lag);
    }
}

} // namespace
} // namespace quillorn

namespace quillorn::testing
{
namespace
{

// The display text of a key in the parameter table of 'quillorn info'.
std::string InfoDisplay(const std::string& info, const std::string& key)
{
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        // Declared inside the loop, so a line with fewer than three words leaves the rest empty
        // instead of keeping words from the line before.
        std::string index, name, value;
        fields >> index >> name >> value;
        // Only rows that begin with a parameter index count; info also prints lines that begin
        // with the key itself, listing what --set takes. The cast is needed because isdigit is
        // undefined for negative char values.
        if (name == key && !index.empty() && std::isdigit(static_cast<unsigned char>(index[0])))
        {
            std::string display;
            // Takes the rest of the row rather than one more word, since displays such as "440 Hz"
            // or "Yes (Zero crossings)" contain blanks. The column's padding is then cut from the
            // front.
            std::getline(fields, display);
            return display.substr(display.find_first_not_of(' '));
        }
    }
    // Differs from every expected display, so a missing row fails the comparison and names its
    // key.
    return "(no row for " + key + ")";
}

// What a user reads on the faceplate and in 'info', and every form the
// settings text writes, reach the effect as meant: the effect's own values,
// read back through the exports by 'info'.
TEST_F(CliTest, SetTakesTheFaceplatesAndTheSettingsTextsForms)
{
    struct Case
    {
        const char* Assignment;
        const char* Display;
    };
    // Values without a unit may be the normalised ones of settings texts: MiddleA=0.75 is 436 +
    // 0.75 * 8 = 442 Hz, and EnvGain=0.45 is -20 + 0.45 * 40 = -2 dB. Poles=1 and Poles=3 can only
    // be pole pairs, hence 2 and 6 poles. A scale is shown in order from A, however it was typed,
    // and sharps and flats come back in one fixed spelling.
    const Case cases[] = {
        {"MiddleA=440", "440 Hz"},
        {"MiddleA=442 Hz", "442 Hz"},
        {"MiddleA=0.75", "442 Hz"},
        {"ZCrossings=Yes", "Yes (Zero crossings)"},
        {"ZCrossings=on", "Yes (Zero crossings)"},
        {"ZCrossings=1", "Yes (Zero crossings)"},
        {"ZCrossings=OFF", "No (Autocorrelation)"},
        {"ZCrossings=No", "No (Autocorrelation)"},
        {"ZCrossings=zero crossings", "Yes (Zero crossings)"},
        {"ZCrossings=autocorrelation", "No (Autocorrelation)"},
        {"RingMod=Ring mod", "Ring mod"},
        {"RingMod=ring", "Ring mod"},
        {"RingMod=FM 1<-2", "FM 1<-2"},
        {"RingMod=fm", "FM 1<-2"},
        {"RingMod=2", "Ring mod"},
        {"OscComb=mixer", "Mixer"},
        {"Scale=C,E,G", "C,E,G"},
        {"Scale=c, e, g", "C,E,G"},
        {"Scale=C E G", "C,E,G"},
        {"Scale=Db eb F# ab BB", "Bb,C#,Eb,F#,Ab"},
        {"Scale=A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab"},
        {"Osc1Wave=Square", "Square"},
        {"Osc1Wave=TRIANGLE", "Triangle"},
        {"Osc2Wave=saw", "Sawtooth"},
        {"Osc2Wave=1", "Square"},
        {"Osc1Octave=-2", "-2"},
        {"Osc2Octave=+2", "2"},
        {"Poles=2", "2 poles"},
        {"Poles=4", "4 poles"},
        {"Poles=6", "6 poles"},
        {"Poles=3", "6 poles"},
        {"Poles=1", "2 poles"},
        {"Poles=4 poles", "4 poles"},
        {"EnvGain=-2dB", "-2 dB"},
        {"EnvGain=+6 dB", "6 dB"},
        {"EnvGain=0.45", "-2 dB"},
        {"Cutoff=0.4", "0.4"},
        {"Tracking=-0", "0"},
        {"Osc2Detune=0.5", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Assignment);
        const TRun run = Run({"info", "--set", c.Assignment});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const std::string assignment = c.Assignment;
        std::string key = assignment.substr(0, assignment.find('='));
        // Both keys set one parameter, and its row in the table is named RingMod; looking for
        // OscComb would find no row.
        key = key == "OscComb" ? "RingMod" : key;
        EXPECT_EQ(InfoDisplay(run.Out, key), c.Display);
    }
    // The one spelling that means one thing on the faceplate and another in
    // settings texts is read as on the faceplate, and said so.
    const TRun poles = Run({"info", "--set", "Poles=2"});
    // Only 2 is both a pole count (2, 4, 6) and a number of pairs (1 to 3). The note goes to the
    // error stream, so the table on standard output stays as it is.
    EXPECT_NE(poles.Err.find("quillorn: note: Poles=2 is read as 2 poles, as on the faceplate; "
                             "the settings text's 2 is 4 poles (write Poles=4 for those)"),
              std::string::npos)
        << poles.Err;
}

TEST_F(CliTest, SetRefusesAnythingElseNamingTheKeyAndItsForms)
{
    struct Case
    {
        const char* Assignment;
        const char* Message;
    };
    // A unit settles how a number is read: 0.5Hz is held against 436 to 444 and does not fall back
    // to 0 to 1, and '3 poles' is not taken as three pairs. Without its unit, EnvGain=-3 falls
    // outside 0 to 1, and the message offers the spelling with dB.
    const Case cases[] = {
        {"MiddleA=450", "MiddleA takes 436 to 444 (Hz), or 0 to 1 as in settings texts (0.5 = "
                        "440 Hz); '450' is none of these"},
        {"MiddleA=0.5Hz", "MiddleA takes 436 to 444 (Hz)"},
        {"ZCrossings=maybe", "ZCrossings takes Yes/No, On/Off, 1/0, or Zero crossings/"
                             "Autocorrelation; 'maybe' is none of these"},
        {"RingMod=xyz", "RingMod takes Mixer, FM 1<-2 or Ring mod (or short: FM, Ring), or 0 to 2"},
        {"RingMod=3", "RingMod takes"},
        {"Scale=C major", "Scale takes note names (A, Bb or A#, B, C, C# or Db, ..., any case) "
                          "between commas or blanks: C,E,G or \"C E G\"; 'major' is not a note "
                          "name"},
        {"Scale=H", "'H' is not a note name"},
        {"Osc1Wave=Sine", "Osc1Wave takes Sawtooth, Square or Triangle, or 0 to 2; 'Sine' is none"},
        {"Osc1Wave=3", "Osc1Wave takes"},
        {"Osc1Octave=10", "Osc1Octave takes -2 to 2; '10' is none of these"},
        {"Osc2Octave=1.5", "Osc2Octave takes -2 to 2"},
        {"Poles=5", "Poles takes 2, 4 or 6 (poles), or 1 to 3 as in settings texts (pole pairs)"},
        {"Poles=3 poles", "Poles takes"},
        {"EnvGain=-3", "EnvGain takes -20dB to 20dB (with the unit), or 0 to 1 as in settings "
                       "texts (0.5 = 0 dB); for -3 decibels write EnvGain=-3dB"},
        {"EnvGain=30dB", "EnvGain takes"},
        {"Cutoff=1.5", "Cutoff takes 0 to 1; '1.5' is none of these"},
        {"Resonance=0,3", "Resonance takes 0 to 1; '0,3' is none of these"},
        {"Tracking=nan", "Tracking takes 0 to 1"},
        {"Tuning=", "Tuning takes 0 to 1; the value is empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Assignment);
        const TRun run = Run({"info", "--set", c.Assignment});
        EXPECT_EQ(run.Exit, 2);
        // A refused setting must stop the command before any of the table is printed.
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        // rfind from position 0 can match only at the start, so the message must open with the
        // option and the assignment exactly as typed.
        EXPECT_EQ(run.Err.rfind(std::string("quillorn: --set '") + c.Assignment + "': ", 0), 0u)
            << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// Settings texts keep the reader's rules, by position; a failure names the
// field's number and key, and what probably went wrong.
TEST_F(CliTest, SettingsTextErrorsNameTheFieldAndKey)
{
    BuildFactoryPresets();
    const std::string text = FactoryPresetText(1);
    // Cuts one field, from the '|' before its key up to the next '|', which stays as the
    // separator: "a|B = 1|c" becomes "a|c". The key must be present and have another field after
    // it.
    auto without = [&](const std::string& key)
    {
        const size_t at = text.find("|" + key);
        return text.substr(0, at) + text.substr(text.find('|', at + 1));
    };
    struct Case
    {
        std::string Text;
        const char* Message;
    };
    // The error appears where a value first fails to convert, not where the gap is. Without
    // ZCrossings each later value moves up one place, and the first to fail is the scale, read as
    // MiddleA in field 4. Without Cutoff the moved values all still convert, so only the empty
    // field 26 tells. The last text is also too short, but its bad field 7 is met first.
    const Case cases[] = {
        {without("ZCrossings"), "--settings: field 4 (MiddleA): 'A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab' is "
                                "not a valid floating point value; that line is keyed 'Scale': a "
                                "field before it is missing or out of order"},
        {without("Cutoff"), "--settings: field 26 (EnvGain): '' is not a valid floating point "
                            "value; the text ends before it (it has 25 fields after the name, 26 "
                            "are needed)"},
        {"Name|Tracking   = 0.3|ZCrossings = No|Tuning     = 0|MiddleA    = 0.5|Scale = C|"
         "Osc1Wave   = 0|Osc1Octave = up",
         "--settings: field 7 (Osc1Octave): 'up' is not a valid integer value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Message);
        const TRun run = Run({"info", "--settings", c.Text});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// The lines of 'presets --text', copied as they are printed (indented), are
// settings texts, on the command line and in a file.
TEST_F(CliTest, PresetLinesAreAcceptedAsPrinted)
{
    const TRun texts = Run({"presets", "--text"});
    ASSERT_EQ(texts.Exit, 0);
    std::istringstream lines(texts.Out);
    std::string heading, printed;
    // Three lines stand before the text of preset 2 and are read only to be passed over.
    std::getline(lines, heading);
    std::getline(lines, heading);
    std::getline(lines, heading);
    std::getline(lines, printed); // preset 2, indented
    // Fatal, since a change in the listing's layout would otherwise compare some other line with
    // preset 2. It also pins the indent that the settings reader must accept.
    ASSERT_EQ(printed.rfind("    Obie Buzz|", 0), 0u) << printed;
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete when the run with --settings-file reads it.
    std::ofstream(File("preset.txt")) << printed << "\n";

    const TRun byPreset = Run({"info", "--preset", "2"});
    const TRun byText = Run({"info", "--settings", printed});
    const TRun byFile = Run({"info", "--settings-file", File("preset.txt")});
    // Checked before the outputs are compared: if every run failed, their outputs could be equal
    // without showing anything.
    ASSERT_EQ(byPreset.Exit, 0) << byPreset.Err;
    EXPECT_EQ(byText.Out, byPreset.Out) << byText.Err;
    EXPECT_EQ(byFile.Out, byPreset.Out) << byFile.Err;
}

// info's values are tidy, and it says what --set takes for every key.
TEST_F(CliTest, InfoShowsTidyValuesAndEveryKeysForms)
{
    const TRun info = Run({"info"});
    ASSERT_EQ(info.Exit, 0) << info.Err;
    EXPECT_EQ(info.Out.find("0.300000"), std::string::npos);
    // With the blanks around it this finds a negative zero standing alone, not the start of -20dB.
    EXPECT_EQ(info.Out.find(" -0 "), std::string::npos);
    // The first four are whole table rows, with index, key, normalised value and display: Poles at
    // 1 is 1 + 1 * 2 = 3 pairs, so 6 poles. The others are pieces of the text around the table.
    for (const char* row :
         {"      0  Tracking     0.3       0.3\n", "      2  MiddleA      0.5       440 Hz\n",
          "     15  Poles        1         6 poles\n", "     25  EnvGain      0.45      -2 dB\n",
          "  Scale        note names", "  EnvGain      -20dB to 20dB", "8000 to 384000 Hz",
          "44100 and 48000 Hz: as designed", "80 to 1000 Hz", "--set ZCrossings=Yes"})
        EXPECT_NE(info.Out.find(row), std::string::npos) << row;
    // Fields count from 1. The line break and two blanks directly before the key match only the
    // list of forms, as table rows have an index there; the blank after it keeps a key from
    // matching a longer one.
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        EXPECT_NE(info.Out.find("\n  " + std::string(SettingFieldKey(field)) + " "),
                  std::string::npos)
            << SettingFieldKey(field);

    const TRun version = Run({"--version"});
    EXPECT_EQ(version.Exit, 0);
    // Only the beginning is fixed, so later digits of the version may change freely.
    EXPECT_EQ(version.Out.rfind("quillorn 0.", 0), 0u) << version.Out;
    const TRun help = Run({"help"});
    for (const char* part : {"--set ZCrossings=Yes", "80 to 1000 Hz", "--channel N", "--mix",
                             "--quiet", "--version", "44100 and 48000 Hz"})
        EXPECT_NE(help.Out.find(part), std::string::npos) << part;
}

} // namespace
} // namespace quillorn::testing
