/*
 * Checks which font TGlyphFont::Find picks, how large it measures text and which pixels it sets.
 * The drawing tests render into a Surface, a zeroed pixel buffer that can carry guard pixels to
 * its right and below it, and then either compare buffers directly or reduce them to the bounding
 * box of the ink with InkBox. Most tests take their font from Sans, so their fixed sizes rest on a
 * text cell 13 pixels high. Checks that depend on the exact font files are made only when
 * QUILLORN_FONTS_AS_SHIPPED is set.
 */
#include "platform/fonts/TGlyphFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{
namespace
{

// Matches neither the zero that Surface clears to nor Guard, so each pixel can be told apart as
// untouched, drawn or overrun.
constexpr std::uint32_t Ink = 0xFF102030;

// A surface with a border of guard pixels beyond its width and height.
struct Surface
{
    static constexpr std::uint32_t Guard = 0xDEADBEEF;
    int Width;
    int Height;
    int Stride;
    std::vector<std::uint32_t> Pixels;

    // The same padding is added to each row and to the number of rows. Surface(40, 12, 3) gets a
    // stride of 43 and 15 rows; with padding 0 there are no guard pixels at all, and GuardsIntact
    // has nothing to compare.
    Surface(int width, int height, int padding = 0)
        : Width(width), Height(height), Stride(width + padding),
          Pixels(static_cast<std::size_t>(Stride * (height + padding)), Guard)
    {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                At(x, y) = 0;
    }
    // Does no bounds check: x has to stay below Stride and y below the padded height. Coordinates
    // past Width or Height are legal when there is padding, and GuardsIntact relies on that.
    std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y * Stride + x)]; }
    std::uint32_t At(int x, int y) const
    {
        return Pixels[static_cast<std::size_t>(y * Stride + x)];
    }
    void Draw(const TGlyphFont& font, int x, int y, std::string_view text)
    {
        // Passes the visible Width and Height together with the longer Stride, so a renderer that
        // clipped to the stride instead of the width would overwrite guards.
        font.DrawText(Pixels.data(), Width, Height, Stride, x, y, Ink, text);
    }
    bool GuardsIntact() const
    {
        // The padded height isn't stored, so it is recovered from the buffer: 43 * 15 = 645 pixels
        // over a stride of 43 gives 15 rows.
        for (int y = 0; y < static_cast<int>(Pixels.size()) / Stride; ++y)
            for (int x = 0; x < Stride; ++x)
                if ((x >= Width || y >= Height) && At(x, y) != Guard)
                    return false;
        return true;
    }
};

struct Box
{
    // The start values are reversed so that the first ink pixel replaces all four through min and
    // max. Right stays -1 when there is no ink, which is what Empty tests; the other fields mean
    // nothing then.
    int Left = INT_MAX, Top = INT_MAX, Right = -1, Bottom = -1; // inclusive
    bool Empty() const { return Right < 0; }
};

