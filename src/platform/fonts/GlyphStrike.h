#pragma once
// The layout of the glyph tables that the build generates from the font files
// (tools/glyphgen): one strike per face, size and weight, its glyphs indexed by
// the Windows-1252 byte, 1 bit per pixel. Plain constant data, readable from any
// thread.

#include <cstdint>
#include <span>

namespace quillorn
{

// One glyph's bitmap and its place in the text cell, in pixels.
struct GlyphBox
{
    std::int16_t Advance; // pen movement
    std::int16_t Left;    // first column, from the pen position
    std::int16_t Top;     // first row, from the top of the cell
    std::int16_t Width;   // columns of the bitmap (0: nothing to draw)
    std::int16_t Rows;    // rows of the bitmap, all inside the cell
    std::uint32_t Offset; // first byte in the strike's bits; rows of (Width + 7) / 8
                          // bytes, leftmost pixel in the high bit
};

// The number of glyphs of a strike: one per Windows-1252 byte, and the face's
// default character (for bytes the face has no glyph for, and for characters
// outside Windows-1252).
constexpr int GlyphCount = 257;
constexpr int DefaultGlyph = 256;

struct GlyphStrike
{
    const char* Family; // the font name the strike answers to
    std::int16_t CellHeight;
    std::int16_t Ascent;          // rows from the top of the cell to the baseline
    std::int16_t InternalLeading; // rows of the cell above the character height
    bool Bold;                    // a bold design of its own (not simulated)
    const GlyphBox* Glyphs;       // GlyphCount entries
    const std::uint8_t* Bits;
};

// All strikes the build made, generated into the build tree.
std::span<const GlyphStrike> GeneratedGlyphStrikes();

} // namespace quillorn
