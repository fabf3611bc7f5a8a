/*
 * Draws one line of text and, with auto-size on, fits the control to it. Caption, font and
 * auto-size changes pass through AdjustBounds, which measures the text; Paint measures again to
 * align it within the current width.
 */
#include "platform/ui/TLabel.h"

#include "platform/ui/TBitmap.h"

namespace quillorn
{

TLabel::TLabel()
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(std::string_view caption)
{
    if (FCaption == caption)
        return;
    FCaption = caption;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool transparent)
{
    if (FTransparent == transparent)
        return;
    FTransparent = transparent;
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    if (FAlignment == alignment)
        return;
    FAlignment = alignment;
    Invalidate();
}

void TLabel::SetColour(TColour colour)
{
    if (FColour == colour)
        return;
    FColour = colour;
    Invalidate();
}

void TLabel::SetAutoSize(bool autoSize)
{
    if (FAutoSize == autoSize)
        return;
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::FontChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize || Destroying())
        return;
    // A local canvas given the label's font measures the text without touching the form's surface.
    TCanvas measure;
    measure.Font() = Font();
    const int width = measure.TextWidth(FCaption);
    const int height = measure.TextHeight(FCaption);
    // Must be worked out before SetBounds changes the width: Left 100, width 65 and text 40 wide
    // give 125, so the right edge stays at 165.
    const int left = FAlignment == taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, height);
}

void TLabel::Paint(TCanvas& canvas)
{
    if (!FTransparent)
    {
        canvas.Brush().Colour = FColour;
        canvas.Brush().Style = bsSolid;
        canvas.FillRect(ClientRect());
    }
    // Keeps TextOut from filling behind the letters with the brush colour.
    canvas.Brush().Style = bsClear;
    const int width = canvas.TextWidth(FCaption);
    int x = 0;
    if (FAlignment == taCenter)
        x = (Width() - width) / 2;
    else if (FAlignment == taRightJustify)
        x = Width() - width;
    canvas.TextOut(x, 0, FCaption);
}

} // namespace quillorn
