// glyphgen: turns font files into the C++ glyph tables of the form library's
// text drawing (see src/platform/fonts/GlyphStrike.h). It runs on the build
// machine, also in a cross build, so that the programs need no font library and
// no system font at run time.
//
//   glyphgen OUTPUT.cpp (--face NAME --file PATH [--bold-file PATH] [--size N]...)...
//
// A face's files may be anything FreeType reads, or a glyph drawing of our own
// (a text file that starts with "glyphs 1", see SmallFonts8.glyphs). Bitmap
// fonts (.fon, .bdf, .pcf) give all their strikes as they are; scalable fonts
// are rasterised, hinted and without anti-aliasing, at each --size, a character
// height in pixels (the em height). Faces of the --bold-file, and bitmap
// strikes of a bold weight, are bold designs; bold is simulated at run time for
// the others.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// One glyph for each byte value and one more, the default, stored behind them.
constexpr int GlyphCount = 257;
constexpr int DefaultGlyph = 256;

// One character's ink box within the cell. Left counts from the pen position and Top from the top
// row of the cell, not from the baseline.
struct Glyph
{
    // How far the pen moves on; independent of Width, so a blank glyph can still advance.
    int Advance = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Rows = 0;
    std::vector<std::uint8_t> Pixels; // Width * Rows, 0 or 1
};

// One face at one size and weight. Ascent and CellHeight must be set before the glyphs are loaded,
// because LoadGlyph places by the one and Trim cuts by the other.
struct Strike
{
    std::string Family;
    std::string Source;
    int CellHeight = 0;
    int Ascent = 0;
    int InternalLeading = 0;
    bool Bold = false;
    std::array<Glyph, GlyphCount> Glyphs;
};

// BoldFile may stay empty. Sizes matter to scalable fonts alone; bitmap fonts and glyph drawings
// bring their own.
struct FaceRequest
{
    std::string Family;
    std::string File;
    std::string BoldFile;
    std::vector<int> Sizes;
};

// The exception ends in main's handler, so open faces and the library are released on the way out.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The Unicode code point of each Windows-1252 byte; 0 where the code page
// leaves the byte undefined or it is a control character.
char32_t Windows1252ToUnicode(int byte)
{
    static constexpr char32_t High[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte < 0x20 || byte == 0x7F)
        return 0;
    if (byte >= 0x80 && byte < 0xA0)
        return High[byte - 0x80];
    // Outside 0x80 to 0x9F the code page agrees with Unicode, so 0xE9 stays 0xE9, while 0x80
    // became 0x20AC through the table.
    return static_cast<char32_t>(byte);
}

