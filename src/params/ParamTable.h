#pragma once
// The effect's 26 parameters, described once. The parameter set builds its
// objects from this table, the settings text takes its field order, keys and
// value forms from it, the processing reads typed values whose types it
// gives, and hosts (command line, plug-in descriptions) and the editor's
// parameter mirror take names, ranges and display forms from it. Rows are in
// host index order; the compile-time checks at the end keep the table whole.
//
// Everything here is constexpr and [any].

#include "params/ParamIndex.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace quillorn
{

// The kind of object that holds a parameter, and so its typed value.
enum TParamKind : int32_t
{
    pkBasic = 0,  // tBasicParam: the normalised value itself, 0..1
    pkScaledReal, // tScaledRealParam: a real over Min..Max
    pkScaledInt,  // tScaledIntParam: an integer over Min..Max
    pkNoteSet,    // tNoteSetParam: a 12-bit note set
    pkWaveForm,   // tWaveFormParam: a waveform code
    pkLogical,    // tLogicalParam: a switch
    pkOscComb,    // tOscCombParam: a combination-mode code
};

// How a user reads a value (on the faceplate, in a host, on the command line).
enum TDisplayForm : int32_t
{
    dfNumber = 0, // the typed value times Factor, in Unit
    dfNames,      // Names[code]; for the switch Names[0] is off and Names[1] on
    dfNotes,      // the names of the notes in the set
};

constexpr int32_t MaxDisplayNames = 3;
using TDisplayNames = std::array<const char*, MaxDisplayNames>;

constexpr TDisplayNames WaveNames = {"Sawtooth", "Square", "Triangle"};
constexpr TDisplayNames OscCombNames = {"Mixer", "FM 1<-2", "Ring mod"};
constexpr TDisplayNames TrackingNames = {"Autocorrelation", "Zero crossings", nullptr};

struct TParamDisplay
{
    TDisplayForm Form = dfNumber;
    const char* Unit = ""; // dfNumber: "Hz", "dB", "%", "octaves", "poles" or none
    float Factor = 1.0f;   // dfNumber: display number = typed value x Factor
    TDisplayNames Names{}; // dfNames: the name of each code (nullptr past the last)
};

struct TParamInfo
{
    TParamIndex Index;
    const char* StoredName; // 12 characters, blank-padded; never shown
    const char* Key;        // the settings key as written
    const char* OlderKey;   // also read for Key (the factory presets' spelling), or ""
    int32_t Field;          // position in the settings text, 1..26: the order of creation
    TParamKind Kind;
    float Min; // typed range; for the scaled kinds the constructor's Min and Max
    float Max;
    bool FeedsQuantiser; // a change rebuilds the scale quantiser's table
    const char* Label;   // the parameter's name for users and hosts
    TParamDisplay Display;
};

namespace paramtable
{
constexpr TParamDisplay Number(const char* unit = "", float factor = 1.0f)
{
    return {dfNumber, unit, factor, {}};
}
constexpr TParamDisplay Names(const TDisplayNames& names)
{
    return {dfNames, "", 1.0f, names};
}
constexpr TParamDisplay Notes()
{
    return {dfNotes, "", 1.0f, {}};
}
} // namespace paramtable

// clang-format off
constexpr std::array<TParamInfo, ParamCount> ParamTable = {{
    // index         stored name     key            older key  field kind          min     max    quantiser label                    display
    {piFollowThrsh,  "FollowThrsh ", "Tracking",    "",        1,  pkBasic,       0.0f,   1.0f,   false, "Tracking threshold",    paramtable::Number()},
    {piTuning,       "Tuning      ", "Tuning",      "",        3,  pkBasic,       0.0f,   1.0f,   false, "Auto tune",             paramtable::Number()},
    {piMiddleA,      "MiddleA     ", "MiddleA",     "",        4,  pkScaledReal,  436.0f, 444.0f, true,  "Middle A",              paramtable::Number("Hz")},
    {piScaleStr,     "ScaleStr    ", "Scale",       "",        5,  pkNoteSet,     0.0f,   4095.0f,true,  "Scale",                 paramtable::Notes()},
    {piOsc1Wave,     "Osc1Wave    ", "Osc1Wave",    "",        6,  pkWaveForm,    0.0f,   2.0f,   false, "Oscillator 1 waveform", paramtable::Names(WaveNames)},
    {piOsc1Oct,      "Osc1Oct     ", "Osc1Octave",  "",        7,  pkScaledInt,   -2.0f,  2.0f,   false, "Oscillator 1 octave",   paramtable::Number("octaves")},
    {piOsc2Wave,     "Osc2Wave    ", "Osc2Wave",    "",        8,  pkWaveForm,    0.0f,   2.0f,   false, "Oscillator 2 waveform", paramtable::Names(WaveNames)},
    {piOsc2Oct,      "Osc2Oct     ", "Osc2Octave",  "",        9,  pkScaledInt,   -2.0f,  2.0f,   false, "Oscillator 2 octave",   paramtable::Number("octaves")},
    {piOsc2Det,      "Osc2Det     ", "Osc2Detune",  "",        10, pkScaledReal,  -1.0f,  1.0f,   false, "Oscillator 2 detune",   paramtable::Number("%", 3.0f)},
    {piOsc2Vol,      "Osc2Vol     ", "Osc2Level",   "",        11, pkBasic,       0.0f,   1.0f,   false, "Oscillator 2 level",    paramtable::Number()},
    {piMorphShift,   "Morph Shift ", "FmtDrive",    "",        13, pkBasic,       0.0f,   1.0f,   false, "Morphing drive",        paramtable::Number()},
    {piMorphDrive,   "Morph Drive ", "FmtPosition", "",        14, pkBasic,       0.0f,   1.0f,   false, "Morphing frequencies",  paramtable::Number()},
    {piMorphPos,     "Morph Pos   ", "FmtWidth",    "",        15, pkBasic,       0.0f,   1.0f,   false, "Morphing width",        paramtable::Number()},
    {piMorphWidth,   "Morph Width ", "FmtShift",    "",        16, pkScaledReal,  -1.0f,  1.0f,   false, "Enharmonic shift",      paramtable::Number()},
    {piVcdrBlend,    "Vcdr Blend  ", "FmtBlend",    "",        17, pkBasic,       0.0f,   1.0f,   false, "Vocoder blend",         paramtable::Number()},
    {piFilePoles,    "FilePoles   ", "Poles",       "",        18, pkScaledInt,   1.0f,   3.0f,   false, "Filter poles",          paramtable::Number("poles", 2.0f)},
    {piFiltAmt,      "FiltAmt     ", "Cutoff",      "",        19, pkBasic,       0.0f,   1.0f,   false, "Filter cutoff",         paramtable::Number()},
    {piFiltRes,      "FiltRes     ", "Resonance",   "",        20, pkBasic,       0.0f,   1.0f,   false, "Filter resonance",      paramtable::Number()},
    {piFiltFollow,   "FiltFollow  ", "FiltFollow",  "",        21, pkBasic,       0.0f,   1.0f,   false, "Filter env follow",     paramtable::Number()},
    {piFiltSmear,    "FiltSmear   ", "FiltAttack",  "",        22, pkBasic,       0.0f,   1.0f,   false, "Filter env attack",     paramtable::Number()},
    {piFiltPTrack,   "FiltPTrack  ", "PitchTrack",  "",        23, pkBasic,       0.0f,   1.0f,   false, "Filter pitch track",    paramtable::Number()},
    {piAmpFollow,    "AmpFollow   ", "EnvFollow",   "",        24, pkBasic,       0.0f,   1.0f,   false, "Envelope follow",       paramtable::Number()},
    {piAmpSmear,     "AmpSmear    ", "EnvAttack",   "",        25, pkBasic,       0.0f,   1.0f,   false, "Envelope attack",       paramtable::Number()},
    {piOscCombMode,  "OscCombMode ", "RingMod",     "OscComb", 12, pkOscComb,     0.0f,   2.0f,   false, "Oscillator 2 mode",     paramtable::Names(OscCombNames)},
    {piZeroCrossing, "ZeroCrossing", "ZCrossings",  "",        2,  pkLogical,     0.0f,   1.0f,   false, "Tracking algorithm",    paramtable::Names(TrackingNames)},
    {piAmpGain,      "AmpGain     ", "EnvGain",     "",        26, pkScaledReal,  -1.0f,  1.0f,   false, "Output gain",           paramtable::Number("dB", 20.0f)},
}};
// clang-format on

// The row of host index i, 0..25.
constexpr const TParamInfo& ParamInfo(int32_t i)
{
    return ParamTable[static_cast<size_t>(i)];
}

// The host index of the parameter created at position 0..25 (the settings
// text's field number minus one).
constexpr std::array<int32_t, ParamCount> CreationOrder = []
{
    std::array<int32_t, ParamCount> order{};
    for (const TParamInfo& p : ParamTable)
        order[static_cast<size_t>(p.Field - 1)] = p.Index;
    return order;
}();

// How a value travels between the effect and its editor, and how the editor
// mirrors it: real kinds as their normalised value, the others as their
// typed value.
enum TValueForm : int32_t
{
    vfReal = 0, // float, the normalised value
    vfNotes,    // TNoteSet
    vfInteger,  // int32_t: waveform code, octaves, pole pairs
    vfByte,     // uint8_t: combination mode
    vfFlag,     // bool
};

constexpr TValueForm ValueFormOf(TParamKind kind)
{
    switch (kind)
    {
    case pkBasic:
    case pkScaledReal:
        return vfReal;
    case pkNoteSet:
        return vfNotes;
    case pkWaveForm:
    case pkScaledInt:
        return vfInteger;
    case pkOscComb:
        return vfByte;
    case pkLogical:
        return vfFlag;
    }
    return vfReal;
}

constexpr TValueForm ValueFormOf(int32_t index)
{
    return ValueFormOf(ParamInfo(index).Kind);
}

namespace paramtable
{
constexpr bool IsPermutation(const std::array<int32_t, ParamCount>& order)
{
    std::array<bool, ParamCount> seen{};
    for (const TParamInfo& p : ParamTable)
    {
        if (p.Field < 1 || p.Field > ParamCount || seen[static_cast<size_t>(p.Field - 1)])
            return false;
        seen[static_cast<size_t>(p.Field - 1)] = true;
    }
    for (int32_t k = 0; k < ParamCount; ++k)
        if (ParamInfo(order[static_cast<size_t>(k)]).Field != k + 1)
            return false;
    return true;
}

constexpr bool RowsAreWellFormed()
{
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        const TParamInfo& p = ParamInfo(i);
        if (p.Index != i || std::string_view(p.StoredName).size() != 12)
            return false;
        // Keys fit the written field's padding and are told apart by the
        // reader, which ignores case.
        const std::string_view key(p.Key);
        if (key.empty() || key.size() > 11 || std::string_view(p.OlderKey).size() > 11)
            return false;
        if (!(p.Min < p.Max))
            return false;
        if (p.Kind == pkBasic && (p.Min != 0.0f || p.Max != 1.0f))
            return false;
        if (p.Kind == pkScaledInt && (p.Min != static_cast<float>(static_cast<int32_t>(p.Min)) ||
                                      p.Max != static_cast<float>(static_cast<int32_t>(p.Max))))
            return false;
        const bool named = p.Kind == pkWaveForm || p.Kind == pkOscComb || p.Kind == pkLogical;
        if (named != (p.Display.Form == dfNames) ||
            (p.Kind == pkNoteSet) != (p.Display.Form == dfNotes))
            return false;
        if (p.Display.Form == dfNames && p.Display.Names[0] == nullptr)
            return false;
    }
    return true;
}

constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

constexpr bool KeysAreDistinct()
{
    for (const TParamInfo& p : ParamTable)
        for (const TParamInfo& q : ParamTable)
        {
            const bool same = &p == &q;
            if (!same && SameKey(p.Key, q.Key))
                return false;
            if (std::string_view(p.OlderKey).empty())
                continue;
            if (SameKey(p.OlderKey, q.Key) || (!same && SameKey(p.OlderKey, q.OlderKey)))
                return false;
        }
    return true;
}
} // namespace paramtable

static_assert(paramtable::RowsAreWellFormed(), "a row of ParamTable is out of place or malformed");
static_assert(paramtable::IsPermutation(CreationOrder),
              "the settings fields must be 1..26, once each");
static_assert(paramtable::KeysAreDistinct(), "settings keys must differ without regard to case");

} // namespace quillorn
