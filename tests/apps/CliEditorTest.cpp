// quillorn snapshot: the editor as a PNG for the settings given.

#include "CliHarness.h"

#include <gtest/gtest.h>

namespace quillorn::testing
{
namespace
{

// Width and height from a PNG's header, or 0 x 0 for anything else.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes)
{
    // No byte of the signature is NUL, so building the string from the literal keeps all 8 bytes.
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the first chunk's length and type (4 each), then width
    // and height (4 each). Testing the size first keeps the later reads in range.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR"))
        return {0, 0};
    const auto word = [&](size_t at)
    {
        // PNG stores numbers with the high byte first: 00 00 03 3D gives 3 * 256 + 61 = 829.
        // Without the cast, a byte above 7F could be sign-extended and spoil the higher bits.
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

class CliSnapshot : public CliTest
{
};

TEST_F(CliSnapshot, WritesTheEditorForTheSettings)
{
    const std::string byNumber = File("3.png").string();
    const std::string byName = File("fatso.png").string();
    const std::string other = File("8.png").string();
    const std::string changed = File("changed.png").string();
    // Each run must succeed before pictures are compared, as ReadText returns an empty string for
    // a file that cannot be opened.
    ASSERT_EQ(Run({"snapshot", "-o", byNumber, "--preset", "3"}).Exit, 0);
    ASSERT_EQ(Run({"snapshot", "-o", byName, "--preset", "fatso bass"}).Exit, 0);
    ASSERT_EQ(Run({"snapshot", "-o", other, "--preset", "8"}).Exit, 0);
    ASSERT_EQ(Run({"snapshot", "-o", changed, "--preset", "3", "--set", "Cutoff=0.9"}).Exit, 0);
    const std::string picture = ReadText(byNumber);
    EXPECT_EQ(PngSize(picture), (std::pair<uint32_t, uint32_t>{829, 387}));
    // These comparisons are byte for byte, so equal settings must give identical files.
    EXPECT_EQ(ReadText(byName), picture);
    EXPECT_NE(ReadText(other), picture);
    EXPECT_NE(ReadText(changed), picture);
}

TEST_F(CliSnapshot, RefusesWhatItCannotDraw)
{
    const TRun noOutput = Run({"snapshot", "--preset", "2"});
    EXPECT_EQ(noOutput.Exit, 2);
    EXPECT_NE(noOutput.Err.find("-o"), std::string::npos) << noOutput.Err;
    const TRun badPreset = Run({"snapshot", "-o", File("x.png").string(), "--preset", "11"});
    EXPECT_EQ(badPreset.Exit, 2);
    EXPECT_FALSE(fs::exists(File("x.png")));
}

} // namespace
} // namespace quillorn::testing