// Cuts the glyph to the rows of the cell and drops blank border rows and columns.
void Trim(Glyph& glyph, int cellHeight)
{
    // The bounds start inverted, so right is still -1 after the loops if no set pixel lies inside
    // the cell.
    int left = glyph.Width, right = -1, top = glyph.Rows, bottom = -1;
    for (int r = 0; r < glyph.Rows; ++r)
    {
        // With Top = -1, 12 rows and a cell of 10, rows 0 and 11 fall on cell rows -1 and 10 and
        // are ignored.
        const int cellRow = glyph.Top + r;
        if (cellRow < 0 || cellRow >= cellHeight)
            continue;
        for (int c = 0; c < glyph.Width; ++c)
        {
            if (glyph.Pixels[static_cast<std::size_t>(r * glyph.Width + c)] != 0)
            {
                left = std::min(left, c);
                right = std::max(right, c);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
        }
    }
    Glyph trimmed;
    // The advance is kept even when nothing else is, which is what makes a space move the pen.
    trimmed.Advance = glyph.Advance;
    if (right >= 0)
    {
        // Left and Top grow by what was cut off, so the remaining ink stays at its place in the
        // cell.
        trimmed.Left = glyph.Left + left;
        trimmed.Top = glyph.Top + top;
        trimmed.Width = right - left + 1;
        trimmed.Rows = bottom - top + 1;
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                trimmed.Pixels.push_back(
                    glyph.Pixels[static_cast<std::size_t>(r * glyph.Width + c)]);
    }
    glyph = std::move(trimmed);
}

// --- FreeType sources ------------------------------------------------------

class FreeType
{
public:
    FreeType()
    {
        if (FT_Init_FreeType(&FLibrary) != 0)
            Fail("FreeType does not start");
    }
    ~FreeType() { FT_Done_FreeType(FLibrary); }
    // The object owns the library handle; a copy would release it a second time.
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
    FT_Library Library() const { return FLibrary; }

private:
    FT_Library FLibrary = nullptr;
};

// Owns one open face for as long as it lives. It must go before the library it was opened with, as
// it does in ReadFreeTypeFile, where the caller holds the library.
class Face
{
public:
    Face(FT_Library library, const std::string& file, FT_Long index)
    {
        // A negative index opens the file just far enough to learn how many faces it has; glyphs
        // need an index of 0 or more.
        if (FT_New_Face(library, file.c_str(), index, &FFace) != 0)
            Fail(file + ": not a font FreeType can read");
    }
    ~Face() { FT_Done_Face(FFace); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face operator->() const { return FFace; }
    FT_Face Get() const { return FFace; }

private:
    FT_Face FFace = nullptr;
};

// Glyph indexes by Windows-1252 byte (0: the face's default glyph). A Unicode
// charmap is used where there is one; a Windows bitmap font has none and is
// indexed by the byte itself.
std::array<FT_UInt, 256> CharIndexes(FT_Face face)
{
    std::array<FT_UInt, 256> indexes{};
    // Selecting also makes the charmap current, which the FT_Get_Char_Index calls below depend on.
    const bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (!unicode)
    {
        if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0)
            Fail(std::string(face->family_name) + ": no charmap");
    }
    for (int byte = 0; byte < 256; ++byte)
    {
        if (unicode)
        {
            const char32_t code = Windows1252ToUnicode(byte);
            // FT_Get_Char_Index returns 0 for a character the font lacks, so missing and undefined
            // characters end up alike, with the default glyph.
            indexes[static_cast<std::size_t>(byte)] = code != 0 ? FT_Get_Char_Index(face, code) : 0;
        }
        else
        {
            indexes[static_cast<std::size_t>(byte)] =
                byte >= 0x20 ? FT_Get_Char_Index(face, static_cast<FT_ULong>(byte)) : 0;
        }
    }
    return indexes;
}

Glyph LoadGlyph(FT_Face face, FT_UInt index, int ascent)
{
    // Rendering for the mono target turns an outline into a bitmap of one bit per pixel. The
    // result lies in the face's one glyph slot and is overwritten by the next load, so it is
    // copied below.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        Fail(std::string(face->family_name) + ": glyph " + std::to_string(index) +
             " does not load");
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    // Advances are in 64ths of a pixel; adding 32 rounds to the nearest: 421, or 6.58 pixels,
    // gives 453 >> 6 = 7.
    glyph.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.Left = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline and Top downwards from the cell's top: an ascent
    // of 9 and a bitmap_top of 7 give row 2. Ink above the cell makes Top negative, and Trim cuts
    // it.
    glyph.Top = ascent - slot->bitmap_top;
    glyph.Width = static_cast<int>(bitmap.width);
    glyph.Rows = static_cast<int>(bitmap.rows);
    glyph.Pixels.resize(static_cast<std::size_t>(glyph.Width * glyph.Rows));
    for (int r = 0; r < glyph.Rows; ++r)
    {
        // pitch is the distance between rows in bytes and can include padding, so it cannot be
        // worked out from the width.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        for (int c = 0; c < glyph.Width; ++c)
        {
            bool on = false;
            // Mono bitmaps hold eight pixels to a byte, leftmost in the highest bit: column 10 is
            // byte 1, shifted right by 5. Grey ones hold a byte per pixel and are cut at half.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                on = ((row[c / 8] >> (7 - c % 8)) & 1) != 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                on = row[c] >= 128;
            else
                Fail(std::string(face->family_name) + ": unsupported bitmap pixel mode");
            glyph.Pixels[static_cast<std::size_t>(r * glyph.Width + c)] = on ? 1 : 0;
        }
    }
    return glyph;
}

void LoadGlyphs(FT_Face face, Strike& strike)
{
    const std::array<FT_UInt, 256> indexes = CharIndexes(face);
    strike.Glyphs[DefaultGlyph] = LoadGlyph(face, 0, strike.Ascent);
    Trim(strike.Glyphs[DefaultGlyph], strike.CellHeight);
    for (int byte = 0; byte < 256; ++byte)
    {
        const FT_UInt index = indexes[static_cast<std::size_t>(byte)];
        Glyph& glyph = strike.Glyphs[static_cast<std::size_t>(byte)];
        if (index == 0)
        {
            glyph = strike.Glyphs[DefaultGlyph];
            continue;
        }
        glyph = LoadGlyph(face, index, strike.Ascent);
        Trim(glyph, strike.CellHeight);
    }
}