// Counts only pixels exactly equal to Ink and looks only at the visible area, so guards never
// widen the box.
Box InkBox(const Surface& s)
{
    Box box;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            if (s.At(x, y) == Ink)
            {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

const TGlyphFont& Sans(bool bold = false)
{
    return TGlyphFont::Find("MS Sans Serif", -11, bold);
}

// The editor's captions: the form library measured them with MS Sans Serif -11
// in exactly these widths.
TEST(GlyphFont, CaptionWidthsAreThoseOfTheFormLibrary)
{
    struct Case
    {
        const char* Text;
        bool Bold;
        int Width;
    };
    const Case cases[] = {
        {"Voice-controlled Synthesiser", true, 162},
        {"Presets", true, 43},
        {"Auto tune", true, 56},
        {"Quantize", true, 51},
        {"A", true, 9},
        {"Scale", true, 33},
        {"Oscillator 1", true, 65},
        {"Waveform", true, 58},
        {"Octave", true, 42},
        {"Detune", true, 42},
        {"Level", true, 32},
        {"Mode", true, 32},
        {"Tracking", true, 51},
        {"Threshold", true, 57},
        {"Algorithm", true, 53},
        {"Morphing filter", true, 82},
        {"Drive", true, 31},
        {"Frequencies", true, 70},
        {"Width", true, 34},
        {"Enharmonic shift", true, 95},
        {"Blend", true, 33},
        {"Filter", true, 29},
        {"2", false, 6},
        {"4", false, 6},
        {"6", false, 6},
        {"Poles", true, 32},
        {"Cutoff", true, 35},
        {"Resonance", true, 65},
        {"Env follow", true, 60},
        {"Env attack", true, 63},
        {"Pitch track", true, 63},
        {"Envelope", true, 54},
        {"Follow", true, 37},
        {"Attack", true, 38},
        {"Gain", true, 27},
    };
    // Pins the number of rows, so a caption lost while editing the table fails here instead of
    // quietly going unchecked.
    ASSERT_EQ(std::size(cases), 35u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Sans(c.Bold).TextWidth(c.Text), c.Width);
        EXPECT_EQ(Sans(c.Bold).TextHeight(), 13);
    }
}

// The editor's buffer-mode label is 20 x 10 pixels.
TEST(GlyphFont, SmallFontsFitTheBufferModeLabel)
{
    const TGlyphFont& font = TGlyphFont::Find("Small Fonts", -8, false);
    EXPECT_LE(font.TextWidth("BAM"), 20);
    EXPECT_LE(font.TextHeight(), 10);
}

// A negative height asks for a character height and a positive one for a cell height. With
// character heights of 11, 13 and 16 in the table, -12 falls back to 11, the largest that isn't
// larger, while -5 is below them all and gets the smallest. An unknown face gets the fallback at
// its default size, even though -20 would have room for the 16 pixel font, but it keeps the weight
// asked for.
TEST(GlyphFont, FindsTheFaceSizeAndWeightAsked)
{
    struct Case
    {
        const char* Name;
        int Height;
        bool Bold;
        const char* Face; // what is found
        int Cell;
        int Ascent;
        int CharHeight;
    };
    const Case cases[] = {
        {"MS Sans Serif", -11, false, "MS Sans Serif", 13, 11, 11},
        {"ms sans SERIF", -11, true, "MS Sans Serif", 13, 11, 11},
        {"MS Sans Serif", 13, false, "MS Sans Serif", 13, 11, 11},  // by cell height
        {"MS Sans Serif", 0, false, "MS Sans Serif", 13, 11, 11},   // the default
        {"MS Sans Serif", -12, false, "MS Sans Serif", 13, 11, 11}, // largest not larger
        {"MS Sans Serif", -5, false, "MS Sans Serif", 13, 11, 11},  // else the smallest
        {"MS Sans Serif", -13, false, "MS Sans Serif", 16, 13, 13}, // 10 points
        {"MS Sans Serif", -16, false, "MS Sans Serif", 20, 16, 16}, // 12 points
        {"Small Fonts", -8, false, "Small Fonts", 10, 8, 8},
        {"Arial", -11, false, "Arial", 12, 10, 11},
        {"Arial", -11, true, "Arial", 12, 10, 11},
        {"Comic Sans MS", -20, true, "MS Sans Serif", 13, 11, 11}, // unknown: the fallback
        {"", -8, false, "MS Sans Serif", 13, 11, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Height));
        const TGlyphFont& font = TGlyphFont::Find(c.Name, c.Height, c.Bold);
        // Name is the face that was found, not the one requested, which is how the fallback rows
        // and the differently cased name are told apart.
        EXPECT_EQ(font.Name(), c.Face);
        EXPECT_EQ(font.Bold(), c.Bold);
        if (QUILLORN_FONTS_AS_SHIPPED) // the sizes of the shipped files
        {
            EXPECT_EQ(font.TextHeight(), c.Cell);
            EXPECT_EQ(font.Ascent(), c.Ascent);
            EXPECT_EQ(font.CharHeight(), c.CharHeight);
        }
    }
    // Compares addresses, not contents: both spellings of the name have to lead to the same font
    // object.
    EXPECT_EQ(&TGlyphFont::Find("Arial", -11, true), &TGlyphFont::Find("ARIAL", -11, true));
}

