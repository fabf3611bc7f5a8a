#pragma once
// A drawing surface over a bitmap: rectangles, single pixels, rounded
// rectangles, text and other bitmaps, with a pen, a brush and a font. Every
// operation is exact integer arithmetic, so the same calls give the same
// pixels in every build.
//
// Coordinates are the canvas's own: Origin says where the canvas's (0, 0) lies
// on the target bitmap, and nothing is drawn outside ClipRect (in canvas
// coordinates) or outside the target. A control paints on its form's surface
// through a canvas whose origin is the control's top-left corner and whose clip
// rectangle is the control's area. A canvas without a target draws nothing and
// reads black.
//
// Thread: [ui].

#include "platform/ui/TColour.h"
#include "platform/ui/TFont.h"
#include "platform/ui/TPoint.h"
#include "platform/ui/TRect.h"

#include <cstdint>
#include <string_view>

namespace quillorn
{

class TBitmap;

// The outline of rectangles: always solid and one pixel wide.
struct TPen
{
    TColour Colour = clBlack;
};

enum TBrushStyle : std::int32_t
{
    bsSolid, // fills
    bsClear  // fills nothing: text and shapes keep what is behind them
};

struct TBrush
{
    TColour Colour = clWhite;
    TBrushStyle Style = bsSolid;
};

class TCanvas
{
public:
    TCanvas() = default;
    explicit TCanvas(TBitmap* target) : FTarget(target) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The bitmap drawn on; nullptr for none.
    TBitmap* Target() const { return FTarget; }
    void SetTarget(TBitmap* target) { FTarget = target; }

    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint origin) { FOrigin = origin; }
    // In canvas coordinates. By default it covers everything.
    TRect ClipRect() const { return FClip; }
    void SetClipRect(const TRect& clip) { FClip = clip; }
    void ResetClipRect();

    TPen& Pen() { return FPen; }
    const TPen& Pen() const { return FPen; }
    TBrush& Brush() { return FBrush; }
    const TBrush& Brush() const { return FBrush; }
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }

    // Fills the rectangle (Right and Bottom outside) with the brush colour;
    // a clear brush fills nothing.
    void FillRect(const TRect& rect);

    // A pixel outside the target or the clip rectangle reads as 0xFFFFFFFF
    // (which no TColour is) and is not written.
    TColour Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColour colour);

    // The rectangle from (x1, y1) to (x2, y2), both corners exclusive of the
    // far edge as with FillRect, with corners rounded by an ellipse of width w
    // and height h: the outline in the pen colour, the inside in the brush
    // colour (nothing with a clear brush). The outline follows the Windows
    // form library's: each corner is the quarter of an ellipse with radii of
    // half the rounding plus 0.4 pixel, centred on the corner's pixel grid.
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);

    // Writes text with its cell's top-left corner at (x, y) in the font's
    // colour. With a solid brush the text's cell (TextWidth x TextHeight) is
    // first filled with the brush colour; with a clear brush only the glyphs
    // are drawn.
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;

    // Copies the bitmap with its top-left corner at (x, y). A transparent
    // bitmap leaves the pixels of its transparent colour out.
    void Draw(int x, int y, const TBitmap& bitmap);
    // Scales the bitmap to fill rect, nearest pixel: destination pixel d of n
    // takes source pixel (2d + 1) * size / (2n), the source pixel under its
    // centre. Transparency as with Draw.
    void StretchDraw(const TRect& rect, const TBitmap& bitmap);

private:
    // The drawable part of rect (canvas coordinates), in target coordinates.
    TRect Visible(const TRect& rect) const;

    TBitmap* FTarget = nullptr;
    TPoint FOrigin;
    TRect FClip = Unclipped;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;

    static constexpr TRect Unclipped{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
};

} // namespace quillorn
