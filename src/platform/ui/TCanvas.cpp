#include "platform/ui/TCanvas.h"

#include "platform/fonts/TGlyphFont.h"
#include "platform/ui/TBitmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillorn
{

namespace
{

constexpr TColour NoPixel = 0xFFFFFFFF;

const TGlyphFont& GlyphsOf(const TFont& font)
{
    return TGlyphFont::Find(font.Name(), font.Height(), font.Bold());
}

// The rows of a rounded rectangle of width W and height H with a corner
// ellipse of w x h (already clamped to 1..W and 1..H). Pixel (i, j) is inside
// when, measured from the centre of its corner's ellipse, it lies within the
// ellipse of radii (w - 1)/2 + 0.4 and (h - 1)/2 + 0.4; the centres sit
// (w - 1)/2 and (h - 1)/2 in from the edges, on pixel centres. All in integers:
// distances doubled, radii in tenths.
class TRoundedShape
{
public:
    TRoundedShape(int W, int H, int w, int h)
        : FW(W), FH(H), FCentreX(w - 1), FCentreY(h - 1), FRadiusX(5 * (w - 1) + 4),
          FRadiusY(5 * (h - 1) + 4)
    {
    }

    // The first inside column of row j (the row is symmetric).
    int RowStart(int j) const
    {
        if (j < 0 || j >= FH)
            return FW; // no pixel
        const std::int64_t dy = Distance(j, FH, FCentreY);
        if (dy == 0)
            return 0;
        for (int i = 0; 2 * i < FCentreX; ++i)
        {
            const std::int64_t dx = FCentreX - 2 * i;
            const std::int64_t rx = FRadiusX, ry = FRadiusY;
            if (25 * dx * dx * ry * ry + 25 * dy * dy * rx * rx <= rx * rx * ry * ry)
                return i;
        }
        return FCentreX / 2 + FCentreX % 2;
    }

private:
    // Doubled distance of index k (of n) beyond the flat middle part.
    static std::int64_t Distance(int k, int n, int centre)
    {
        const int k2 = 2 * k;
        if (k2 < centre)
            return centre - k2;
        const int far = 2 * (n - 1) - centre;
        return k2 > far ? k2 - far : 0;
    }

    int FW, FH;
    int FCentreX, FCentreY; // doubled
    int FRadiusX, FRadiusY; // tenths
};

} // namespace

void TCanvas::ResetClipRect()
{
    FClip = Unclipped;
}

TRect TCanvas::Visible(const TRect& rect) const
{
    if (FTarget == nullptr)
        return {};
    return rect.Intersect(FClip)
        .Offset(FOrigin.X, FOrigin.Y)
        .Intersect({0, 0, FTarget->Width(), FTarget->Height()});
}

void TCanvas::FillRect(const TRect& rect)
{
    if (FBrush.Style == bsClear)
        return;
    const TRect v = Visible(rect);
    for (int y = v.Top; y < v.Bottom; ++y)
        std::fill(FTarget->ScanLine(y) + v.Left, FTarget->ScanLine(y) + v.Right, FBrush.Colour);
}

TColour TCanvas::Pixel(int x, int y) const
{
    if (!Visible(TRect::FromSize(x, y, 1, 1)).IsEmpty())
        return FTarget->Pixel(x + FOrigin.X, y + FOrigin.Y);
    return NoPixel;
}

void TCanvas::SetPixel(int x, int y, TColour colour)
{
    if (!Visible(TRect::FromSize(x, y, 1, 1)).IsEmpty())
        FTarget->SetPixel(x + FOrigin.X, y + FOrigin.Y, colour);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const int W = x2 - x1;
    const int H = y2 - y1;
    if (W <= 0 || H <= 0 || Visible({x1, y1, x2, y2}).IsEmpty())
        return;
    const TRoundedShape shape(W, H, std::clamp(w, 1, W), std::clamp(h, 1, H));
    std::vector<int> start(static_cast<std::size_t>(H) + 2);
    for (int j = -1; j <= H; ++j)
        start[static_cast<std::size_t>(j + 1)] = shape.RowStart(j);
    for (int j = 0; j < H; ++j)
    {
        const int s = start[static_cast<std::size_t>(j + 1)];
        // Outline: the ends of the row and every pixel whose upper or lower
        // neighbour lies outside (the rows are nested, so that is a run from
        // each end).
        const int outline = std::max(
            {s + 1, start[static_cast<std::size_t>(j)], start[static_cast<std::size_t>(j + 2)]});
        for (int i = s; i < W - s; ++i)
        {
            const bool edge = i < outline || i >= W - outline;
            if (edge)
                SetPixel(x1 + i, y1 + j, FPen.Colour);
            else if (FBrush.Style == bsSolid)
                SetPixel(x1 + i, y1 + j, FBrush.Colour);
        }
    }
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    const TGlyphFont& glyphs = GlyphsOf(FFont);
    FillRect(TRect::FromSize(x, y, glyphs.TextWidth(text), glyphs.TextHeight()));
    const TRect v = Visible(Unclipped);
    if (v.IsEmpty())
        return;
    glyphs.DrawText(FTarget->ScanLine(v.Top) + v.Left, v.Width(), v.Height(), FTarget->Width(),
                    x + FOrigin.X - v.Left, y + FOrigin.Y - v.Top, FFont.Colour(), text);
}

int TCanvas::TextWidth(std::string_view text) const
{
    return GlyphsOf(FFont).TextWidth(text);
}

int TCanvas::TextHeight(std::string_view) const
{
    return GlyphsOf(FFont).TextHeight();
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
    StretchDraw(TRect::FromSize(x, y, bitmap.Width(), bitmap.Height()), bitmap);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap)
{
    TRect r = rect;
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    const TRect v = Visible(r);
    if (v.IsEmpty() || bitmap.Empty())
        return;
    // Drawing a bitmap onto itself reads from a copy.
    const TBitmap copy = &bitmap == FTarget ? bitmap : TBitmap();
    const TBitmap& source = &bitmap == FTarget ? copy : bitmap;
    const bool transparent = source.Transparent();
    const TColour key = source.TransparentColour();
    const std::int64_t n = r.Width(), m = r.Height();
    const std::int64_t sw = source.Width(), sh = source.Height();
    const int left = r.Left + FOrigin.X, top = r.Top + FOrigin.Y;
    std::vector<int> columns(static_cast<std::size_t>(v.Width()));
    for (int x = v.Left; x < v.Right; ++x)
        columns[static_cast<std::size_t>(x - v.Left)] =
            static_cast<int>((2 * (x - left) + 1) * sw / (2 * n));
    for (int y = v.Top; y < v.Bottom; ++y)
    {
        const TColour* from = source.ScanLine(static_cast<int>((2 * (y - top) + 1) * sh / (2 * m)));
        TColour* to = FTarget->ScanLine(y);
        for (int x = v.Left; x < v.Right; ++x)
        {
            const TColour c = from[columns[static_cast<std::size_t>(x - v.Left)]];
            if (!transparent || c != key)
                to[x] = c;
        }
    }
}

} // namespace quillorn
