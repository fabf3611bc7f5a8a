/*
 * Decodes one UTF-8 character per call and maps it to its Windows-1252 byte. The lead byte fixes
 * the length and the range allowed for the next byte, each continuation byte adds six bits, and
 * FromCodePoint looks up the result. A failure gives -1 with position already past the lead byte,
 * so a caller's loop always advances.
 */
#include "platform/fonts/Windows1252.h"

#include <cstdint>

namespace quillorn
{
namespace
{

// The code points of bytes 0x80 to 0x9F (0: not assigned).
constexpr char32_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int FromCodePoint(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    // Code points 0x80 to 0x9F are not in the table, so they end at -1.
    for (int i = 0; i < 32; ++i)
        if (High[i] != 0 && High[i] == code)
            return 0x80 + i;
    return -1;
}

} // namespace

int NextWindows1252(std::string_view text, std::size_t& position)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(position++);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t code = 0;
    // The range of the first continuation byte excludes overlong forms,
    // surrogates and code points beyond U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 1;
        code = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 2;
        code = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 3;
        code = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return -1;
    for (int i = 0; i < length; ++i)
    {
        if (position >= text.size())
            return -1;
        const std::uint8_t next = byte(position);
        // The offending byte is not consumed and starts the next character: E2 41 gives -1, then
        // 0x41.
        if (next < low || next > high)
            return -1;
        // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC, which maps to byte 0x80.
        code = (code << 6) | (next & 0x3Fu);
        ++position;
        low = 0x80;
        high = 0xBF;
    }
    return FromCodePoint(code);
}

} // namespace quillorn
