// PLACEHOLDER glyphs: the outline of a box per visible character.
#include "platform/fonts/TGlyphFont.h"

namespace quillorn
{

const TGlyphFont& TGlyphFont::Find(std::string_view, int, bool bold)
{
    static const TGlyphFont regular(false);
    static const TGlyphFont heavy(true);
    return bold ? heavy : regular;
}

int TGlyphFont::TextWidth(std::string_view text) const
{
    const int n = static_cast<int>(text.size());
    return FBold ? (n > 0 ? 7 * n + 1 : 0) : 6 * n;
}

int TGlyphFont::TextHeight() const
{
    return 13;
}

int TGlyphFont::Ascent() const
{
    return 11;
}

void TGlyphFont::DrawText(std::uint32_t* pixels, int width, int height, int stride, int x, int y,
                          std::uint32_t colour, std::string_view text) const
{
    const int advance = FBold ? 7 : 6;
    const auto put = [&](int px, int py)
    {
        if (px >= 0 && px < width && py >= 0 && py < height)
            pixels[py * stride + px] = colour;
    };
    for (const char c : text)
    {
        if (c != ' ')
            for (int j = 2; j <= 10; ++j)
                for (int i = 0; i < advance - 1; ++i)
                    if (j == 2 || j == 10 || i == 0 || i == advance - 2)
                        put(x + i, y + j);
        x += advance;
    }
}

} // namespace quillorn
