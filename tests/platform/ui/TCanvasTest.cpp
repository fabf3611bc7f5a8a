/*
 * Checks the canvas operations by drawing into small bitmaps and reading the pixels back. Rounded
 * rectangles are turned into rows of characters by DrawnShape and compared with the rows that
 * ExpectedShape builds from a few measured corner numbers. The other tests start from a bitmap
 * painted by Filled in a known background and look at chosen pixels, or count colours with
 * CountOf. The last test covers resizing and copying of the bitmap itself.
 */
#include "platform/ui/TCanvas.h"
#include "platform/fonts/TGlyphFont.h"
#include "platform/ui/TBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillorn
{
namespace
{

// The three colours have to differ, because DrawnShape tells background, outline and inside apart
// by colour alone.
constexpr TColour Background = RGB(1, 2, 3);
constexpr TColour Outline = clRed;
constexpr TColour Inside = RGB(0, 0, 255);

// Paints through the canvas's own FillRect, whose right and bottom edges are exclusive, and leaves
// the brush set to this colour for whoever draws next.
TBitmap Filled(int width, int height, TColour colour)
{
    TBitmap bitmap(width, height);
    bitmap.Canvas().Brush().Colour = colour;
    bitmap.Canvas().FillRect({0, 0, width, height});
    return bitmap;
}

// The expected rounded rectangle from the first inside column of each corner
// row (the rows further in are full): a pixel is outline when it is inside and
// one of its four neighbours is not.
std::vector<std::string> ExpectedShape(int W, int H, const std::vector<int>& corner)
{
    const auto inside = [&](int i, int j)
    {
        if (i < 0 || j < 0 || i >= W || j >= H)
            return false;
        // Mirrors the lower half onto the upper one, so the corner list serves both. At H = 60,
        // row 58 becomes min(58, 1) = 1; with the corner {3, 2, 1} it starts at column 2, and at W
        // = 80 it ends at column 77.
        const int row = std::min(j, H - 1 - j);
        const int start =
            row < static_cast<int>(corner.size()) ? corner[static_cast<std::size_t>(row)] : 0;
        return i >= start && i < W - start;
    };
    std::vector<std::string> rows;
    for (int j = 0; j < H; ++j)
    {
        std::string row;
        for (int i = 0; i < W; ++i)
        {
            // Positions outside the rectangle count as not inside, so the pixels along its
            // straight sides become outline without a case of their own.
            const bool edge =
                !(inside(i - 1, j) && inside(i + 1, j) && inside(i, j - 1) && inside(i, j + 1));
            row += !inside(i, j) ? '.' : edge ? '#' : 'o';
        }
        rows.push_back(row);
    }
    return rows;
}

// Draws with a margin of two pixels and returns only the rectangle's own rows. Margin pixels are
// checked on the spot, so any caller also tests that nothing is drawn outside. A colour that is
// none of the three becomes '?', which ExpectedShape never produces.
std::vector<std::string> DrawnShape(int W, int H, int rounding)
{
    TBitmap bitmap = Filled(W + 4, H + 4, Background);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().Colour = Outline;
    canvas.Brush().Colour = Inside;
    canvas.RoundRect(2, 2, 2 + W, 2 + H, rounding, rounding);
    std::vector<std::string> rows;
    for (int y = 0; y < H + 4; ++y)
    {
        std::string row;
        for (int x = 0; x < W + 4; ++x)
        {
            const TColour c = bitmap.Pixel(x, y);
            const bool margin = x < 2 || y < 2 || x >= W + 2 || y >= H + 2;
            if (margin)
                EXPECT_EQ(c, Background) << "drawn outside at " << x << ", " << y;
            else
                row += c == Background ? '.' : c == Outline ? '#' : c == Inside ? 'o' : '?';
        }
        // Rows that lie wholly in the margin add no characters. Dropping them leaves exactly H
        // rows, which line up with those of ExpectedShape.
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

// Corner rows measured on the Windows GDI's RoundRect (as wine draws it) for
// an 80 x 60 rectangle; the editor's panels all use rounding 10.
struct TRoundCase
{
    int Width, Height, Rounding;
    // Entry n is the first inside column of the nth row from the top or bottom. Rows past the end
    // of the list start at column 0, so an empty list means square corners.
    std::vector<int> Corner;
};

TEST(Canvas, RoundRectFollowsTheGdiOutlineAndFillsTheInside)
{
    const std::vector<TRoundCase> cases = {
        {80, 60, 0, {}},
        {80, 60, 2, {}},
        {80, 60, 3, {1}},
        {80, 60, 6, {2, 1}},
        {80, 60, 9, {3, 1, 1}},
        {80, 60, 10, {3, 2, 1}},
        {80, 60, 12, {4, 2, 1, 1}},
        {80, 60, 15, {5, 3, 2, 1, 1}},
        {80, 60, 20, {7, 5, 4, 3, 2, 1, 1}},
        {352, 54, 10, {3, 2, 1}},
        {429, 54, 10, {3, 2, 1}},
        {174, 212, 10, {3, 2, 1}},
        {174, 104, 10, {3, 2, 1}},
        {429, 104, 10, {3, 2, 1}},
        {532, 104, 10, {3, 2, 1}},
        {249, 104, 10, {3, 2, 1}},
    };
    for (const TRoundCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.Width << " x " << c.Height << ", rounding " << c.Rounding);
        EXPECT_EQ(DrawnShape(c.Width, c.Height, c.Rounding),
                  ExpectedShape(c.Width, c.Height, c.Corner));
    }
}

// In each case the rounding of 10 exceeds at least one side. The exact shape is left open:
// DrawnShape checks the margin, and the middle row must still show some outline.
TEST(Canvas, RoundRectRoundedMoreThanItsSizeStaysInside)
{
    for (const auto& [W, H] : {std::pair{1, 1}, {2, 7}, {3, 12}, {12, 3}})
    {
        SCOPED_TRACE(testing::Message() << W << " x " << H);
        const std::vector<std::string> rows = DrawnShape(W, H, 10);
        EXPECT_NE(rows[static_cast<std::size_t>(H / 2)].find('#'), std::string::npos);
    }
}

TEST(Canvas, RoundRectWithAClearBrushDrawsOnlyTheOutline)
{
    TBitmap bitmap = Filled(30, 20, Background);
    bitmap.Canvas().Brush().Style = bsClear;
    bitmap.Canvas().Pen().Colour = Outline;
    bitmap.Canvas().RoundRect(0, 0, 30, 20, 10, 10);
    // Samples the top edge, the left edge, the middle and the cut-off corner. Both the middle and
    // the corner have to keep the background.
    EXPECT_EQ(bitmap.Pixel(15, 0), Outline);
    EXPECT_EQ(bitmap.Pixel(0, 10), Outline);
    EXPECT_EQ(bitmap.Pixel(15, 10), Background);
    EXPECT_EQ(bitmap.Pixel(0, 0), Background);
}

// A 3 x 2 picture with one pixel of its transparent colour.
TBitmap Sprite()
{
    TBitmap sprite(3, 2);
    const TColour pixels[2][3] = {{RGB(10, 0, 0), clWhite, RGB(30, 0, 0)},
                                  {RGB(40, 0, 0), RGB(50, 0, 0), RGB(60, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            sprite.SetPixel(x, y, pixels[y][x]);
    // Sets the colour only; each test then decides with SetTransparent whether it is skipped.
    sprite.SetTransparentColour(clWhite);
    return sprite;
}

TEST(Canvas, DrawSkipsTheTransparentColourOnlyWhenTheBitmapIsTransparent)
{
    for (const bool transparent : {false, true})
    {
        TBitmap target = Filled(6, 4, Background);
        TBitmap sprite = Sprite();
        sprite.SetTransparent(transparent);
        target.Canvas().Draw(2, 1, sprite);
        EXPECT_EQ(target.Pixel(2, 1), RGB(10, 0, 0));
        // This is the sprite's white pixel, column 1 of row 0, moved by (2, 1). It is copied as
        // white unless the bitmap is transparent.
        EXPECT_EQ(target.Pixel(3, 1), transparent ? Background : clWhite);
        EXPECT_EQ(target.Pixel(4, 2), RGB(60, 0, 0));
        EXPECT_EQ(target.Pixel(1, 1), Background);
        EXPECT_EQ(target.Pixel(5, 1), Background);
        EXPECT_EQ(target.Pixel(2, 3), Background);
    }
}

TEST(Canvas, TransparentColourDefaultsToTheBottomLeftPixel)
{
    TBitmap sprite = Sprite();
    TBitmap automatic(3, 2);
    // In a bitmap 3 wide and 2 high, (0, 1) is the bottom left pixel. A colour set explicitly
    // replaces this default.
    automatic.SetPixel(0, 1, RGB(40, 0, 0));
    EXPECT_EQ(automatic.TransparentColour(), RGB(40, 0, 0));
    automatic.SetTransparentColour(clBlack);
    EXPECT_EQ(automatic.TransparentColour(), clBlack);
}

TEST(Canvas, StretchDrawTakesTheSourcePixelUnderEachDestinationPixelCentre)
{
    // Each source pixel stores its own column and row in its red and green parts, so a wrong pick
    // shows which pixel was taken.
    TBitmap source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.SetPixel(x, y, RGB(x, y, 0));
    struct TCase
    {
        int Width, Height;
        // The source column or row expected for each destination one. For three columns from four
        // the integer divisions are 4 / 6 = 0, 12 / 6 = 2 and 20 / 6 = 3, so source column 1 is
        // skipped.
        std::vector<int> Columns, Rows;
    };
    // Destination d of n takes source (2d + 1) * 4 / (2n), and likewise for rows.
    const std::vector<TCase> cases = {
        {8, 2, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 1}},
        {2, 1, {1, 3}, {1}},
        {3, 3, {0, 2, 3}, {0, 1, 1}},
        {4, 2, {0, 1, 2, 3}, {0, 1}},
    };
    for (const TCase& c : cases)
    {
        TBitmap target = Filled(10, 5, Background);
        target.Canvas().StretchDraw(TRect::FromSize(1, 1, c.Width, c.Height), source);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                EXPECT_EQ(target.Pixel(1 + x, 1 + y), RGB(c.Columns[static_cast<std::size_t>(x)],
                                                          c.Rows[static_cast<std::size_t>(y)], 0))
                    << c.Width << " x " << c.Height << " at " << x << ", " << y;
        // The pixels just right of and just below the target rectangle must be untouched, as its
        // right and bottom edges are exclusive.
        EXPECT_EQ(target.Pixel(1 + c.Width, 1), Background);
        EXPECT_EQ(target.Pixel(1, 1 + c.Height), Background);
    }
}

TEST(Canvas, StretchDrawHonoursTransparency)
{
    TBitmap target = Filled(6, 4, Background);
    TBitmap sprite = Sprite();
    sprite.SetTransparent(true);
    // Doubles the 3 x 2 sprite, so its white pixel at (1, 0) covers columns 2 and 3 of rows 0 and
    // 1, and the background has to show through there.
    target.Canvas().StretchDraw({0, 0, 6, 4}, sprite);
    EXPECT_EQ(target.Pixel(0, 0), RGB(10, 0, 0));
    EXPECT_EQ(target.Pixel(2, 1), Background);
    EXPECT_EQ(target.Pixel(3, 0), Background);
    EXPECT_EQ(target.Pixel(5, 3), RGB(60, 0, 0));
}

TEST(Canvas, OriginAndClipPlaceAndLimitEveryOperation)
{
    TBitmap target = Filled(20, 10, Background);
    TCanvas canvas(&target);
    canvas.SetOrigin({5, 2});
    // The clip rectangle is relative to the origin: 4 x 3 pixels from (5, 2) leave columns 5 to 8
    // and rows 2 to 4 of the bitmap.
    canvas.SetClipRect({0, 0, 4, 3});
    canvas.Brush().Colour = clBlack;
    canvas.FillRect({-10, -10, 100, 100});
    canvas.SetPixel(3, 2, clRed);
    canvas.SetPixel(4, 2, clRed); // clipped
    // Lands at column 7 of the bitmap and is cut to two columns and three rows, covering the red
    // pixel set at (8, 4).
    canvas.Draw(2, 0, Filled(5, 5, clGray));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool in = x >= 5 && x < 9 && y >= 2 && y < 5;
            TColour expected = in ? clBlack : Background;
            if (in && x >= 7)
                expected = clGray;
            if (x == 8 && y == 4)
                expected = clGray; // drawn over the red pixel
            EXPECT_EQ(target.Pixel(x, y), expected) << x << ", " << y;
        }
    EXPECT_EQ(canvas.Pixel(0, 0), clBlack);
    // Reading obeys the clip rectangle too. Column 4 exists in the bitmap as column 9, but the
    // answer is the same value as for a pixel that doesn't exist.
    EXPECT_EQ(canvas.Pixel(4, 0), 0xFFFFFFFFu) << "outside the clip rectangle";
    // A canvas without a bitmap has to accept drawing and do nothing.
    TCanvas none;
    none.FillRect({0, 0, 5, 5});
    EXPECT_EQ(none.Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(Canvas, TextIsMeasuredAndDrawnWithTheCanvasFont)
{
    TBitmap target = Filled(120, 20, Background);
    TCanvas& canvas = target.Canvas();
    const struct
    {
        const char* Name;
        int Height;
        bool Bold;
    } fonts[] = {
        {"MS Sans Serif", -11, false}, {"MS Sans Serif", -11, true}, {"Small Fonts", -8, false}};
    for (const auto& f : fonts)
    {
        canvas.Font().SetName(f.Name);
        canvas.Font().SetHeight(f.Height);
        canvas.Font().SetBold(f.Bold);
        const TGlyphFont& glyphs = TGlyphFont::Find(f.Name, f.Height, f.Bold);
        for (const char* text : {"", "A", "Oscillator 1", "Buffers too small (512)"})
        {
            EXPECT_EQ(canvas.TextWidth(text), glyphs.TextWidth(text)) << f.Name << ' ' << text;
            // The height doesn't depend on the text, so even the empty string reports the full
            // height of the font.
            EXPECT_EQ(canvas.TextHeight(text), glyphs.TextHeight());
        }
    }
    canvas.Font().SetName("MS Sans Serif");
    canvas.Font().SetHeight(-11);
    canvas.Font().SetBold(false);
    const int regular = canvas.TextWidth("Presets");
    canvas.Font().SetBold(true);
    EXPECT_GT(canvas.TextWidth("Presets"), regular);
}

// Counts the pixels of each colour inside and outside a rectangle.
int CountOf(const TBitmap& bitmap, TColour colour, const TRect& area, bool inside)
{
    // The inside flag selects which side of the area is counted, so one function can show both
    // that ink is in the cell and that none has left it.
    int n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == colour && area.Contains(x, y) == inside)
                ++n;
    return n;
}

TEST(Canvas, TextOutFillsTheCellOnlyWithASolidBrush)
{
    for (const TBrushStyle style : {bsSolid, bsClear})
    {
        TBitmap target = Filled(120, 30, Background);
        TCanvas& canvas = target.Canvas();
        canvas.Font().SetColour(clRed);
        canvas.Brush().Colour = clGray;
        canvas.Brush().Style = style;
        canvas.TextOut(10, 5, "Mixer");
        // Measured with the same font the text was drawn in, so the cell is exactly the area that
        // TextOut may touch.
        const TRect cell =
            TRect::FromSize(10, 5, canvas.TextWidth("Mixer"), canvas.TextHeight("Mixer"));
        const int glyphPixels = CountOf(target, clRed, cell, true);
        EXPECT_GT(glyphPixels, 0);
        EXPECT_EQ(CountOf(target, clRed, cell, false), 0);
        const int cellArea = cell.Width() * cell.Height();
        // Text pixels and the other colour must add up to the whole cell, which rules out any
        // third colour, such as blended edges. With a clear brush that other colour is the
        // background, left as it was.
        if (style == bsSolid)
            EXPECT_EQ(CountOf(target, clGray, cell, true) + glyphPixels, cellArea);
        else
            EXPECT_EQ(CountOf(target, Background, cell, true) + glyphPixels, cellArea);
    }
}

TEST(Bitmap, ResizingKeepsTheCommonPartAndWhitensTheRest)
{
    TBitmap bitmap = Filled(3, 3, clBlack);
    // Grows the width from 3 to 4 and cuts the height from 3 to 2, so one call tests both a new
    // white column and a lost row. Reading the lost row gives 0xFFFFFFFF, not an old pixel.
    bitmap.SetSize(4, 2);
    EXPECT_EQ(bitmap.Pixel(2, 1), clBlack);
    EXPECT_EQ(bitmap.Pixel(3, 0), clWhite);
    EXPECT_EQ(bitmap.Pixel(0, 2), 0xFFFFFFFFu);
    bitmap.SetPixel(9, 9, clRed); // ignored
    const TBitmap copy = bitmap;
    EXPECT_EQ(copy.Pixel(1, 1), clBlack);
    EXPECT_EQ(copy.Width(), 4);
}

} // namespace
} // namespace quillorn
