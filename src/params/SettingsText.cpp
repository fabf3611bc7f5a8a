/*
 * Converts between a parameter set and its one-line settings text. A table built at compile time
 * from the parameter table gives each field its key, host index and form, and both directions
 * follow it. Reading cuts the text into lines, strips each to its value and hands that to
 * ApplySettingField, which parses by form and calls the parameter's setter. Writing takes a
 * snapshot of the values by host index and emits them in field order. Only the real and integer
 * parsers here raise EConvertError; the field lookups answer an unknown field with a fixed result.
 */
#include "params/SettingsText.h"

#include "params/EConvertError.h"
#include "params/ParamText.h"
#include "platform/core/Rounding.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace quillorn
{

namespace
{

// One row per field; field n is at position n - 1.
struct TSettingField
{
    const char* Key;
    // Must not be null, since FindSettingField builds a string_view from it; the empty text means
    // that there is no older key.
    const char* OlderKey;
    int32_t Index;
    TSettingForm Form;
};

// Fields 1..26 in the order of the text: the parameters in the order of creation.
constexpr std::array<TSettingField, SettingFieldCount> Fields = []
{
    std::array<TSettingField, SettingFieldCount> fields{};
    for (size_t k = 0; k < fields.size(); ++k)
    {
        // CreationOrder holds host indices, so this lookup turns a place in the text into a
        // parameter row.
        const TParamInfo& p = ParamInfo(CreationOrder[k]);
        fields[k] = {p.Key, p.OlderKey, p.Index, SettingFormOf(p.Kind)};
    }
    return fields;
}();

constexpr size_t KeyWidth = 11;

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// ASCII only and independent of the locale; other bytes pass unchanged.
char Lower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameKey(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Takes the text as the caller received it, so the message shows blanks and sign too.
[[noreturn]] void ThrowNotReal(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

[[noreturn]] void ThrowNotInteger(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// Decimal exponent of the leading significant digit of a well-formed unsigned
// number whose value is not 0 (1.5e3 gives 4, 0.01 gives -1). Only its sign
// matters: it tells an overflow from an underflow.
int64_t DecimalMagnitude(std::string_view number) noexcept
{
    int64_t digitsBeforePoint = 0;
    int64_t leadingZeros = 0;
    bool seenPoint = false;
    bool seenSignificant = false;
    size_t i = 0;
    for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i)
    {
        if (number[i] == '.')
        {
            seenPoint = true;
            continue;
        }
        if (number[i] != '0')
            seenSignificant = true;
        // Zeros after the point count as well, until the first significant digit: 0.01 has two.
        if (!seenSignificant)
            ++leadingZeros;
        if (!seenPoint)
            ++digitsBeforePoint;
    }
    int64_t exponent = 0;
    if (i < number.size())
    {
        // IsUnsignedDecimal has already ensured a digit after the e and its optional sign, so the
        // reads below stay within the text.
        ++i; // e or E
        bool negative = false;
        if (number[i] == '+' || number[i] == '-')
            negative = number[i++] == '-';
        // Once the exponent reaches 1000000000 further digits are skipped. It can grow to
        // 9999999999 at most, so the 64-bit sum cannot overflow.
        for (; i < number.size(); ++i)
            if (exponent < 1000000000)
                exponent = exponent * 10 + (number[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    // For 0.01 this is 0 + 1 - 2 = -1; for 1.5e3 it is 3 + 1 - 0 = 4.
    return exponent + digitsBeforePoint - leadingZeros;
}

// True when text is digits with an optional "." fraction (at least one digit)
// and an optional exponent with at least one digit.
bool IsUnsignedDecimal(std::string_view text) noexcept
{
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, "." and the empty text do
    // not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Whatever is left over, such as an inner blank or a second point, makes the text invalid.
    return i == text.size();
}

} // namespace

const char* SettingFieldKey(int32_t field) noexcept
{
    if (field < 1 || field > SettingFieldCount)
        return "";
    return Fields[static_cast<size_t>(field - 1)].Key;
}

int32_t SettingFieldIndex(int32_t field) noexcept
{
    if (field < 1 || field > SettingFieldCount)
        return -1;
    return Fields[static_cast<size_t>(field - 1)].Index;
}

TSettingForm SettingFieldForm(int32_t field) noexcept
{
    if (field < 1 || field > SettingFieldCount)
        return sfReal;
    return Fields[static_cast<size_t>(field - 1)].Form;
}

int32_t FindSettingField(std::string_view key) noexcept
{
    // Current keys are searched through the whole table first, so they take precedence over an
    // equal older key of another field.
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        if (SameKey(key, SettingFieldKey(field)))
            return field;
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
    {
        const std::string_view older = Fields[static_cast<size_t>(field - 1)].OlderKey;
        // Without the test for empty, an empty key would match a field that has no older key.
        if (!older.empty() && SameKey(key, older))
            return field;
    }
    return -1;
}

std::string PaddedSettingKey(std::string_view key)
{
    // The width is a minimum: a longer key is kept whole.
    std::string text(key);
    if (text.size() < KeyWidth)
        text.append(KeyWidth - text.size(), ' ');
    text += "= ";
    return text;
}

float ParseSettingReal(const std::string& text)
{
    // Only blanks are trimmed here; a tab at either end makes the text invalid.
    std::string_view number(text);
    while (!number.empty() && number.front() == ' ')
        number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ')
        number.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading "+". A second sign then
    // fails the check for an unsigned decimal.
    if (!number.empty() && (number.front() == '+' || number.front() == '-'))
    {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars alone would also take "inf", "nan" and a prefix of the text.
    if (!IsUnsignedDecimal(number))
        ThrowNotReal(text);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    // from_chars leaves value untouched when out of range, so the result is chosen here: 1e400 has
    // magnitude 401 and becomes infinity, 1e-400 has -399 and becomes 0.
    if (result.ec == std::errc::result_out_of_range)
        value = DecimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        ThrowNotReal(text);
    // Negating last carries the sign over to zeros and infinities as well.
    return ToSingle(negative ? -value : value);
}

int32_t ParseSettingInteger(const std::string& text)
{
    // Unlike the real parser, this one trims nothing, so surrounding blanks are an error.
    std::string_view number(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-'))
    {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // Also rejects a second sign: "+-5" would otherwise reach from_chars as "-5" and be accepted.
    if (number.empty() || !IsDigit(number.front()))
        ThrowNotInteger(text);
    // Parsed with its sign so that the most negative integer fits.
    std::string digits = negative ? "-" : "";
    digits += number;
    int32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Catches both a value beyond 32 bits, such as 2147483648, and trailing characters, as in
    // "2.5".
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        ThrowNotInteger(text);
    return value;
}

void ApplySettingField(tParams& params, int32_t field, const std::string& valueText)
{
    if (field < 1 || field > SettingFieldCount)
        return;
    const TSettingField& f = Fields[static_cast<size_t>(field - 1)];
    tBaseParam& param = params.Items(f.Index);
    // The table pairs every form with the kind of its parameter.
    switch (f.Form)
    {
    case sfReal:
        // Parsing finishes before the setter runs, so a throw leaves this parameter as it was.
        param.SetValue(ParseSettingReal(valueText));
        break;
    // Switch and mode texts never throw: an unrecognised or empty one gives off or mode 0.
    case sfSwitch:
        static_cast<tLogicalParam&>(param).SetFlag(YesNoFromText(valueText));
        break;
    case sfNoteList:
        static_cast<tNoteSetParam&>(param).SetNotes(TextToNoteSet(valueText));
        break;
    case sfWaveCode:
        static_cast<tWaveFormParam&>(param).SetWaveIndex(ParseSettingInteger(valueText));
        break;
    case sfInteger:
        static_cast<tScaledIntParam&>(param).SetInt(ParseSettingInteger(valueText));
        break;
    case sfModeText:
        static_cast<tOscCombParam&>(param).SetMode(OscCombFromText(valueText));
        break;
    }
}

std::vector<std::string> SplitSettingsLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '|' || c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else if (c == '\r')
        {
            // The line is closed at the CR and a following LF or "|" is skipped, so "a", CR, "|",
            // "b" gives two lines and no empty one between.
            lines.push_back(line);
            line.clear();
            // CR LF is one line end; "|" stands for LF.
            if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '|'))
                ++i;
        }
        else
        {
            line += c;
        }
    }
    // A line is left over only when the text does not end with a line end.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string SettingValueOfLine(const std::string& line)
{
    // Only the first "=" separates, so a value may itself contain "=".
    const size_t eq = line.find('=');
    // Such a line is returned untrimmed.
    if (eq == std::string::npos)
        return line;
    size_t begin = eq + 1;
    size_t end = line.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be trimmed
    // as control characters.
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return line.substr(begin, end - begin);
}

TSettingValues SettingValuesOf(const tParams& params)
{
    return ParamValuesOf(params);
}

std::string FormatSettingValue(float x)
{
    // The longest finite single needs 44 characters here: a sign, 39 digits, the point and three
    // decimals.
    char buffer[64];
    // Widening to double is exact, so ties are those of the single itself: 0.0625 gives "0.062".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(x),
                                      std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    // Three decimals are always written for a finite value, so stripping stops at the point and
    // keeps integer zeros: "100.000" becomes "100." and then "100".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string FormatSettingsText(const TSettingValues& values)
{
    // Takes the place of the name line, which LoadFromText reads before the fields.
    std::string text = "PresetN";
    for (const TSettingField& f : Fields)
    {
        // Fields run in text order while values are stored by host index, hence the lookup through
        // Index.
        const TParamValue& v = values[static_cast<size_t>(f.Index)];
        // Written before each field, so the text does not end with a separator.
        text += '|';
        text += PaddedSettingKey(f.Key);
        switch (f.Form)
        {
        case sfReal:
            text += FormatSettingValue(v.Real);
            break;
        case sfSwitch:
            text += v.Flag() ? "Yes" : "No";
            break;
        case sfNoteList:
            text += NoteSetToText(v.Notes());
            break;
        case sfWaveCode:
        case sfInteger:
            // Integers go through single precision as the reals do (exact up to 2^24).
            text += FormatSettingValue(static_cast<float>(v.Typed));
            break;
        case sfModeText:
            text += OscCombToText(v.Byte());
            break;
        }
    }
    return text;
}

std::string FormatSettingsText(const tParams& params)
{
    return FormatSettingsText(SettingValuesOf(params));
}

} // namespace quillorn
