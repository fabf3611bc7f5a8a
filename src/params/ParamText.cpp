#include "params/ParamText.h"

#include "params/ParamTable.h"

#include <charconv>

namespace quillorn
{

namespace
{
// ASCII upper case, independent of the process locale.
char Upper(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string NameOfCode(const TDisplayNames& names, uint8_t code)
{
    if (code >= names.size() || names[code] == nullptr)
        return std::string();
    return names[code];
}
} // namespace

std::string WaveToText(uint8_t wave)
{
    return NameOfCode(WaveNames, wave);
}

std::string OscCombToText(uint8_t mode)
{
    return NameOfCode(OscCombNames, mode);
}

uint8_t OscCombFromText(std::string_view text) noexcept
{
    if (text.size() < 2)
        return 0;
    const char a = Upper(text[0]);
    const char b = Upper(text[1]);
    if (a == 'F' && b == 'M')
        return 1;
    if (a == 'R' && b == 'I')
        return 2;
    return 0;
}

bool YesNoFromText(std::string_view text) noexcept
{
    if (text.empty())
        return false;
    const char c = Upper(text[0]);
    return c == 'T' || c == 'Y';
}

std::string RealToText(float x)
{
    // 15 digits of a single widened to double; general form drops the
    // trailing zeros and chooses the exponent form only for extreme values.
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(x),
                                      std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace quillorn
