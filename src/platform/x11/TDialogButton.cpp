/*
 * Draws a push button and follows the left mouse button over it. The setters and the mouse
 * handlers change fields and call Invalidate, and Paint builds the picture anew from the current
 * state.
 */
#include "platform/x11/TDialogButton.h"

namespace quillorn
{

namespace
{
constexpr TColour DarkShadow = RGB(105, 105, 105);

// Draws a frame one pixel thick inside r, whose right and bottom edges are exclusive. The top and
// left strips stop one pixel short, so the shared corners take bottomRight: for a width of 75 the
// top strip covers 0 to 73 and the right one column 74.
void Frame(TCanvas& canvas, const TRect& r, TColour topLeft, TColour bottomRight)
{
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = topLeft;
    canvas.FillRect({r.Left, r.Top, r.Right - 1, r.Top + 1});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom - 1});
    canvas.Brush().Colour = bottomRight;
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}
} // namespace

void TDialogButton::SetCaption(std::string_view caption)
{
    FCaption = caption;
    Invalidate();
}

void TDialogButton::SetDefault(bool isDefault)
{
    FDefault = isDefault;
    Invalidate();
}

void TDialogButton::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = clBtnFace;
    canvas.FillRect(r);
    if (FDefault)
    {
        Frame(canvas, r, clBlack, clBlack);
        // Shrunk by one pixel a side, so the bevel lies inside the black frame.
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    const bool pressed = Pressed();
    if (pressed)
    {
        Frame(canvas, r, clBtnShadow, clBtnShadow);
    }
    else
    {
        Frame(canvas, r, clBtnHighlight, DarkShadow);
        // A second frame inside the first makes the raised edge two pixels deep.
        Frame(canvas, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, clBtnFace, clBtnShadow);
    }
    // A clear brush keeps the text from painting a background over the face.
    canvas.Brush().Style = bsClear;
    // The caption moves right and down by one while pressed: a text 25 wide on a button of 75
    // starts at 25, then at 26.
    const int shift = pressed ? 1 : 0;
    canvas.TextOut((Width() - canvas.TextWidth(FCaption)) / 2 + shift,
                   (Height() - canvas.TextHeight(FCaption)) / 2 + shift, FCaption);
}

void TDialogButton::MouseDown(TMouseButton button, int x, int y)
{
    if (button != mbLeft)
        return;
    FHeld = true;
    FInside = ClientRect().Contains(x, y);
    Invalidate();
}

void TDialogButton::MouseMove(int x, int y)
{
    const bool inside = ClientRect().Contains(x, y);
    // Repaints only when the pointer crosses the edge during a press, not on every move.
    if (FHeld && inside != FInside)
    {
        FInside = inside;
        Invalidate();
    }
}

void TDialogButton::MouseUp(TMouseButton button, int, int)
{
    // A release without a press that began here is ignored.
    if (button != mbLeft || !FHeld)
        return;
    FHeld = false;
    Invalidate();
}

} // namespace quillorn