// Rounds to the nearest for a numerator of 0 or more: 1854 * 11 over 2048 is 9.96 and gives (20394
// + 1024) / 2048 = 10.
long RoundDiv(long numerator, long denominator)
{
    return (numerator + denominator / 2) / denominator;
}

void ReadFreeTypeFile(FT_Library library, const FaceRequest& request, const std::string& file,
                      bool boldFile, std::vector<Strike>& strikes)
{
    FT_Long faceCount = 0;
    {
        // Opened just to count the faces, and closed at the end of this block before they are
        // opened in turn.
        Face probe(library, file, -1);
        faceCount = probe->num_faces;
    }
    const std::string source = std::filesystem::path(file).filename().string();
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        Face face(library, file, i);
        const bool boldStyle = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        if (FT_IS_SCALABLE(face.Get()))
        {
            const TT_OS2* os2 =
                static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Get(), FT_SFNT_OS2));
            const long em = face->units_per_EM;
            // FreeType gives the descender as a negative number below the baseline; it is turned
            // positive to match usWinDescent.
            long ascender = face->ascender, descender = -face->descender;
            // The table is null for fonts without one, and FreeType marks an absent one with
            // version 0xFFFF; in both cases the face's own ascender and descender stay.
            if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent > 0)
            {
                // What Windows lays text out with.
                ascender = os2->usWinAscent;
                descender = os2->usWinDescent;
            }
            for (int size : request.Sizes)
            {
                // A width of 0 means the same as the height.
                if (FT_Set_Pixel_Sizes(face.Get(), 0, static_cast<FT_UInt>(size)) != 0)
                    Fail(file + ": cannot be scaled to " + std::to_string(size) + " pixels");
                Strike strike;
                strike.Family = request.Family;
                strike.Source = source;
                // Ascent and descent are rounded separately, so the baseline falls between whole
                // rows. With 1854 and 434 units of 2048 at size 11, they are 10 and 2, the cell is
                // 12 and the internal leading 12 - 11 = 1.
                strike.Ascent = static_cast<int>(RoundDiv(ascender * size, em));
                strike.CellHeight =
                    strike.Ascent + static_cast<int>(RoundDiv(descender * size, em));
                strike.InternalLeading = std::max(0, strike.CellHeight - size);
                strike.Bold = boldFile || boldStyle;
                // Loads at the size last set on the face, so it has to stay in the same pass as
                // FT_Set_Pixel_Sizes.
                LoadGlyphs(face.Get(), strike);
                strikes.push_back(std::move(strike));
            }
            continue;
        }
        for (int s = 0; s < face->num_fixed_sizes; ++s)
        {
            if (FT_Select_Size(face.Get(), s) != 0)
                Fail(file + ": strike " + std::to_string(s) + " does not load");
            Strike strike;
            strike.Family = request.Family;
            strike.Source = source;
            FT_WinFNT_HeaderRec header;
            bool heavy = false;
            // Succeeds for Windows bitmap fonts, whose header states the cell in whole pixels.
            // Other formats fall back to FreeType's metrics.
            if (FT_Get_WinFNT_Header(face.Get(), &header) == 0)
            {
                strike.CellHeight = header.pixel_height;
                strike.Ascent = header.ascent;
                strike.InternalLeading = header.internal_leading;
                // A weight of 600 or more counts as a bold design, even if the style flag is not
                // set.
                heavy = header.weight >= 600;
            }
            else
            {
                const FT_Size_Metrics& metrics = face->size->metrics;
                // Metrics are in 64ths of a pixel and the descender is negative, so subtracting it
                // adds: 704 and -192 give an ascent of 11 and a cell of 11 + 3 = 14.
                strike.Ascent = static_cast<int>(metrics.ascender >> 6);
                strike.CellHeight = strike.Ascent - static_cast<int>(metrics.descender >> 6);
                strike.InternalLeading =
                    std::max(0, strike.CellHeight -
                                    static_cast<int>((face->available_sizes[s].y_ppem + 32) >> 6));
            }
            strike.Bold = boldFile || boldStyle || heavy;
            LoadGlyphs(face.Get(), strike);
            strikes.push_back(std::move(strike));
        }
    }
}

