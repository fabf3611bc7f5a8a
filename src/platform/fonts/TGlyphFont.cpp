/*
 * Finds a bitmap face by name, height and weight, then measures and draws text with it. The table
 * of faces is built once from the generated strikes, and Find returns a reference into it.
 * Measuring and drawing both step through the text with GlyphOf, so they agree on the glyph each
 * character gets.
 */
#include "platform/fonts/TGlyphFont.h"

#include "platform/fonts/GlyphStrike.h"
#include "platform/fonts/Windows1252.h"

#include <cstddef>
#include <vector>

namespace quillorn
{
namespace
{

constexpr std::string_view FallbackName = "MS Sans Serif";
constexpr int FallbackHeight = -11;

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

// Every strike, and a simulated bold face for every strike that is not bold.
struct GlyphFontTable
{
    static std::vector<TGlyphFont> Make()
    {
        std::vector<TGlyphFont> faces;
        for (const GlyphStrike& strike : GeneratedGlyphStrikes())
        {
            faces.push_back(TGlyphFont(strike, false));
            if (!strike.Bold)
                faces.push_back(TGlyphFont(strike, true));
        }
        return faces;
    }
};

namespace
{

const std::vector<TGlyphFont>& Faces()
{
    // Built on first use and not changed afterwards, which keeps the references that Find returns
    // valid.
    static const std::vector<TGlyphFont> faces = GlyphFontTable::Make();
    return faces;
}

bool HasFace(std::string_view name)
{
    for (const TGlyphFont& face : Faces())
        if (SameName(face.Name(), name))
            return true;
    return false;
}

// Moves position past one character; a negative result from the decoder selects the default glyph.
const GlyphBox& GlyphOf(const GlyphStrike& strike, std::string_view text, std::size_t& position)
{
    const int byte = NextWindows1252(text, position);
    return strike.Glyphs[byte >= 0 ? byte : DefaultGlyph];
}

} // namespace

TGlyphFont::TGlyphFont(const GlyphStrike& strike, bool simulateBold)
    : FStrike(&strike), FBold(strike.Bold || simulateBold),
      FSimulatedBold(!strike.Bold && simulateBold)
{
}

const TGlyphFont& TGlyphFont::Find(std::string_view name, int height, bool bold)
{
    const std::vector<TGlyphFont>& faces = Faces();
    if (!HasFace(name))
    {
        name = FallbackName;
        height = FallbackHeight;
        if (!HasFace(name))
            return faces.front();
    }
    if (height == 0)
        height = FallbackHeight;
    // The sign chooses the measure: -11 looks for 11 rows of character height, 13 for a cell of 13
    // rows.
    const bool byCharHeight = height < 0;
    const int wanted = byCharHeight ? -height : height;
    const auto measure = [&](const TGlyphFont& face)
    { return byCharHeight ? face.CharHeight() : face.TextHeight(); };

    // The size: the largest not above the one asked for, else the smallest.
    int below = 0, smallest = 0;
    // With sizes 11, 13 and 16, asking for 14 ends with below = 13; asking for 9 leaves below at
    // 0, so smallest, 11, is taken.
    for (const TGlyphFont& face : faces)
    {
        if (!SameName(face.Name(), name))
            continue;
        const int size = measure(face);
        if (size <= wanted && size > below)
            below = size;
        if (smallest == 0 || size < smallest)
            smallest = size;
    }
    const int size = below > 0 ? below : smallest;

    // The weight: a design of the weight asked for, else a simulated bold, else
    // what there is.
    const TGlyphFont* best = nullptr;
    int bestRank = 0;
    for (const TGlyphFont& face : faces)
    {
        if (!SameName(face.Name(), name) || measure(face) != size)
            continue;
        // The wrong weight costs 2 and simulation 1. Asking for bold ranks a real bold 0, a
        // simulated one 1 and a regular face 2; asking for regular ranks them 2, 3 and 0. On equal
        // rank the earlier face stays.
        const int rank = (face.Bold() == bold ? 0 : 2) + (face.FSimulatedBold ? 1 : 0);
        if (best == nullptr || rank < bestRank)
        {
            best = &face;
            bestRank = rank;
        }
    }
    // Not null: size was measured on a face of this name, so the loop matched at least that one.
    return *best;
}

int TGlyphFont::TextWidth(std::string_view text) const
{
    const int extra = FSimulatedBold ? 1 : 0;
    int width = 0;
    for (std::size_t position = 0; position < text.size();)
        width += GlyphOf(*FStrike, text, position).Advance + extra;
    // Simulated bold adds a pixel per character and one more for the last glyph's second copy:
    // advances 5, 6 and 7 give 18 + 3 + 1 = 22.
    return text.empty() ? 0 : width + extra;
}

int TGlyphFont::TextHeight() const
{
    return FStrike->CellHeight;
}

int TGlyphFont::Ascent() const
{
    return FStrike->Ascent;
}

std::string_view TGlyphFont::Name() const
{
    return FStrike->Family;
}

int TGlyphFont::CharHeight() const
{
    return FStrike->CellHeight - FStrike->InternalLeading;
}

int TGlyphFont::InternalLeading() const
{
    return FStrike->InternalLeading;
}

void TGlyphFont::DrawText(std::uint32_t* pixels, int width, int height, int stride, int x, int y,
                          std::uint32_t colour, std::string_view text) const
{
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width)
        return;
    const int copies = FSimulatedBold ? 2 : 1;
    // Coordinates in 64 bits: a far-off x or y plus an offset cannot overflow.
    long long pen = x;
    for (std::size_t position = 0; position < text.size();)
    {
        const GlyphBox& glyph = GlyphOf(*FStrike, text, position);
        // Rows are padded to whole bytes: a glyph 10 pixels wide takes 2 bytes per row, and its
        // column 9 is bit 6 of the second byte.
        const int rowBytes = (glyph.Width + 7) / 8;
        for (int r = 0; r < glyph.Rows; ++r)
        {
            const long long py = static_cast<long long>(y) + glyph.Top + r;
            if (py < 0 || py >= height)
                continue;
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(py) * stride;
            const std::uint8_t* bits = FStrike->Bits + glyph.Offset + r * rowBytes;
            for (int c = 0; c < glyph.Width; ++c)
            {
                if (((bits[c / 8] >> (7 - c % 8)) & 1) == 0)
                    continue;
                for (int copy = 0; copy < copies; ++copy)
                {
                    // The second copy lands one column to the right. Each pixel is clipped on its
                    // own, so a glyph may be cut at either side of the surface.
                    const long long px = pen + glyph.Left + c + copy;
                    if (px >= 0 && px < width)
                        row[px] = colour;
                }
            }
        }
        pen += glyph.Advance + (FSimulatedBold ? 1 : 0);
    }
}

} // namespace quillorn