TEST(GlyphFont, BoldIsWiderThanRegular)
{
    for (const char* face : {"MS Sans Serif", "Small Fonts", "Arial"})
    {
        SCOPED_TRACE(face);
        const int height = std::string_view(face) == "Small Fonts" ? -8 : -11;
        const TGlyphFont& regular = TGlyphFont::Find(face, height, false);
        const TGlyphFont& bold = TGlyphFont::Find(face, height, true);
        for (std::string_view text : {"i", "BAM", "Voice-controlled Synthesiser"})
            EXPECT_GT(bold.TextWidth(text), regular.TextWidth(text)) << text;
        // Empty text has to measure 0 in bold too, so the one extra pixel that simulated bold adds
        // to a text must not be added when there are no characters.
        EXPECT_EQ(bold.TextWidth(""), 0);
        EXPECT_EQ(regular.TextWidth(""), 0);
        EXPECT_EQ(bold.TextHeight(), regular.TextHeight());
    }
    // Simulated bold: every advance one pixel wider, and one more.
    EXPECT_EQ(Sans(true).TextWidth("Quillorn"), Sans(false).TextWidth("Quillorn") + 8 + 1);
}

// A bold pixel is expected exactly where the regular glyph has ink at the same place or one pixel
// to the left. Both are drawn at x = 2, and the comparison starts at column 1 so that x - 1 stays
// inside the surface.
TEST(GlyphFont, SimulatedBoldDrawsTheGlyphTwiceOnePixelApart)
{
    for (std::string_view text : {"I", "A", "g"})
    {
        SCOPED_TRACE(std::string(text));
        Surface regular(20, 13), bold(20, 13);
        regular.Draw(Sans(false), 2, 0, text);
        bold.Draw(Sans(true), 2, 0, text);
        for (int y = 0; y < 13; ++y)
            for (int x = 1; x < 20; ++x)
                EXPECT_EQ(bold.At(x, y) == Ink,
                          regular.At(x, y) == Ink || regular.At(x - 1, y) == Ink)
                    << x << ", " << y;
    }
}

// "L" shows a glyph upright, the right way round and on the baseline; "g"
// hangs below it; every pixel inside the text cell.
TEST(GlyphFont, GlyphsStandOnTheBaselineTheRightWayRound)
{
    struct Case
    {
        const char* Face;
        int Height;
    };
    for (const Case& c : {Case{"MS Sans Serif", -11}, Case{"MS Sans Serif", -13},
                          Case{"Small Fonts", -8}, Case{"Arial", -11}})
    {
        SCOPED_TRACE(std::string(c.Face) + " " + std::to_string(c.Height));
        const TGlyphFont& font = TGlyphFont::Find(c.Face, c.Height, false);
        Surface s(40, 30);
        // An origin away from the edges leaves room for ink that strays left of or above the cell,
        // which the bounds below would then report.
        const int x = 10, y = 5;
        s.Draw(font, x, y, "L");
        const Box l = InkBox(s);
        ASSERT_FALSE(l.Empty());
        // Ascent counts the rows above the baseline, so the last of them is y + Ascent - 1. With
        // an ascent of 11 and y = 5, the foot of the "L" must be on row 15.
        EXPECT_EQ(l.Bottom, y + font.Ascent() - 1);
        // One row of tolerance: the "L" may start a pixel above the internal leading, whereas the
        // "A" in DrawsNothingOutsideTheTextCell has to match it exactly.
        EXPECT_GE(l.Top, y + font.InternalLeading() - 1);
        EXPECT_GE(l.Bottom - l.Top + 1, font.CharHeight() * 2 / 3);
        for (int row = l.Top; row <= l.Bottom; ++row)
            EXPECT_EQ(s.At(l.Left, row), Ink) << "stem, row " << row;
        for (int column = l.Left; column <= l.Right; ++column)
            EXPECT_EQ(s.At(column, l.Bottom), Ink) << "foot, column " << column;
        // The upper right corner of the box must be empty. A mirrored "L" would have its stem
        // there and an upside-down one its foot.
        EXPECT_NE(s.At(l.Right, l.Top), Ink);
        EXPECT_GE(l.Left, x);
        EXPECT_LT(l.Right, x + font.TextWidth("L"));

        Surface g(40, 30);
        g.Draw(font, x, y, "g");
        const Box box = InkBox(g);
        // The descender has to reach below the baseline row and still end inside the cell, which
        // holds TextHeight rows from y.
        EXPECT_GT(box.Bottom, y + font.Ascent() - 1);
        EXPECT_LT(box.Bottom, y + font.TextHeight());
    }
}

