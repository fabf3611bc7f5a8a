// font_sheet: writes a PNG of every face's glyphs, to look at. Each face shows
// the Windows-1252 characters 0x20 to 0xFF in rows of 32, then a sample text,
// on a grey text cell with the baseline marked, magnified three times.
//
//   font_sheet OUTPUT.png

#include "platform/fonts/TGlyphFont.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using quillorn::TGlyphFont;

struct Face
{
    const char* Name;
    int Height;
    bool Bold;
};

constexpr Face Faces[] = {
    {"MS Sans Serif", -11, false}, {"MS Sans Serif", -11, true}, {"MS Sans Serif", -13, false},
    {"MS Sans Serif", -16, false}, {"Small Fonts", -8, false},   {"Small Fonts", -8, true},
    {"Arial", -11, false},         {"Arial", -11, true},
};

// Colours with red in the low byte.
constexpr std::uint32_t Paper = 0xFFFFFFFF, Cell = 0xFFE8E8E8, Baseline = 0xFFFFC0C0,
                        Ink = 0xFF000000, Title = 0xFF904000;

std::string Utf8(int byte)
{
    // Windows-1252 0x80 to 0x9F, as Unicode.
    static constexpr char32_t High[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    const char32_t code = byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char32_t(byte);
    std::string text;
    if (code < 0x80)
        text += static_cast<char>(code);
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

class Sheet
{
public:
    Sheet(int width, int height)
        : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width * height), Paper)
    {
    }

    void Fill(int x, int y, int w, int h, std::uint32_t colour)
    {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                if (r >= 0 && r < FHeight && c >= 0 && c < FWidth)
                    FPixels[static_cast<std::size_t>(r * FWidth + c)] = colour;
    }

    // The text on its cell, the baseline row tinted; returns the width.
    int Text(const TGlyphFont& font, int x, int y, const std::string& text, std::uint32_t ink)
    {
        const int width = font.TextWidth(text);
        Fill(x, y, width, font.TextHeight(), Cell);
        Fill(x, y + font.Ascent(), width, 1, Baseline);
        font.DrawText(FPixels.data(), FWidth, FHeight, FWidth, x, y, ink, text);
        return width;
    }

    bool Write(const char* file, int scale) const
    {
        std::vector<std::uint8_t> rgb;
        for (int r = 0; r < FHeight * scale; ++r)
            for (int c = 0; c < FWidth * scale; ++c)
            {
                const std::uint32_t p =
                    FPixels[static_cast<std::size_t>((r / scale) * FWidth + c / scale)];
                rgb.push_back(static_cast<std::uint8_t>(p));
                rgb.push_back(static_cast<std::uint8_t>(p >> 8));
                rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            }
        return stbi_write_png(file, FWidth * scale, FHeight * scale, 3, rgb.data(),
                              FWidth * scale * 3) != 0;
    }

private:
    int FWidth;
    int FHeight;
    std::vector<std::uint32_t> FPixels;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: font_sheet OUTPUT.png\n", stderr);
        return 2;
    }
    const TGlyphFont& label = TGlyphFont::Find("MS Sans Serif", -11, false);
    int height = 4;
    for (const Face& face : Faces)
        height += label.TextHeight() + 2 +
                  8 * (TGlyphFont::Find(face.Name, face.Height, face.Bold).TextHeight() + 3) + 6;
    Sheet sheet(560, height);
    int y = 4;
    for (const Face& face : Faces)
    {
        const TGlyphFont& font = TGlyphFont::Find(face.Name, face.Height, face.Bold);
        const std::string title = std::string(font.Name()) + " " + std::to_string(face.Height) +
                                  (font.Bold() ? " bold" : "") + ": cell " +
                                  std::to_string(font.TextHeight()) + ", ascent " +
                                  std::to_string(font.Ascent());
        sheet.Text(label, 4, y, title, Title);
        y += label.TextHeight() + 2;
        for (int row = 0; row < 7; ++row)
        {
            int x = 4;
            for (int byte = 0x20 + row * 32; byte < 0x40 + row * 32; ++byte)
                x += sheet.Text(font, x, y, Utf8(byte), Ink) + 3;
            y += font.TextHeight() + 3;
        }
        sheet.Text(font, 4, y, "Voice-controlled Synthesiser BAM Quillorn 0123456789 jgpqy", Ink);
        y += font.TextHeight() + 3 + 6;
    }
    if (!sheet.Write(argv[1], 3))
    {
        std::fprintf(stderr, "font_sheet: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
