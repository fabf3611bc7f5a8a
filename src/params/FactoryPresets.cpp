#include "params/FactoryPresets.h"

#include "params/SettingsText.h"

#include <array>
#include <new>

namespace quillorn
{

namespace
{

struct TPresetTable
{
    std::array<std::string, FactoryPresetCount> Texts;
    std::string Empty; // answered outside 1..10
};

constexpr std::array<const char*, FactoryPresetCount> Names = {
    "Soft Moogy lead", "Obie Buzz",        "Fatso Bass", "Organ Gliss",   "Lah-lah",
    "Synth Vocals",    "Machine Overseer", "Dub Bass",   "Heavy Plastic", "Swamp Flu"};

// The value texts of fields 1..26 (rows), presets 1..10 (columns), exactly as
// the presets carry them: some reals keep trailing zeros ("0.800") and some
// zeros are negative ("-0").
constexpr int32_t FieldCount = SettingFieldCount;
using TRow = std::array<const char*, FactoryPresetCount>;
constexpr std::array<TRow, FieldCount> Values = {{
    /* Tracking    */ {"0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3"},
    /* ZCrossings  */ {"No", "No", "No", "No", "No", "Yes", "No", "No", "Yes", "Yes"},
    /* Tuning      */ {"0", "0", "0", "1", "0", "0", "0", "0", "0", "0"},
    /* MiddleA     */ {"0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5"},
    /* Scale       */
    {"A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab",
     "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab",
     "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab", "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab",
     "A,Bb,B,C,C#,D,Eb,E,F,F#,G,Ab"},
    /* Osc1Wave    */ {"0", "0", "0", "2", "1", "1", "1", "1", "1", "0"},
    /* Osc1Octave  */ {"0", "0", "-2", "0", "1", "0", "-1", "-1", "1", "-2"},
    /* Osc2Wave    */ {"0", "0", "0", "2", "2", "0", "0", "1", "2", "2"},
    /* Osc2Octave  */ {"0", "0", "-1", "2", "2", "1", "1", "0", "-1", "0"},
    /* Osc2Detune  */
    {"0.391", "0.355", "0.45", "0.475", "0.417", "0.5", "0.5", "0.5", "0.448", "0.378"},
    /* Osc2Level   */ {"1", "1", "1", "1", "1", "1", "1", "0.007", "0.395", "0.672"},
    /* OscComb     */
    {"Mixer", "Mixer", "Mixer", "Mixer", "Mixer", "Mixer", "Mixer", "Mixer", "FM 1<-2", "Ring mod"},
    /* FmtDrive    */ {"0.5", "0.5", "0.4", "0.5", "0.3", "0.6", "1", "1", "0.5", "0.5"},
    /* FmtPosition */
    {"0.5", "0.5", "0.342", "0.5", "0.188", "0.537", "0.491", "0.5", "0.5", "0.5"},
    /* FmtWidth    */ {"0.75", "0.75", "1", "0.75", "1", "1", "1", "0.5", "0.75", "0.75"},
    /* FmtShift    */ {"0.5", "0.5", "0.193", "0.5", "0.792", "0.5", "-0", "0", "0.5", "0.5"},
    /* FmtBlend    */ {"-0", "-0", "0.573", "-0", "0.856", "1", "0.532", "0.716", "-0", "-0"},
    /* Poles       */ {"3", "1", "3", "1", "2", "1", "2", "1", "1", "2"},
    /* Cutoff      */ {"0.325", "0.573", "-0", "0.6", "0.512", "1", "0.6", "-0", "-0", "0.022"},
    /* Resonance   */
    {"0.075", "0.013", "0.039", "1", "0.075", "-0", "0.5", "-0", "0.284", "0.461"},
    /* FiltFollow  */
    {"0.58", "0.699", "1", "0.16", "0.398", "-0", "0.073", "0.288", "0.822", "0.299"},
    /* FiltAttack  */
    {"0.463", "0.463", "-0", "0.2", "0.286", "0.003", "0.003", "-0", "0.163", "0.163"},
    /* PitchTrack  */ {"0.289", "1", "-0", "1", "0.178", "-0", "0.997", "-0", "0.818", "-0"},
    /* EnvFollow   */
    {"0.8", "-0", "0.414", "-0", "0.414", "0.841", "0.773", "0.282", "0.800", "0.800"},
    /* EnvAttack   */ {"0", "0", "0", "0", "0", "-0", "-0", "0", "0", "0"},
    /* EnvGain     */
    {"0.45", "0.45", "0.45", "0.45", "0.45", "0.45", "0.45", "0.45", "0.45", "0.45"},
}};

// The presets keep a field's older key where it has one ("OscComb").
const char* PresetKey(int32_t field)
{
    const TParamInfo& info = ParamInfo(SettingFieldIndex(field));
    return info.OlderKey[0] != '\0' ? info.OlderKey : info.Key;
}

std::string BuildText(size_t preset)
{
    std::string text = Names[preset];
    for (int32_t field = 1; field <= FieldCount; ++field)
    {
        text += '|';
        text += PaddedSettingKey(PresetKey(field));
        text += Values[static_cast<size_t>(field - 1)][preset];
    }
    return text;
}

// Built on first use (thread-safe) in static storage and never destroyed, so
// that the texts outlive every static destructor that might still read them;
// the library's unload releases the texts' memory.
TPresetTable& Table()
{
    alignas(TPresetTable) static unsigned char storage[sizeof(TPresetTable)];
    static TPresetTable* const table = []
    {
        auto* built = new (storage) TPresetTable();
        for (size_t i = 0; i < built->Texts.size(); ++i)
            built->Texts[i] = BuildText(i);
        return built;
    }();
    return *table;
}

} // namespace

void BuildFactoryPresets()
{
    Table();
}

void ReleaseFactoryPresets() noexcept
{
    for (std::string& text : Table().Texts)
    {
        text.clear();
        text.shrink_to_fit();
    }
}

const std::string& FactoryPresetText(int i)
{
    const TPresetTable& table = Table();
    if (i < 1 || i > FactoryPresetCount)
        return table.Empty;
    return table.Texts[static_cast<size_t>(i - 1)];
}

std::string FactoryPresetName(int i)
{
    if (i < 1 || i > FactoryPresetCount)
        return std::string();
    return Names[static_cast<size_t>(i - 1)];
}

} // namespace quillorn
