/*
 * Checks the length, braces and hyphens of the text first, then turns its 16 hex pairs into bytes
 * through an offset table, handing the result over only when every digit was valid.
 */
#include "host/GuidText.h"

namespace quillorn
{

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool GuidFromText(std::string_view text, TGuidBytes& guid) noexcept
{
    guid.fill(0);
    // {01234567-9012-4567-9012-456789012345}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;

    // Byte i of the result comes from the hex pair at this offset of the text.
    static constexpr int PairAt[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};
    TGuidBytes bytes{};
    for (int i = 0; i < 16; ++i)
    {
        // For i = 0 the pair starts at offset 7: "67" in the sample text above gives 6 x 16 + 7 =
        // 103, the lowest byte of Data1.
        const int hi = HexDigit(text[static_cast<size_t>(PairAt[i])]);
        const int lo = HexDigit(text[static_cast<size_t>(PairAt[i] + 1)]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(hi * 16 + lo);
    }
    guid = bytes;
    return true;
}

} // namespace quillorn