// --- Our own glyph drawings ------------------------------------------------
//
//   glyphs 1
//   cell 10        cell height
//   ascent 8       rows above the baseline
//   leading 2      internal leading
//   bold 0         1: a bold design
//   char 41        a Windows-1252 byte in hex (or "char default"), then one
//   ..##...        line per row of the cell, '#' set and '.' clear, as wide
//   ...            as the glyph's advance
//
// Lines that start with ';' are comments.

bool IsGlyphDrawing(const std::string& file)
{
    // Looks at the first word alone, so a drawing of another version still reaches
    // ReadGlyphDrawing and is refused there by name. The word must come before any comment line.
    std::ifstream in(file);
    std::string word;
    return static_cast<bool>(in >> word) && word == "glyphs";
}

void ReadGlyphDrawing(const FaceRequest& request, const std::string& file, bool boldFile,
                      std::vector<Strike>& strikes)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        // Drops the carriage return of files with Windows line ends, which would otherwise count
        // as a pixel of the row.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines go as well as comments, so an empty row of a glyph must be drawn with dots.
        if (!line.empty() && line[0] != ';')
            lines.push_back(line);
    }
    const auto fail = [&](std::size_t n, const std::string& what)
    { Fail(file + ": " + what + " (line " + std::to_string(n + 1) + ", not counting comments)"); };

    Strike strike;
    strike.Family = request.Family;
    strike.Source = std::filesystem::path(file).filename().string();
    strike.Bold = boldFile;
    std::array<bool, GlyphCount> drawn{};
    std::size_t n = 0;
    // Header lines may come in any order; the first "char" ends them and leaves n on it.
    for (; n < lines.size(); ++n)
    {
        std::istringstream words(lines[n]);
        std::string key, value;
        words >> key >> value;
        if (key == "char")
            break;
        // Text that is no number reads as 0, which the checks below refuse for the cell height.
        const int number = std::atoi(value.c_str());
        if (key == "glyphs" && number != 1)
            fail(n, "unknown drawing version");
        else if (key == "cell")
            strike.CellHeight = number;
        else if (key == "ascent")
            strike.Ascent = number;
        else if (key == "leading")
            strike.InternalLeading = number;
        else if (key == "bold")
            strike.Bold = strike.Bold || number != 0;
        else if (key != "glyphs")
            fail(n, "unknown keyword " + key);
    }
    // Checked before any glyph is read, because the cell height decides how many lines each glyph
    // takes.
    if (strike.CellHeight < 1 || strike.Ascent < 0 || strike.Ascent > strike.CellHeight ||
        strike.InternalLeading < 0 || strike.InternalLeading >= strike.CellHeight)
        fail(n, "cell, ascent or leading missing or out of range");
    while (n < lines.size())
    {
        std::istringstream words(lines[n]);
        std::string key, code;
        words >> key >> code;
        if (key != "char")
            fail(n, "expected char");
        int index = DefaultGlyph;
        if (code != "default")
        {
            // used is the number of characters stoi consumed, so "4G" (1 of 2) is refused. With no
            // code at all stoi throws, and index, still 256, fails the test against 255.
            std::size_t used = 0;
            try
            {
                index = std::stoi(code, &used, 16);
            }
            catch (const std::exception&)
            {
                used = 0;
            }
            if (used != code.size() || index < 0 || index > 255)
                fail(n, "bad character code " + code);
        }
        // A repeated character is an error instead of the later drawing replacing the earlier one.
        if (drawn[static_cast<std::size_t>(index)])
            fail(n, "character drawn twice");
        drawn[static_cast<std::size_t>(index)] = true;
        ++n;
        Glyph glyph;
        glyph.Rows = strike.CellHeight;
        // r and n move together, so n ends on the line after the glyph, where the next "char" is
        // expected.
        for (int r = 0; r < strike.CellHeight; ++r, ++n)
        {
            if (n >= lines.size())
                fail(n, "glyph cut short");
            const std::string& row = lines[n];
            // The first row sets the width that the others must match.
            if (r == 0)
                glyph.Width = static_cast<int>(row.size());
            if (static_cast<int>(row.size()) != glyph.Width ||
                row.find_first_not_of(".#") != std::string::npos)
                fail(n, "rows of a glyph must be equally long, of '.' and '#'");
            for (char pixel : row)
                glyph.Pixels.push_back(pixel == '#' ? 1 : 0);
        }
        // Taken before trimming, so blank columns at the sides count as spacing: rows of "..##..."
        // advance 7, and Trim then leaves Left 2 and Width 2.
        glyph.Advance = glyph.Width;
        Trim(glyph, strike.CellHeight);
        strike.Glyphs[static_cast<std::size_t>(index)] = std::move(glyph);
    }
    // Required, since it stands in for each byte the file does not draw.
    if (!drawn[DefaultGlyph])
        Fail(file + ": no default character");
    for (int byte = 0; byte < 256; ++byte)
        if (!drawn[static_cast<std::size_t>(byte)])
            strike.Glyphs[static_cast<std::size_t>(byte)] = strike.Glyphs[DefaultGlyph];
    strikes.push_back(std::move(strike));
}

