#pragma once
// PLACEHOLDER for the glyph tables of the form library: every character is a
// box in a 6-pixel cell, 13 pixels high (bold: 7 pixels, plus 1 per text).
// Stands in until the generated font tables replace this file and its source.
// Thread: [any] (the fonts are immutable).

#include <cstdint>
#include <string_view>

namespace quillorn
{

class TGlyphFont
{
public:
    static const TGlyphFont& Find(std::string_view name, int height, bool bold); // never fails
    int TextWidth(std::string_view text) const;
    int TextHeight() const;
    int Ascent() const;
    void DrawText(std::uint32_t* pixels, int width, int height, int stride, int x, int y,
                  std::uint32_t colour, std::string_view text) const;

private:
    explicit TGlyphFont(bool bold) : FBold(bold) {}
    bool FBold;
};

} // namespace quillorn
