/*
 * Paints two strips side by side at the left edge, over the control's full height, in shadow and
 * highlight colours; the setters ask for a repaint only when the value changes.
 */
#include "platform/ui/TBevel.h"

namespace quillorn
{

TBevel::TBevel()
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape)
{
    if (FShape == shape)
        return;
    FShape = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    if (FStyle == style)
        return;
    FStyle = style;
    Invalidate();
}

void TBevel::Paint(TCanvas& canvas)
{
    // Lowered puts the shadow left of the highlight; otherwise the two are swapped.
    const bool lowered = FStyle == bsLowered;
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = lowered ? clBtnShadow : clBtnHighlight;
    canvas.FillRect({0, 0, 1, Height()});
    canvas.Brush().Colour = lowered ? clBtnHighlight : clBtnShadow;
    canvas.FillRect({1, 0, 2, Height()});
}

} // namespace quillorn
