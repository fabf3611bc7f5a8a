/*
 * Converts between typed text and parameter values, field by field. RoleOf sorts a field into a
 * role, and Forms, Display and Apply each switch on it: Forms words what is allowed, Display shows
 * a value in faceplate units, and Apply parses text and writes the parameter. Apply builds its
 * refusals from Forms, so a role's accepted input and its wording must be changed together. Ranges
 * come from the parameter objects, and the helpers return an empty optional for text they cannot
 * read.
 */
#include "TFieldReader.h"

#include "TCliError.h"
#include "TextForms.h"
#include "params/EConvertError.h"
#include "params/NoteSet.h"
#include "params/ParamText.h"
#include "params/SettingsText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace quillorn
{

namespace
{

// The fields whose faceplate form differs from the settings text's.
enum TFieldRole : int32_t
{
    frLevel = 0, // a real 0..1
    frMiddleA,   // Hz, or normalised
    frGain,      // dB, or normalised
    frCentred,   // a real 0..1 whose middle means "none"
    frOctave,    // an integer in the kind's range
    frPoles,     // 2, 4 or 6 poles, or the kind's 1..3 pole pairs
    frWave,      // a waveform name or code
    frMode,      // a combination-mode name or code
    frAlgorithm, // the tracking switch
    frScale,     // note names
};

// One exception to the role that a field's form alone would give. Index is a parameter index, not
// a field number.
struct TFieldFace
{
    int32_t Index;
    TFieldRole Role;
    const char* Centre; // for frCentred: what 0.5 means
};

constexpr TFieldFace Faces[] = {
    {piMiddleA, frMiddleA, nullptr},     {piAmpGain, frGain, nullptr},
    {piOsc2Det, frCentred, "no detune"}, {piMorphWidth, frCentred, "no shift"},
    {piFilePoles, frPoles, nullptr},
};

// The captions of the two tracking algorithms, as the faceplate shows them.
constexpr const char* AlgorithmOff = "Autocorrelation";
constexpr const char* AlgorithmOn = "Zero crossings";

// The gain's scaled value is the base-10 logarithm of the amplitude.
constexpr double DecibelsPerScaled = 20.0;

TFieldRole RoleOf(int32_t field)
{
    // The table is searched before the form, which is too coarse for these fields: any other
    // sfReal becomes frLevel, and any other sfInteger becomes frOctave.
    const int32_t index = SettingFieldIndex(field);
    for (const TFieldFace& f : Faces)
        if (f.Index == index)
            return f.Role;
    switch (SettingFieldForm(field))
    {
    case sfSwitch:
        return frAlgorithm;
    case sfNoteList:
        return frScale;
    case sfWaveCode:
        return frWave;
    case sfInteger:
        return frOctave;
    case sfModeText:
        return frMode;
    case sfReal:
        break;
    }
    return frLevel;
}

// Meant for frCentred fields only. The other rows of the table hold a null Centre, which must not
// be appended to a string.
const char* CentreOf(int32_t field)
{
    for (const TFieldFace& f : Faces)
        if (f.Index == SettingFieldIndex(field))
            return f.Centre;
    return "";
}

// Lower case without blanks, hyphens and underscores: "Zero-crossings" and
// "zero crossings" compare equal.
std::string Compact(const std::string& s)
{
    std::string out;
    for (char c : Lower(s))
        if (c != ' ' && c != '-' && c != '_')
            out += c;
    return out;
}

// Removes a unit from the end of text (any case, blanks before it allowed);
// true when it was there.
bool StripUnit(std::string& text, const std::string& unit)
{
    // The unit must be passed in lower case, since only the text is lowered. "440 Hz" with "hz"
    // leaves "440"; when the unit is absent, text stays as it was.
    if (text.size() < unit.size() || Lower(text.substr(text.size() - unit.size())) != unit)
        return false;
    text = Trim(text.substr(0, text.size() - unit.size()));
    return true;
}

// A number as the settings text writes reals, or nothing.
std::optional<double> Number(const std::string& text)
{
    try
    {
        const float x = ParseSettingReal(text);
        // NaN has to be stopped here: it is neither below 0 nor above 1, so the callers' range
        // tests would let it through.
        if (!std::isfinite(x))
            return std::nullopt;
        return static_cast<double>(x);
    }
    catch (const EConvertError&)
    {
        return std::nullopt;
    }
}

std::optional<int32_t> Integer(const std::string& text)
{
    try
    {
        return ParseSettingInteger(text);
    }
    catch (const EConvertError&)
    {
        return std::nullopt;
    }
}

const tScaledRealParam& ScaledReal(const tParams& params, int32_t field)
{
    // The cast is unchecked, so the field's role must already show that its parameter is of this
    // class; the same holds for ScaledInt.
    return static_cast<const tScaledRealParam&>(params.Items(SettingFieldIndex(field)));
}

const tScaledIntParam& ScaledInt(const tParams& params, int32_t field)
{
    return static_cast<const tScaledIntParam&>(params.Items(SettingFieldIndex(field)));
}

// The names a coded kind has, code by code, from its text function.
std::vector<std::string> NamesOf(std::string (*text)(uint8_t))
{
    std::vector<std::string> names;
    // Stops at the first code without a name, so the position in the list equals the code. The
    // text function must return an empty string for some code, or the counter would wrap and the
    // loop would not end.
    for (uint8_t code = 0; !text(code).empty(); ++code)
        names.push_back(text(code));
    return names;
}

// The code of a name or of a code number; a name matches in any case, and
// also by a start of at least minStart characters (blanks and hyphens left
// out) that fits one name only.
std::optional<uint8_t> CodeOf(const std::string& text, const std::vector<std::string>& names,
                              size_t minStart)
{
    // Text that reads as an integer is taken as a code and not tried as a name, so a number
    // outside the list is refused.
    if (const auto code = Integer(text))
    {
        if (*code >= 0 && static_cast<size_t>(*code) < names.size())
            return static_cast<uint8_t>(*code);
        return std::nullopt;
    }
    const std::string wanted = Compact(text);
    std::optional<uint8_t> found;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string name = Compact(names[i]);
        // A full match returns at once, even when an earlier name was already held as a candidate
        // by its start.
        if (wanted == name)
            return static_cast<uint8_t>(i);
        if (wanted.size() >= minStart && name.rfind(wanted, 0) == 0)
        {
            // A second name with the same start makes the text ambiguous, and nothing is returned
            // rather than the first one found.
            if (found)
                return std::nullopt;
            found = static_cast<uint8_t>(i);
        }
    }
    return found;
}

// The note of a name such as "C", "c#", "Db", "BB" (B flat); nothing for
// anything else. The natural notes and the two signs follow NoteNames.
std::optional<int32_t> NoteOf(const std::string& token)
{
    if (token.empty() || token.size() > 2)
        return std::nullopt;
    const std::string letter(1,
                             static_cast<char>(std::toupper(static_cast<unsigned char>(token[0]))));
    std::optional<int32_t> note;
    // Only one letter is compared, so just the natural notes can match here; entries with a sign
    // are longer.
    for (int32_t i = 0; i < NoteCount; ++i)
        if (NoteNames[static_cast<size_t>(i)] == letter)
            note = i;
    if (!note)
        return std::nullopt;
    if (token.size() == 1)
        return note;
    // A sharp is the next entry and a flat the one before, wrapping at the ends of the table.
    // Adding NoteCount before the subtraction keeps the left side of the remainder from going
    // negative.
    if (token[1] == '#')
        return (*note + 1) % NoteCount;
    if (token[1] == 'b' || token[1] == 'B')
        return (*note + NoteCount - 1) % NoteCount;
    return std::nullopt;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string s;
    // Joins "2", "4" and "6" as "2, 4 or 6". The first position is tested before the last, so a
    // single name gets no separator.
    for (size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return s;
}

} // namespace

std::string TFieldReader::Tidy(double x)
{
    char text[32];
    // Six digits hide the noise of a float widened to double: 0.1f prints as 0.1 and not
    // 0.100000001. Adding 0.0 turns a negative zero into a positive one.
    std::snprintf(text, sizeof text, "%.6g", x + 0.0);
    const std::string s(text);
    return s == "-0" ? "0" : s;
}

std::string TFieldReader::Forms(int32_t field)
{
    // A fresh set is used just for its ranges, so the limits in the text come from the same
    // parameter classes that Apply checks against.
    const tParams params;
    const std::string middle = " as in settings texts";
    switch (RoleOf(field))
    {
    case frLevel:
        return "0 to 1";
    case frMiddleA:
    {
        const tScaledRealParam& p = ScaledReal(params, field);
        // The middle is the plain average because Apply maps the range linearly: 400 to 480 would
        // give 440.
        return Tidy(p.Min()) + " to " + Tidy(p.Max()) + " (Hz), or 0 to 1" + middle +
               " (0.5 = " + Tidy((p.Min() + p.Max()) / 2.0) + " Hz)";
    }
    case frGain:
    {
        const tScaledRealParam& p = ScaledReal(params, field);
        return Tidy(DecibelsPerScaled * p.Min()) + "dB to " + Tidy(DecibelsPerScaled * p.Max()) +
               "dB (with the unit), or 0 to 1" + middle + " (0.5 = 0 dB)";
    }
    case frCentred:
        return std::string("0 to 1 (0.5 = ") + CentreOf(field) + ")";
    case frOctave:
    {
        const tScaledIntParam& p = ScaledInt(params, field);
        return std::to_string(p.Min()) + " to " + std::to_string(p.Max());
    }
    case frPoles:
    {
        const tScaledIntParam& p = ScaledInt(params, field);
        std::vector<std::string> poles;
        // Counts in pole pairs and lists poles, so 1 to 3 pairs read as 2, 4 and 6.
        for (int32_t pairs = p.Min(); pairs <= p.Max(); ++pairs)
            poles.push_back(std::to_string(2 * pairs));
        return JoinNames(poles) + " (poles), or " + std::to_string(p.Min()) + " to " +
               std::to_string(p.Max()) + middle + " (pole pairs)";
    }
    case frWave:
    {
        const std::vector<std::string> names = NamesOf(WaveToText);
        return JoinNames(names) + ", or 0 to " + std::to_string(names.size() - 1);
    }
    case frMode:
    {
        const std::vector<std::string> names = NamesOf(OscCombToText);
        return JoinNames(names) + " (or short: FM, Ring), or 0 to " +
               std::to_string(names.size() - 1);
    }
    case frAlgorithm:
        return std::string("Yes/No, On/Off, 1/0, or ") + AlgorithmOn + "/" + AlgorithmOff;
    case frScale:
        return "note names (A, Bb or A#, B, C, C# or Db, ..., any case) between commas or "
               "blanks: C,E,G or \"C E G\"";
    }
    return std::string();
}

std::string TFieldReader::Display(const tParams& params, int32_t field)
{
    const tBaseParam& param = params.Items(SettingFieldIndex(field));
    switch (RoleOf(field))
    {
    case frLevel:
        return Tidy(param.Value());
    case frMiddleA:
        return Tidy(ScaledReal(params, field).Scaled()) + " Hz";
    case frGain:
        return Tidy(DecibelsPerScaled * ScaledReal(params, field).Scaled()) + " dB";
    case frCentred:
        // Shows the scaled value, whereas Apply takes the normalised one for this role.
        return Tidy(ScaledReal(params, field).Scaled());
    case frOctave:
        return std::to_string(ScaledInt(params, field).IntValue());
    case frPoles:
        return std::to_string(2 * ScaledInt(params, field).IntValue()) + " poles";
    case frWave:
    {
        const uint8_t wave = static_cast<const tWaveFormParam&>(param).Wave();
        const std::string name = WaveToText(wave);
        // A code without a name is shown by its number, so the line is not left blank.
        return name.empty() ? "code " + std::to_string(wave) : name;
    }
    case frMode:
    {
        const uint8_t mode = static_cast<const tOscCombParam&>(param).Mode();
        const std::string name = OscCombToText(mode);
        return name.empty() ? "code " + std::to_string(mode) : name;
    }
    case frAlgorithm:
        return static_cast<const tLogicalParam&>(param).Flag()
                   ? std::string("Yes (") + AlgorithmOn + ")"
                   : std::string("No (") + AlgorithmOff + ")";
    case frScale:
    {
        const std::string notes = param.GetText();
        return notes.empty() ? "no notes" : notes;
    }
    }
    return std::string();
}

// The parameter is written only after the whole text has been accepted, so a refused value throws
// and leaves params as they were. The result is empty except for a pole count that could be read
// in two ways, where it is a note for the user.
std::string TFieldReader::Apply(tParams& params, int32_t field, const std::string& valueText)
{
    const int32_t index = SettingFieldIndex(field);
    tBaseParam& param = params.Items(index);
    const std::string shown = Trim(valueText);
    std::string text = shown; // loses its unit, if any, as it is read
    const std::string key = SettingFieldKey(field);
    // This always throws, which is why the code after a call to it can use the optional that was
    // just tested. It quotes shown, so the user sees the value with its unit.
    auto refuse = [&]()
    {
        throw UsageError(
            key + " takes " + Forms(field) +
            (shown.empty() ? "; the value is empty" : "; '" + shown + "' is none of these"));
    };
    auto normalised = [&](const std::optional<double>& x)
    {
        if (!x || *x < 0.0 || *x > 1.0)
            refuse();
        param.SetValue(static_cast<float>(*x));
    };

    switch (RoleOf(field))
    {
    case frLevel:
    case frCentred:
        normalised(Number(text));
        return std::string();
    case frMiddleA:
    case frGain:
    {
        const tScaledRealParam& p = ScaledReal(params, field);
        const bool gain = RoleOf(field) == frGain;
        const double perScaled = gain ? DecibelsPerScaled : 1.0;
        const bool unit = StripUnit(text, gain ? "db" : "hz");
        const std::optional<double> x = Number(text);
        // A bare number from 0 to 1 is taken as normalised, while a unit forces the other reading:
        // a gain of "0.5" is the middle of the range, but "0.5dB" is half a decibel.
        if (!unit && x && *x >= 0.0 && *x <= 1.0)
        {
            normalised(x);
            return std::string();
        }
        // The typed value; without its unit only where it cannot be a normalised one.
        if (!x)
            refuse();
        // Puts the typed number on the parameter's own scale: 6 dB becomes 6 / 20 = 0.3, and Hz
        // stays as it is.
        const double scaled = *x / perScaled;
        if (scaled < p.Min() || scaled > p.Max())
            refuse();
        // Reached only by a bare gain that would be valid in decibels, so the message can suggest
        // the exact text to write. One out of range has already had the general refusal.
        if (gain && !unit)
            throw UsageError(key + " takes " + Forms(field) + "; for " + text + " decibels write " +
                             key + "=" + text + "dB");
        // Maps the range linearly to 0..1: in a range of 400 to 480, 420 gives 20 / 80 = 0.25.
        param.SetValue(static_cast<float>((scaled - p.Min()) / (p.Max() - p.Min())));
        return std::string();
    }
    case frOctave:
    {
        tScaledIntParam& p = static_cast<tScaledIntParam&>(param);
        const std::optional<int32_t> i = Integer(text);
        if (!i || *i < p.Min() || *i > p.Max())
            refuse();
        p.SetInt(*i);
        return std::string();
    }
    case frPoles:
    {
        tScaledIntParam& p = static_cast<tScaledIntParam&>(param);
        // The plural is tried first, and the singular only if that fails; either one rules out the
        // reading as pole pairs below.
        const bool unit = StripUnit(text, "poles") || StripUnit(text, "pole");
        const std::optional<int32_t> i = Integer(text);
        if (!i)
            refuse();
        // With 1 to 3 pairs, "4" fits only as poles and "3" only as pairs, while "2" fits both. "3
        // poles" fits neither, because it is odd and has a unit.
        const bool asPoles = *i % 2 == 0 && *i / 2 >= p.Min() && *i / 2 <= p.Max();
        const bool asPairs = !unit && *i >= p.Min() && *i <= p.Max();
        if (asPoles)
        {
            p.SetInt(*i / 2);
            // The faceplate reading wins for a number that fits both: "2" sets one pair, and the
            // note says that 4 is the way to get what a settings text means by 2.
            if (asPairs)
                return key + "=" + text + " is read as " + text +
                       " poles, as on the faceplate; the settings text's " + text + " is " +
                       std::to_string(2 * *i) + " poles (write " + key + "=" +
                       std::to_string(2 * *i) + " for those)";
            return std::string();
        }
        if (!asPairs)
            refuse();
        p.SetInt(*i);
        return std::string();
    }
    case frWave:
    {
        // Three characters are the least that count as a short name here; for the modes below it
        // is two, so that "FM" can match.
        const auto code = CodeOf(text, NamesOf(WaveToText), 3);
        if (!code)
            refuse();
        static_cast<tWaveFormParam&>(param).SetWave(*code);
        return std::string();
    }
    case frMode:
    {
        const auto code = CodeOf(text, NamesOf(OscCombToText), 2);
        if (!code)
            refuse();
        static_cast<tOscCombParam&>(param).SetMode(*code);
        return std::string();
    }
    case frAlgorithm:
    {
        const std::string word = Compact(text);
        bool on = false;
        // The word with an added "s" is compared too, so "zero crossing" is accepted as well as
        // the plural.
        if (word == "yes" || word == "y" || word == "on" || word == "1" || word == "true" ||
            word == Compact(AlgorithmOn) || word + "s" == Compact(AlgorithmOn))
            on = true;
        else if (!(word == "no" || word == "n" || word == "off" || word == "0" || word == "false" ||
                   word == Compact(AlgorithmOff)))
            refuse();
        static_cast<tLogicalParam&>(param).SetFlag(on);
        return std::string();
    }
    case frScale:
    {
        TNoteSet notes = 0;
        std::string token;
        for (size_t i = 0; i <= text.size(); ++i)
        {
            // One step past the end a comma is supplied, so the last name is handled by the same
            // code as the others.
            const char c = i < text.size() ? text[i] : ',';
            if (c != ',' && c != ' ' && c != '\t')
            {
                token += c;
                continue;
            }
            // Separators in a row, as in "C, E", leave an empty token, which is skipped.
            if (token.empty())
                continue;
            const std::optional<int32_t> note = NoteOf(token);
            if (!note)
                throw UsageError(key + " takes " + Forms(field) + "; '" + token +
                                 "' is not a note name");
            // Each note is one bit, so a repeated note or another spelling of it, such as C# and
            // Db, changes nothing.
            notes = static_cast<TNoteSet>(notes | (1u << *note));
            token.clear();
        }
        // Text without any names gets here with no bits set and stores an empty set, which Display
        // shows as "no notes".
        static_cast<tNoteSetParam&>(param).SetNotes(notes);
        return std::string();
    }
    }
    return std::string();
}

} // namespace quillorn