TEST(GlyphFont, DrawsNothingOutsideTheTextCell)
{
    for (bool bold : {false, true})
    {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const TGlyphFont& font = Sans(bold);
        Surface s(40, 40);
        s.Draw(font, 10, 10, "A");
        const Box box = InkBox(s);
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.Left, 10);
        EXPECT_LT(box.Right, 10 + font.TextWidth("A"));
        // A capital fills the character height above the baseline.
        EXPECT_EQ(box.Top, 10 + font.InternalLeading());
        EXPECT_EQ(box.Bottom, 10 + font.Ascent() - 1);
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x)
                EXPECT_TRUE(s.At(x, y) == 0 || s.At(x, y) == Ink);
    }
}

TEST(GlyphFont, ClipsAtTheSurfaceEdges)
{
    const TGlyphFont& font = Sans(true);
    const std::string_view text = "Morphing filter";
    // The text drawn whole at (30, 20); each case is a 40 x 12 window of that
    // drawing at (left, top), drawn into a surface of its own.
    Surface whole(160, 50);
    whole.Draw(font, 30, 20, text);
    struct Window
    {
        int Left, Top;
    };
    for (const Window w : {Window{40, 20}, Window{10, 20}, Window{100, 20}, Window{40, 24},
                           Window{40, 13}, Window{5, 26}, Window{120, 10}, Window{0, 0}})
    {
        SCOPED_TRACE(std::to_string(w.Left) + ", " + std::to_string(w.Top));
        // The padding of 3 puts guards to the right of and below the window, so text cut off at
        // those edges can't spill over unnoticed.
        Surface part(40, 12, 3);
        // Moves the text origin by the window's corner. Window{40, 20} draws at (-10, 0) and cuts
        // the text on the left; Window{40, 13} draws at (-10, 7) and cuts it at the bottom as
        // well; Window{0, 0} draws at (30, 20), below the 12 rows, and must stay empty.
        part.Draw(font, 30 - w.Left, 20 - w.Top, text);
        for (int y = 0; y < part.Height; ++y)
            for (int x = 0; x < part.Width; ++x)
                ASSERT_EQ(part.At(x, y), whole.At(w.Left + x, w.Top + y)) << x << ", " << y;
        EXPECT_TRUE(part.GuardsIntact());
    }

    // Positions near INT_MIN and INT_MAX would overflow if the text width or height were simply
    // added to them, so clipping has to cope with these without drawing a pixel. The second loop
    // keeps y at 0, where only the horizontal position rules the text out.
    Surface far(40, 12, 3);
    for (int x : {INT_MIN, INT_MIN + 1, -1000, 1000, INT_MAX - 5, INT_MAX})
        for (int y : {INT_MIN, -1000, 1000, INT_MAX})
            far.Draw(font, x, y, text);
    for (int x : {INT_MIN, -1000, 1000, INT_MAX})
        far.Draw(font, x, 0, text);
    EXPECT_TRUE(InkBox(far).Empty());
    EXPECT_TRUE(far.GuardsIntact());

    // A stride shorter than the width draws nothing.
    font.DrawText(far.Pixels.data(), 40, 12, 39, 0, 0, Ink, text);
    EXPECT_TRUE(InkBox(far).Empty());
}

