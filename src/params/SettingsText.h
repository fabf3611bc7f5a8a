#pragma once
// The settings text: a whole setting of the effect on one line, a name and 26
// "key = value" fields joined by "|", in a fixed field order (the parameters'
// order of creation). Reading goes by position alone, never by key; writing
// pads every key to 11 characters and follows it with "= ". Field order, keys
// and value forms are those of ParamTable.
//
// Value forms, per field: reals (normalised values, also for the scaled kinds),
// integers (octaves, poles, waveform codes), the switch ("Yes"/"No", read by
// its first letter), the note list (NoteSetToText) and the mode text (read by
// its first two letters). Numbers are read and written with "." as the decimal
// point whatever the process locale.
//
// Everything here is [ui]: it allocates and may throw EConvertError.

#include "params/NoteSet.h"
#include "params/ParamTable.h"
#include "params/ParamValue.h"
#include "params/tParams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{

constexpr int32_t SettingFieldCount = ParamCount;

enum TSettingForm : int32_t
{
    sfReal = 0,
    sfSwitch,
    sfNoteList,
    sfWaveCode,
    sfInteger,
    sfModeText,
};

// The value form of a parameter kind in the text.
constexpr TSettingForm SettingFormOf(TParamKind kind)
{
    switch (kind)
    {
    case pkBasic:
    case pkScaledReal:
        return sfReal;
    case pkLogical:
        return sfSwitch;
    case pkNoteSet:
        return sfNoteList;
    case pkWaveForm:
        return sfWaveCode;
    case pkScaledInt:
        return sfInteger;
    case pkOscComb:
        return sfModeText;
    }
    return sfReal;
}

// The key of field 1..26 as written, without padding ("Tracking", "RingMod",
// "FmtPosition"); the empty text outside 1..26.
const char* SettingFieldKey(int32_t field) noexcept;

// The host index of the parameter that field 1..26 sets; -1 outside.
int32_t SettingFieldIndex(int32_t field) noexcept;

// The value form of field 1..26 (sfReal outside).
TSettingForm SettingFieldForm(int32_t field) noexcept;

// The field whose key is key, compared without regard to case; a field's
// older key (the factory presets write "OscComb" for "RingMod") is accepted
// too. -1 when unknown.
int32_t FindSettingField(std::string_view key) noexcept;

// key padded with blanks to 11 characters, then "= ": the 13 characters that
// begin a written field ("Tracking   = ", "FmtPosition= ").
std::string PaddedSettingKey(std::string_view key);

// Converts valueText as field 1..26 reads it and applies it to its parameter
// in params, as LoadFromText does. Throws EConvertError with "'%s' is not a
// valid floating point value" or "'%s' is not a valid integer value" when a
// real or integer field's text is not a number. A field outside 1..26 does
// nothing.
void ApplySettingField(tParams& params, int32_t field, const std::string& valueText);

// A real value: optional sign, decimal digits with an optional "." fraction,
// optional exponent, surrounding blanks allowed; rounded to single precision
// (beyond its range to an infinity or a zero). Throws EConvertError otherwise.
float ParseSettingReal(const std::string& text);

// An optionally signed decimal integer in the 32-bit range; throws
// EConvertError otherwise.
int32_t ParseSettingInteger(const std::string& text);

// The text cut into lines after every "|" has become a line end: a line ends
// at LF, CR or CR LF; a last line without an end counts, an end at the very
// end adds no empty line, empty lines in between count.
std::vector<std::string> SplitSettingsLines(const std::string& text);

// The value of one line: what follows its first "=", with blanks and control
// characters trimmed at both ends; a line without "=" is itself the value.
std::string SettingValueOfLine(const std::string& line);

// The 26 values of a setting in the units of the settings text, by host
// index: normalised values for the reals, typed values for the others (the
// values' travelling form, which is also the editor's mirror).
using TSettingValues = TParamValues;

// The values of a set: normalised values for the reals, typed values for the
// others.
TSettingValues SettingValuesOf(const tParams& params);

// x with three decimals ("." as the point, exact halves to even), trailing
// zeros and then a trailing point removed: 0.3 "0.3", 1 "1", -0.0001 "-0".
std::string FormatSettingValue(float x);

// The settings text of the values, named "PresetN", field 12 keyed "RingMod".
std::string FormatSettingsText(const TSettingValues& values);
std::string FormatSettingsText(const tParams& params);

} // namespace quillorn
