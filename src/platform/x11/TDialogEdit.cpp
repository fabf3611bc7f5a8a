/*
 * Keeps one line of bytes with an anchor and a caret, and draws it scrolled so that the caret
 * stays in view. Key and mouse handlers change the text, the anchor or the caret, then adjust the
 * scroll and invalidate; Paint only reads that state. The selection is the span between anchor and
 * caret, in either order, and is empty when they meet. Edits by key go through ReplaceSelection,
 * so deleting a single byte first selects it.
 */
#include "platform/x11/TDialogEdit.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

namespace quillorn
{

namespace
{
constexpr TColour DarkShadow = RGB(105, 105, 105);
} // namespace

void TDialogEdit::SetText(std::string_view text)
{
    FText = text;
    FAnchor = FCaret = static_cast<int>(FText.size());
    // Starting again from zero makes the scroll depend on the new text alone, not on how far the
    // old one was scrolled.
    FScroll = 0;
    ScrollToCaret();
    Invalidate();
}

void TDialogEdit::SelectAll()
{
    FAnchor = 0;
    FCaret = static_cast<int>(FText.size());
    ScrollToCaret();
    Invalidate();
    Selected();
}

// The anchor may lie on either side of the caret: anchor 5 with caret 2 gives start 2 and length
// 3.
int TDialogEdit::SelStart() const
{
    return std::min(FAnchor, FCaret);
}

int TDialogEdit::SelLength() const
{
    return std::abs(FCaret - FAnchor);
}

std::string TDialogEdit::SelText() const
{
    return FText.substr(static_cast<std::size_t>(SelStart()),
                        static_cast<std::size_t>(SelLength()));
}

// Measures on a canvas of its own, set to the control's font, so it also works outside Paint. The
// result counts from the start of the text, without border, indent or scroll.
int TDialogEdit::TextX(int position) const
{
    TCanvas measure;
    measure.Font() = Font();
    return measure.TextWidth(std::string_view(FText).substr(0, static_cast<std::size_t>(position)));
}

// Undoes the offset Paint applies, then tries every position. A tie keeps the earlier one: with
// cells 6 pixels wide, a click at text pixel 3 gives position 0 and one at 4 gives position 1.
int TDialogEdit::PositionAt(int x) const
{
    const int textX = x - Border - Indent + FScroll;
    int best = 0;
    int bestDistance = std::abs(textX);
    for (int i = 1; i <= static_cast<int>(FText.size()); ++i)
    {
        const int distance = std::abs(TextX(i) - textX);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Scrolls just far enough to bring the caret in, and not at all while it is in view. A field 100
// wide shows 92 pixels of text: a caret at 120 moves the scroll from 0 to 28, and a caret then set
// to 10 moves it to 10.
void TDialogEdit::ScrollToCaret()
{
    const int inner = std::max(Width() - 2 * (Border + Indent), 1);
    const int x = TextX(FCaret);
    if (x - FScroll > inner)
        FScroll = x - inner;
    if (x < FScroll)
        FScroll = x;
    FScroll = std::max(FScroll, 0);
}

void TDialogEdit::Selected()
{
    if (SelLength() > 0 && OnSelect)
        OnSelect(SelText());
}

// Out-of-range positions are clamped, so callers can pass the caret plus or minus one at either
// end of the text. Without extend the anchor follows and the selection collapses.
void TDialogEdit::MoveCaret(int position, bool extend)
{
    FCaret = std::clamp(position, 0, static_cast<int>(FText.size()));
    if (!extend)
        FAnchor = FCaret;
    ScrollToCaret();
    Invalidate();
    if (extend)
        Selected();
}

// Typing, deleting and cutting all end here. With an empty selection it inserts at the caret; with
// an empty text it just erases. Afterwards nothing is selected and the caret stands behind the
// inserted bytes.
void TDialogEdit::ReplaceSelection(std::string_view text)
{
    const auto start = static_cast<std::size_t>(SelStart());
    FText.replace(start, static_cast<std::size_t>(SelLength()), text);
    FAnchor = FCaret = static_cast<int>(start + text.size());
    ScrollToCaret();
    Invalidate();
}

bool TDialogEdit::KeyDown(KeySym key, unsigned int state, std::string_view text)
{
    const bool shift = (state & ShiftMask) != 0;
    const bool control = (state & ControlMask) != 0;
    const int size = static_cast<int>(FText.size());
    switch (key)
    {
    case XK_Left:
    case XK_KP_Left:
        // Without Shift, an existing selection collapses to its edge instead of the caret moving
        // on: with 2 to 5 selected, Left goes to 2 and Right to 5.
        MoveCaret(SelLength() > 0 && !shift ? SelStart() : FCaret - 1, shift);
        return true;
    case XK_Right:
    case XK_KP_Right:
        MoveCaret(SelLength() > 0 && !shift ? SelStart() + SelLength() : FCaret + 1, shift);
        return true;
    case XK_Home:
    case XK_KP_Home:
        MoveCaret(0, shift);
        return true;
    case XK_End:
    case XK_KP_End:
        MoveCaret(size, shift);
        return true;
    case XK_BackSpace:
        // With nothing selected, the byte before the caret becomes the selection to erase. At
        // position 0 the selection stays empty and the text is unchanged, but the key still counts
        // as handled.
        if (SelLength() == 0 && FCaret > 0)
            FAnchor = FCaret - 1;
        ReplaceSelection({});
        return true;
    case XK_Delete:
    case XK_KP_Delete:
        // Shift+Delete with a selection is a cut: the text must be handed to OnCopy before
        // ReplaceSelection erases it.
        if (shift && SelLength() > 0)
        {
            if (OnCopy)
                OnCopy(SelText());
        }
        else if (SelLength() == 0 && FCaret < size)
        {
            FAnchor = FCaret + 1;
        }
        ReplaceSelection({});
        return true;
    case XK_Insert:
    case XK_KP_Insert:
        if (control && SelLength() > 0 && OnCopy)
            OnCopy(SelText());
        return true;
    default:
        break;
    }
    // Any other key with Ctrl is refused here, so its text is never inserted.
    if (control)
    {
        switch (key)
        {
        case XK_a:
        case XK_A:
            SelectAll();
            return true;
        case XK_c:
        case XK_C:
            if (SelLength() > 0 && OnCopy)
                OnCopy(SelText());
            return true;
        case XK_x:
        case XK_X:
            if (SelLength() > 0)
            {
                if (OnCopy)
                    OnCopy(SelText());
                ReplaceSelection({});
            }
            return true;
        default:
            return false;
        }
    }
    // Printable Latin-1 only: no control characters in a one-line field.
    std::string typed;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            typed += c;
    }
    // Return, for example, carries only a control byte, so it is left to the caller.
    if (typed.empty())
        return false;
    ReplaceSelection(typed);
    return true;
}

void TDialogEdit::Paint(TCanvas& canvas)
{
    const TRect r = ClientRect();
    canvas.Brush().Style = bsSolid;
    // The sunken frame: shadow and dark shadow at the top and left,
    // highlight and face at the bottom and right.
    canvas.Brush().Colour = clBtnShadow;
    canvas.FillRect({0, 0, r.Right - 1, 1});
    canvas.FillRect({0, 0, 1, r.Bottom - 1});
    canvas.Brush().Colour = clBtnHighlight;
    canvas.FillRect({0, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Right - 1, 0, r.Right, r.Bottom});
    canvas.Brush().Colour = DarkShadow;
    canvas.FillRect({1, 1, r.Right - 2, 2});
    canvas.FillRect({1, 1, 2, r.Bottom - 2});
    canvas.Brush().Colour = clBtnFace;
    canvas.FillRect({1, r.Bottom - 2, r.Right - 1, r.Bottom - 1});
    canvas.FillRect({r.Right - 2, 1, r.Right - 1, r.Bottom - 1});
    const TRect inside{Border, Border, r.Right - Border, r.Bottom - Border};
    canvas.Brush().Colour = clWhite;
    canvas.FillRect(inside);

    const TRect outerClip = canvas.ClipRect();
    // Scrolled text can start left of the field, so drawing is limited to the white area, and to
    // the caller's clip within it.
    canvas.SetClipRect(inside.Intersect(outerClip));
    const int x0 = Border + Indent - FScroll;
    const int y0 = (Height() - canvas.TextHeight(FText)) / 2;
    canvas.Brush().Style = bsClear;
    canvas.Font().SetColour(clWindowText);
    canvas.TextOut(x0, y0, FText);
    // The selected part is drawn a second time over the whole text, now with a solid background,
    // starting where the text before it ends.
    if (SelLength() > 0)
    {
        const int start = SelStart();
        const std::string_view selected = std::string_view(FText).substr(
            static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()));
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Colour = HighlightColour;
        canvas.Font().SetColour(clWhite);
        canvas.TextOut(x0 + TextX(start), y0, selected);
    }
    // The caret, one pixel wide, over the cell.
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = clWindowText;
    const int caretX = x0 + TextX(FCaret);
    canvas.FillRect({caretX, y0, caretX + 1, y0 + canvas.TextHeight(FText)});
    canvas.SetClipRect(outerClip);
}

void TDialogEdit::MouseDown(TMouseButton button, int x, int)
{
    if (button != mbLeft)
        return;
    // A press drops the old selection and sets the anchor for the drag; the moves that follow
    // shift the caret alone.
    FDragging = true;
    MoveCaret(PositionAt(x), false);
}

void TDialogEdit::MouseMove(int x, int)
{
    if (FDragging)
    {
        const int position = PositionAt(x);
        if (position != FCaret)
        {
            FCaret = position;
            ScrollToCaret();
            Invalidate();
        }
    }
}

void TDialogEdit::MouseUp(TMouseButton button, int, int)
{
    if (button != mbLeft || !FDragging)
        return;
    FDragging = false;
    // The selection is reported once, when the drag ends, and not at each move.
    Selected();
}

} // namespace quillorn
