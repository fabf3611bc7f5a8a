#pragma once
// A bitmap font face at one size and weight, drawn from the glyph tables that
// the build generates from font files (no font library or system font at run
// time). Text is UTF-8 and is drawn as Windows-1252: characters outside that
// code page, and malformed UTF-8, draw the face's default character. Bold faces
// without a bold design of their own are simulated the way the Windows form
// library does it: every glyph drawn twice, one pixel apart, each advance one
// pixel wider and the text one pixel wider still.
//
// Sizes are in pixels. Thread: [ui]. The faces are constant and live as long as
// the program, so other threads may use them too, except the audio thread: the
// first Find builds the table of faces.

#include <cstdint>
#include <string_view>

namespace quillorn
{

struct GlyphStrike;

class TGlyphFont
{
public:
    // The face for a font name (case-insensitive), a height as the form
    // library gives it (negative: character height in pixels, the cell minus
    // internal leading; positive: cell height; 0: the default, -11) and a bold
    // flag. Of a face's sizes, the largest that is not larger than asked is
    // taken, else the smallest. Never fails: an unknown face falls back to
    // "MS Sans Serif" -11.
    static const TGlyphFont& Find(std::string_view name, int height, bool bold);

    int TextWidth(std::string_view text) const; // in pixels, bold rule included
    int TextHeight() const;                     // the cell height (13 for MS Sans Serif -11)
    int Ascent() const;

    // Sets the pixels of the glyphs of `text` to `colour`, with the text cell's
    // top-left at (x, y), in a 32-bit surface (row-major, `stride` pixels per
    // row), clipped to width x height. Draws nothing if stride < width.
    void DrawText(std::uint32_t* pixels, int width, int height, int stride, int x, int y,
                  std::uint32_t colour, std::string_view text) const;

    // The name of the face as found (after any fall-back), its character height
    // (the cell minus internal leading) and whether it is bold.
    std::string_view Name() const;
    int CharHeight() const;
    int InternalLeading() const;
    bool Bold() const { return FBold; }

private:
    friend struct GlyphFontTable;
    TGlyphFont(const GlyphStrike& strike, bool simulateBold);

    const GlyphStrike* FStrike;
    bool FBold;
    bool FSimulatedBold;
};

} // namespace quillorn
