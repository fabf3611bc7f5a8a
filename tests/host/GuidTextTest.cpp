/*
 * Checks that GuidFromText accepts only the braced, hyphenated form of a GUID, in either letter
 * case, and leaves sixteen zero bytes when it refuses a text.
 */
#include "host/GuidText.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

TEST(GuidText, RegistryFormToWindowsByteLayout)
{
    TGuidBytes g;
    ASSERT_TRUE(GuidFromText("{00112233-4455-6677-8899-AaBbCcDdEeFf}", g));
    // The first three fields are reversed byte by byte, so 00112233 becomes 33 22 11 00. The last
    // eight bytes keep their order.
    const TGuidBytes expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(g, expected);
}

TEST(GuidText, MalformedTextsGiveZeros)
{
    for (const char* text :
         {"", "00112233-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEF}",
          "{00112233-4455-6677-8899-AABBCCDDEEFG}", "{00112233+4455-6677-8899-AABBCCDDEEFF}"})
    {
        TGuidBytes g;
        // Filled with 7 so that zeros can only come from the refused call itself.
        g.fill(7);
        EXPECT_FALSE(GuidFromText(text, g)) << text;
        EXPECT_EQ(g, TGuidBytes{}) << text;
    }
}

} // namespace
} // namespace quillorn