TEST(GlyphFont, TextIsUtf8InWindows1252)
{
    const TGlyphFont& font = Sans();
    // Returns the whole buffer, so two texts compare equal only if every pixel is the same. That
    // makes it possible to recognise the default character without knowing its shape.
    const auto pixels = [&](std::string_view text)
    {
        Surface s(30, 13);
        s.Draw(font, 0, 0, text);
        return s.Pixels;
    };
    // Outside the code page, or malformed: the default character.
    const std::string_view outside = "\xE4\xB8\x80";
    // A lone 0xE9 is é in Windows-1252 but an incomplete sequence in UTF-8, so it must come out as
    // the default character and not as é.
    EXPECT_EQ(pixels("\xE9"), pixels(outside));
    EXPECT_EQ(pixels("\xC3"), pixels(outside));
    EXPECT_NE(pixels("\xC3\xA9"), pixels(outside)); // é
    EXPECT_NE(pixels("\xC3\xA9"), pixels("e"));
    EXPECT_NE(pixels("\xE2\x82\xAC"), pixels(outside)); // €, byte 0x80
    // The text is joined from two literals because a hex escape takes every hex digit that
    // follows, and "\xFFb" would be read as one escape. The invalid byte must cost exactly one
    // default character and leave the "b" after it alone.
    EXPECT_EQ(font.TextWidth(std::string("a\xFF") + "b"),
              font.TextWidth("a") + font.TextWidth(outside) + font.TextWidth("b"));
}

// 32-bit FNV-1a over each pixel's four bytes, lowest first. Taking the bytes out by shifting makes
// the result independent of the machine's byte order, and the unsigned multiplication wraps by
// definition.
std::uint32_t Fnv1a(const std::vector<std::uint32_t>& pixels)
{
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (p >> (8 * b)) & 0xFFu;
            hash *= 16777619u;
        }
    return hash;
}

// Every face, drawn the same in every build: the checksum is that of the Linux
// build, from the font files the build ships with.
TEST(GlyphFont, DrawsTheSamePixelsInEveryBuild)
{
    Surface s(420, 110);
    struct Face
    {
        const char* Name;
        int Height;
    };
    // Each font gets its own band, one pixel apart. With the shipped sizes the six bands take 2 *
    // (14 + 11 + 13) = 76 rows, which fits the surface's 110.
    int y = 0;
    for (const Face face :
         {Face{"MS Sans Serif", -11}, Face{"Small Fonts", -8}, Face{"Arial", -11}})
        for (bool bold : {false, true})
        {
            const TGlyphFont& font = TGlyphFont::Find(face.Name, face.Height, bold);
            s.Draw(font, 1, y, "Voice-controlled Synthesiser BAM 0123456789 \xC3\xA9\xE2\x82\xAC");
            s.Draw(font, 230, y, "jgpqy WAVE Quillorn \xC3\x85");
            y += font.TextHeight() + 1;
        }
    const std::uint32_t checksum = Fnv1a(s.Pixels);
    // Other font files give other pixels, so the test is skipped then, but only after drawing
    // everything, and the message still reports the checksum.
    if (!QUILLORN_FONTS_AS_SHIPPED)
        GTEST_SKIP() << "font files substituted; checksum " << checksum;
    EXPECT_EQ(checksum, 747936184u) << "the pixels differ from the Linux build's";
}

} // namespace
} // namespace quillorn
