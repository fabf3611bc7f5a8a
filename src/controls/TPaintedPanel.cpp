/*
 * Paints a rounded panel with a two-colour diagonal gradient, random grain and a two-tone border,
 * kept in a bitmap and copied at each paint. Setters only store a value and mark the bitmap stale,
 * so several changes before a paint cost one rendering. Rendering first draws the shape in marker
 * colours, then replaces each marker pixel with its final colour.
 */
#include "controls/TPaintedPanel.h"

#include "controls/BlendColour.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TRandom.h"

namespace quillorn
{

namespace
{

constexpr TColour White = 0xFFFFFF;
// Marks of the outline and the inside while the panel is coloured in.
constexpr TColour OutlineMark = 0xFF0000;
constexpr TColour InsideMark = 0x0000FF;

} // namespace

TPaintedPanel::TPaintedPanel()
{
    SetBounds(0, 0, 200, 100);
}

void TPaintedPanel::Changed()
{
    FDirty = true;
    Invalidate();
}

void TPaintedPanel::SetFill1(TColour colour)
{
    FFill1 = colour;
    Changed();
}

void TPaintedPanel::SetFill2(TColour colour)
{
    FFill2 = colour;
    Changed();
}

void TPaintedPanel::SetBorder1(TColour colour)
{
    FBorder1 = colour;
    Changed();
}

void TPaintedPanel::SetBorder2(TColour colour)
{
    FBorder2 = colour;
    Changed();
}

void TPaintedPanel::SetRounding(int rounding)
{
    FRounding = rounding;
    Changed();
}

void TPaintedPanel::SetTexture(int texture)
{
    FTexture = texture;
    Changed();
}

void TPaintedPanel::SetShadeInParent(bool shadeInParent)
{
    FShadeInParent = shadeInParent;
    Changed();
}

TColour TPaintedPanel::Texturise(TColour colour, TRandom& random) const
{
    TColour result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        // Drawn for every channel, used or not, so the pattern of one channel
        // does not depend on the others.
        const int a = random.Next(FTexture) - FTexture / 2;
        int c = static_cast<int>(colour >> shift & 0xFF);
        if (a >= -c && c + a <= 255)
            c += a;
        result |= static_cast<TColour>(c) << shift;
    }
    return result;
}

void TPaintedPanel::Render()
{
    const int w = Width();
    const int h = Height();
    FPanel.SetSize(w, h);
    TCanvas& canvas = FPanel.Canvas();
    // The corners outside the rounded outline keep this white, which becomes the transparent
    // colour at the end.
    canvas.Brush().Colour = White;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect({0, 0, w, h});
    canvas.Pen().Colour = OutlineMark;
    canvas.Brush().Colour = InsideMark;
    canvas.RoundRect(0, 0, w, h, FRounding, FRounding);

    const TForm* parent = Parent();
    const bool inParent = FShadeInParent && parent != nullptr;
    // Doubles, so that the divisions below keep their fractions.
    const double frameLeft = inParent ? Left() : 0;
    const double frameTop = inParent ? Top() : 0;
    const double frameWidth = inParent ? parent->ClientWidth() : w;
    const double frameHeight = inParent ? parent->ClientHeight() : h;
    // With a 200 x 100 panel and rounding 20, outline pixels left of 190 and above 90 take
    // FBorder1, the others FBorder2.
    const int half = FRounding / 2;

    TRandom fallback;
    TRandom& random = Parent() != nullptr ? Parent()->Random() : fallback;
    for (int j = 0; j < h; ++j)
    {
        for (int i = 0; i < w; ++i)
        {
            // Each pixel is read before it is overwritten and not visited again, so a final colour
            // equal to a mark does no harm.
            const TColour mark = FPanel.Pixel(i, j);
            if (mark == InsideMark)
            {
                // Runs from 0 at the frame's top left towards 2 at its bottom right; pixel (100,
                // 50) of a 200 x 100 panel shaded on its own gives 1.
                const double v = (i + frameLeft) / frameWidth + (j + frameTop) / frameHeight;
                FPanel.SetPixel(i, j, Texturise(BlendColour(FFill1, FFill2, 0, 2, v), random));
            }
            else if (mark == OutlineMark)
            {
                // The far corner's arcs belong to the lit (or shaded) side of
                // the far edges.
                FPanel.SetPixel(i, j, i < w - half && j < h - half ? FBorder1 : FBorder2);
            }
        }
    }
    FPanel.SetTransparentColour(White);
    FPanel.SetTransparent(true);
    FDirty = false;
}

void TPaintedPanel::Paint(TCanvas& canvas)
{
    if (FDirty)
        Render();
    canvas.Draw(0, 0, FPanel);
}

} // namespace quillorn
