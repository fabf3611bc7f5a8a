/*
 * Lays out, paints and handles clicks for a message box with a single button. Open stores the
 * strings and wraps the text into FLines, whose count sets the box's height; BoxRect centres the
 * box, and the field and button are measured from its edges. These rectangles are in the form's
 * coordinates, so painting subtracts Left and Top while the mouse handlers add them. The handlers
 * share FHeld and FInside, from which Paint decides whether the button looks pressed.
 */
#include "editor/tSettingsBox.h"

#include "platform/ui/TColour.h"

#include <algorithm>

namespace quillorn
{

namespace
{

constexpr int TitleHeight = 18;
constexpr int Margin = 8;
constexpr int FieldIndent = 3; // between the field's border and its text
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;

constexpr TColour TitleColour = RGB(0, 0, 128);
constexpr TColour HighlightColour = RGB(0, 120, 215);
constexpr TColour DarkShadow = RGB(64, 64, 64);

// Draws a one-pixel border just inside r as four filled strips. The bottom and right strips come
// last, so bottomRight takes the top-right and bottom-left corner pixels. The brush is left solid
// in that colour.
void Frame(TCanvas& canvas, const TRect& r, TColour topLeft, TColour bottomRight)
{
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = topLeft;
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.Brush().Colour = bottomRight;
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

TRect Shrunk(const TRect& r, int by)
{
    return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by};
}

} // namespace

tSettingsBox::tSettingsBox()
{
    SetVisible(false);
    SetAlign(alClient);
}

void tSettingsBox::Open(std::string_view caption, std::string_view prompt, std::string_view text)
{
    FCaption = caption;
    FPrompt = prompt;
    FText = text;
    // A press left from an earlier showing must not draw the button down or let a release close
    // the new box.
    FHeld = false;
    FInside = false;
    Wrap();
    SetVisible(true);
    Invalidate();
}

void tSettingsBox::Close()
{
    FHeld = false;
    SetVisible(false);
}

int tSettingsBox::LineHeight() const
{
    TCanvas measure;
    measure.Font() = Font();
    return std::max(1, measure.TextHeight("Ag"));
}

// The text in lines that fit the field, broken after a field's bar where one
// fits, else where the line is full.
void tSettingsBox::Wrap()
{
    TCanvas measure;
    measure.Font() = Font();
    // 640 - 2 * 8 - 2 * (3 + 1) = 616 pixels; the 1 is the field's border.
    const int width = BoxWidth - 2 * Margin - 2 * (FieldIndent + 1);
    FLines.clear();
    std::string line;
    size_t start = 0;
    while (start < FText.size())
    {
        size_t end = FText.find('|', start);
        // The bar stays with the piece it ends: "a|bc" gives "a|" and "bc".
        end = end == std::string::npos ? FText.size() : end + 1;
        const std::string_view piece(FText.data() + start, end - start);
        start = end;
        if (measure.TextWidth(line + std::string(piece)) <= width)
        {
            line += piece;
            continue;
        }
        if (!line.empty())
            FLines.push_back(line);
        line.clear();
        for (char c : piece)
        {
            // The empty test gives a character wider than the field a line to itself, with no
            // empty line stored before it.
            if (!line.empty() && measure.TextWidth(line + c) > width)
            {
                FLines.push_back(line);
                line.clear();
            }
            line += c;
        }
    }
    // Empty text still yields one empty line, so the field keeps the height of a line.
    if (!line.empty() || FLines.empty())
        FLines.push_back(line);
}

int tSettingsBox::BoxHeight() const
{
    // With three lines of 13 pixels the field is 39 + 8 = 47 high and the box 18 + 8 + 13 + 4 + 47
    // + 8 + 23 + 8 = 129.
    const int field = static_cast<int>(FLines.size()) * LineHeight() + 2 * (FieldIndent + 1);
    return TitleHeight + Margin + LineHeight() + 4 + field + Margin + ButtonHeight + Margin;
}

TRect tSettingsBox::BoxRect() const
{
    const TRect area = BoundsRect();
    // On a form lower than the box, the height is cut to the form's; the button keeps its distance
    // from the bottom edge and the field takes the loss.
    const int height = std::min(BoxHeight(), area.Height());
    const int left = area.Left + (area.Width() - BoxWidth) / 2;
    const int top = area.Top + (area.Height() - height) / 2;
    return TRect::FromSize(left, top, BoxWidth, height);
}

TRect tSettingsBox::FieldRect() const
{
    const TRect box = BoxRect();
    const int top = box.Top + TitleHeight + Margin + LineHeight() + 4;
    return {box.Left + Margin, top, box.Right - Margin, box.Bottom - 2 * Margin - ButtonHeight};
}

TRect tSettingsBox::OkRect() const
{
    const TRect box = BoxRect();
    return TRect::FromSize(box.Right - Margin - ButtonWidth, box.Bottom - Margin - ButtonHeight,
                           ButtonWidth, ButtonHeight);
}

void tSettingsBox::Paint(TCanvas& canvas)
{
    // In the control's coordinates, which start at its top-left corner.
    const int dx = -Left();
    const int dy = -Top();
    const TRect box = BoxRect().Offset(dx, dy);
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = clBtnFace;
    canvas.FillRect(box);
    Frame(canvas, box, clBtnFace, DarkShadow);
    Frame(canvas, Shrunk(box, 1), clWhite, clGray);

    canvas.Brush().Colour = TitleColour;
    const TRect title{box.Left + 3, box.Top + 3, box.Right - 3, box.Top + 3 + TitleHeight - 2};
    canvas.FillRect(title);
    canvas.Font() = Font();
    canvas.Font().SetBold(true);
    canvas.Font().SetColour(clWhite);
    canvas.Brush().Style = bsClear;
    canvas.TextOut(title.Left + 4, title.Top + (title.Height() - canvas.TextHeight(FCaption)) / 2,
                   FCaption);

    canvas.Font() = Font();
    canvas.TextOut(box.Left + Margin, box.Top + TitleHeight + Margin, FPrompt);

    const TRect field = FieldRect().Offset(dx, dy);
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Colour = clWhite;
    canvas.FillRect(field);
    Frame(canvas, field, clGray, clWhite);
    // The whole text selected, as the modal box opens with it.
    canvas.Font().SetColour(clWhite);
    canvas.Brush().Colour = HighlightColour;
    int y = field.Top + 1 + FieldIndent;
    for (const std::string& line : FLines)
    {
        canvas.TextOut(field.Left + 1 + FieldIndent, y, line);
        y += LineHeight();
    }

    const TRect ok = OkRect().Offset(dx, dy);
    // Both are needed: dragging off the button while it is held raises it again, and dragging back
    // lowers it.
    const bool pressed = FHeld && FInside;
    canvas.Brush().Colour = clBtnFace;
    canvas.FillRect(ok);
    Frame(canvas, ok, clBlack, clBlack);
    if (pressed)
        Frame(canvas, Shrunk(ok, 1), clGray, clGray);
    else
    {
        Frame(canvas, Shrunk(ok, 1), clWhite, DarkShadow);
        Frame(canvas, Shrunk(ok, 2), clBtnFace, clGray);
    }
    canvas.Font() = Font();
    canvas.Brush().Style = bsClear;
    const int shift = pressed ? 1 : 0;
    canvas.TextOut(ok.Left + (ok.Width() - canvas.TextWidth("OK")) / 2 + shift,
                   ok.Top + (ok.Height() - canvas.TextHeight("OK")) / 2 + shift, "OK");
}

void tSettingsBox::MouseDown(TMouseButton button, int x, int y)
{
    if (button != mbLeft)
        return;
    FInside = OkRect().Contains(x + Left(), y + Top());
    // A press that starts elsewhere leaves FHeld false, so sliding onto the button and releasing
    // there does nothing.
    FHeld = FInside;
    if (FHeld)
        Invalidate();
}

void tSettingsBox::MouseMove(int x, int y)
{
    if (!FHeld)
        return;
    const bool inside = OkRect().Contains(x + Left(), y + Top());
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (inside != FInside)
    {
        FInside = inside;
        Invalidate();
    }
}

void tSettingsBox::MouseUp(TMouseButton button, int x, int y)
{
    if (button != mbLeft || !FHeld)
        return;
    // Cleared first, so the press ends wherever the release falls and the repaint shows the button
    // raised.
    FHeld = false;
    if (OkRect().Contains(x + Left(), y + Top()))
        Close();
    else
        Invalidate();
}

} // namespace quillorn