// --- Output ----------------------------------------------------------------

std::string Escape(const std::string& text)
{
    // A bare quote or backslash in a family name would break the generated string literal.
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// For each strike s it writes an array Bits<s> of pixels and a table Glyphs<s> of boxes pointing
// into it, then one Strikes table that refers to both; the numbering is what ties them together.
std::string Generate(const std::vector<Strike>& strikes)
{
    std::ostringstream out;
    out << "// Generated by glyphgen at build time from the font files named below; not to\n"
           "// be edited or committed.\n";
    for (const Strike& strike : strikes)
        out << "//   \"" << strike.Family << "\" cell " << strike.CellHeight
            << (strike.Bold ? " bold" : "") << ": " << strike.Source << "\n";
    out << "\n#include \"platform/fonts/GlyphStrike.h\"\n\nnamespace quillorn\n{\nnamespace\n{\n";
    for (std::size_t s = 0; s < strikes.size(); ++s)
    {
        const Strike& strike = strikes[s];
        std::vector<std::uint8_t> bits;
        // Maps packed pixels to their offset in bits, so equal glyphs, such as the many copies of
        // the default, are stored once. Equal bytes with another width can share too, as the width
        // is in the box.
        std::map<std::string, std::size_t> shared;
        std::vector<std::size_t> offsets;
        for (const Glyph& glyph : strike.Glyphs)
        {
            std::string packed;
            // Rows start on a byte boundary: a width of 10 takes 2 bytes.
            const int rowBytes = (glyph.Width + 7) / 8;
            for (int r = 0; r < glyph.Rows; ++r)
            {
                for (int b = 0; b < rowBytes; ++b)
                {
                    unsigned byte = 0;
                    for (int bit = 0; bit < 8; ++bit)
                    {
                        const int c = b * 8 + bit;
                        // Columns past the width stay 0, so padding does not keep equal glyphs
                        // apart. The leftmost pixel is the highest bit: ".##" becomes 0x60.
                        if (c < glyph.Width &&
                            glyph.Pixels[static_cast<std::size_t>(r * glyph.Width + c)] != 0)
                            byte |= 0x80u >> bit;
                    }
                    packed.push_back(static_cast<char>(byte));
                }
            }
            auto found = shared.find(packed);
            // A blank glyph packs to an empty string, which gets an offset but adds no bytes.
            if (found == shared.end())
            {
                found = shared.emplace(packed, bits.size()).first;
                for (char byte : packed)
                    bits.push_back(static_cast<std::uint8_t>(byte));
            }
            offsets.push_back(found->second);
        }
        // C++ has no empty arrays, so a strike of blank glyphs gets one zero byte.
        if (bits.empty())
            bits.push_back(0);
        out << "constexpr std::uint8_t Bits" << s << "[] = {";
        for (std::size_t i = 0; i < bits.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bits[i]) << ",";
        out << "\n};\n";
        // GlyphCount in the generated text is looked up in the header included there, not in this
        // program, so the two values must agree.
        out << "constexpr GlyphBox Glyphs" << s << "[GlyphCount] = {\n";
        for (std::size_t g = 0; g < strike.Glyphs.size(); ++g)
        {
            const Glyph& glyph = strike.Glyphs[g];
            out << "    {" << glyph.Advance << ", " << glyph.Left << ", " << glyph.Top << ", "
                << glyph.Width << ", " << glyph.Rows << ", " << offsets[g] << "},\n";
        }
        out << "};\n";
    }
    out << "constexpr GlyphStrike Strikes[] = {\n";
    for (std::size_t s = 0; s < strikes.size(); ++s)
    {
        const Strike& strike = strikes[s];
        out << "    {\"" << Escape(strike.Family) << "\", " << strike.CellHeight << ", "
            << strike.Ascent << ", " << strike.InternalLeading << ", "
            << (strike.Bold ? "true" : "false") << ", Glyphs" << s << ", Bits" << s << "},\n";
    }
    out << "};\n} // namespace\n\nstd::span<const GlyphStrike> GeneratedGlyphStrikes()\n{\n"
           "    return Strikes;\n}\n\n} // namespace quillorn\n";
    return out.str();
}

// Stops a damaged font before its numbers reach the output; the limits are wide and meant for
// nonsense, not for taste.
void CheckStrike(const Strike& strike)
{
    for (const Glyph& glyph : strike.Glyphs)
        if (glyph.Advance < 0 || glyph.Advance > 1000 || glyph.Left < -1000 || glyph.Left > 1000)
            Fail("\"" + strike.Family + "\" from " + strike.Source + ": implausible glyph metrics");
    if (strike.CellHeight < 1 || strike.CellHeight > 1000)
        Fail("\"" + strike.Family + "\" from " + strike.Source + ": implausible cell height");
}

std::vector<FaceRequest> ParseArguments(int argc, char** argv)
{
    std::vector<FaceRequest> requests;
    // Starts behind the program name and the output path. Options come in pairs, so i moves twice
    // per pass.
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            Fail(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--face")
        {
            requests.push_back({value, {}, {}, {}});
            continue;
        }
        if (requests.empty())
            Fail(option + " before --face");
        // Options apply to the latest --face. A second --file replaces the first, while --size
        // adds to the list.
        FaceRequest& face = requests.back();
        if (option == "--file")
            face.File = value;
        else if (option == "--bold-file")
            face.BoldFile = value;
        else if (option == "--size")
        {
            // Text that is no number gives 0 and is refused by the range test.
            const int size = std::atoi(value.c_str());
            if (size < 1 || size > 255)
                Fail("--size " + value + ": out of range");
            face.Sizes.push_back(size);
        }
        else
            Fail("unknown option " + option);
    }
    for (FaceRequest& face : requests)
    {
        if (face.File.empty())
            Fail("\"" + face.Family + "\": no --file");
        // 11 pixels is the default, so a scalable font yields at least one strike.
        if (face.Sizes.empty())
            face.Sizes.push_back(11);
    }
    return requests;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fputs("usage: glyphgen OUTPUT.cpp (--face NAME --file PATH [--bold-file PATH] "
                   "[--size N]...)...\n",
                   stderr);
        return 2;
    }
    try
    {
        const std::vector<FaceRequest> requests = ParseArguments(argc, argv);
        FreeType freeType;
        std::vector<Strike> strikes;
        for (const FaceRequest& request : requests)
        {
            // Regular before bold, face by face, so the strikes come out in the order of the
            // command line.
            for (const std::string* file : {&request.File, &request.BoldFile})
            {
                if (file->empty())
                    continue;
                // Compares addresses, not text, so naming the same path for both still tells the
                // bold pass apart.
                const bool bold = file == &request.BoldFile;
                if (!std::filesystem::is_regular_file(*file))
                    Fail(*file + ": no such file");
                if (IsGlyphDrawing(*file))
                    ReadGlyphDrawing(request, *file, bold, strikes);
                else
                    ReadFreeTypeFile(freeType.Library(), request, *file, bold, strikes);
            }
        }
        if (strikes.empty())
            Fail("no strikes");
        for (const Strike& strike : strikes)
            CheckStrike(strike);
        const std::string output = argv[1];
        // Written beside the target and renamed at the end, so a run that fails earlier leaves the
        // previous output as it was.
        const std::string temporary = output + ".part";
        {
            // The block closes the stream, and with it flushes the last data, before the rename.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << Generate(strikes);
            if (!out)
                Fail(temporary + ": cannot be written");
        }
        std::filesystem::rename(temporary, output);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "glyphgen: %s\n", error.what());
        // A non-zero code lets the build stop; errors from the standard library, such as a failed
        // rename, arrive here too.
        return 1;
    }
    return 0;
}
