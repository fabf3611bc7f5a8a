#include "platform/fonts/Windows1252.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace quillorn
{
namespace
{

std::vector<int> Read(std::string_view text)
{
    std::vector<int> bytes;
    for (std::size_t position = 0; position < text.size();)
        bytes.push_back(NextWindows1252(text, position));
    return bytes;
}

TEST(Windows1252, ReadsUtf8AsTheCodePageAndMarksTheRest)
{
    struct Case
    {
        std::string_view Text;
        std::vector<int> Bytes;
    };
    const Case cases[] = {
        {"Az~", {'A', 'z', '~'}},
        {"\xC3\xA9\xC3\xBF\xC2\xA0", {0xE9, 0xFF, 0xA0}},         // é ÿ no-break space
        {"\xE2\x82\xAC\xC5\xB8\xE2\x84\xA2", {0x80, 0x9F, 0x99}}, // € Ÿ ™ from 0x80-0x9F
        {"\xC2\x81\xC2\x80", {-1, -1}},                           // C1 controls
        {"\xE4\xB8\x80\xF0\x9F\x98\x80", {-1, -1}},               // outside the code page
        {"\xE9", {-1}},                                           // a Windows-1252 byte
        {"\xC3", {-1}},                                           // cut short at the end
        {"\xE2\x82\x41", {-1, 'A'}},                              // cut short before an A
        {"\xC0\xAF", {-1, -1}},                                   // overlong
        {"\xE0\x80\xAF", {-1, -1, -1}},                           // overlong
        {"\xED\xA0\x80", {-1, -1, -1}},                           // a surrogate
        {"\xF4\x90\x80\x80", {-1, -1, -1, -1}},                   // beyond U+10FFFF
        {"\x80\x41", {-1, 'A'}},                                  // a stray continuation, then A
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        EXPECT_EQ(Read(c.Text), c.Bytes);
    }
}

} // namespace
} // namespace quillorn
