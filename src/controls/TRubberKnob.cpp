/*
 * Builds and paints a rotary knob and turns mouse positions into its value. Setters mark the
 * cached face stale, and the next Paint has BuildFace draw labels, body and ticks into it, then
 * pick the glint overlays and place the dot. A drag runs from MouseDown through MouseMove and
 * ValueAt to SetValue, which moves the dot without touching the face. ScaleAngle turns a scale
 * position into an angle and ValueAt goes the other way, so the two must change together.
 * ScalePoint and ValueAt measure from the centre FCx, FCy, which is set only by BuildFace.
 */
#include "controls/TRubberKnob.h"

#include "controls/BlendColour.h"
#include "platform/core/Rounding.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TForm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillorn
{

namespace
{

// Body picture pixels of this colour count as see-through in DrawBody.
constexpr TColour White = 0xFFFFFF;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// Labels round the rim are stretched a little across, so that wide texts at
// the sides keep clear of the body.
constexpr double LabelStretch = 1.03;

// A pixel coordinate computed from settings (a centre plus a rounded radius
// term), kept within +-2^28: far off any bitmap, yet room enough for the
// small offsets added to it afterwards without overflow.
int32_t ClampCoordinate(int64_t x) noexcept
{
    constexpr int64_t Limit = int64_t{1} << 28;
    return static_cast<int32_t>(x < -Limit ? -Limit : x > Limit ? Limit : x);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the whole text reads as a decimal number ("-2", "+20", "0.5",
// "1e3"), blanks round it allowed; "0db" and "50%" do not.
bool IsNumberText(std::string_view text)
{
    // One index moves forward over blanks, sign, digits, fraction and exponent in turn; the text
    // is a number only if that walk reaches its end.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && IsDigit(text[i]))
    {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && IsDigit(text[i]))
        {
            ++i;
            digits = true;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while ".", "-"
    // and an empty text do not.
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark must be followed by a digit, so "1e" and "1e+" count as words.
        if (i == n || !IsDigit(text[i]))
            return false;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    while (i < n && text[i] == ' ')
        ++i;
    return i == n;
}

// Fills 2 x 2 pixels with (x, y) as the top left one.
void Block(TBitmap& bitmap, int x, int y, TColour topLeft, TColour topRight, TColour bottomLeft,
           TColour bottomRight)
{
    bitmap.SetPixel(x, y, topLeft);
    bitmap.SetPixel(x + 1, y, topRight);
    bitmap.SetPixel(x, y + 1, bottomLeft);
    bitmap.SetPixel(x + 1, y + 1, bottomRight);
}

void Block(TBitmap& bitmap, int x, int y, TColour colour)
{
    Block(bitmap, x, y, colour, colour, colour, colour);
}

} // namespace

TRubberKnob::TRubberKnob()
    : FLabels(std::make_unique<TStringList>(std::initializer_list<std::string_view>{
          "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})),
      FDot(std::make_unique<TImage>()), FFace(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 100, 100);
    FLabels->OnChange = [this] { ListChanged(); };
    // The dot shows the value but takes no clicks: a press on it is a press
    // on the knob beneath.
    FDot->SetVisible(false);
    FDot->SetEnabled(false);
    FDot->SetTransparent(true);
    // Set last: until then InvalidateFace returns early, so events raised while the members are
    // being set up have no effect.
    FAlive = true;
}

TRubberKnob::~TRubberKnob()
{
    // Cleared first, so that a notification arriving during teardown no longer marks or
    // invalidates the face. The list's handler captures this and is detached before the list goes.
    FAlive = false;
    FLabels->OnChange = nullptr;
    FLabels.reset();
    FFace.reset();
}

void TRubberKnob::InvalidateFace()
{
    // A change during loading is not recorded here, but FFaceValid starts out false, so the first
    // Paint builds the face from the settings as they then stand.
    if (Loading() || Destroying() || !FAlive)
        return;
    FFaceValid = false;
    Invalidate();
}

void TRubberKnob::ListChanged()
{
    if (FAlive)
        InvalidateFace();
}

void TRubberKnob::SetMainImage(TImage* image)
{
    FMainImage = image;
    InvalidateFace();
}

void TRubberKnob::SetDisabledImage(TImage* image)
{
    FDisabledImage = image;
    if (!Enabled())
        InvalidateFace();
}

void TRubberKnob::SetDotImage(TImage* image)
{
    FDotImage = image;
    if (image != nullptr)
    {
        FDot->SetBounds(FDot->Left(), FDot->Top(), image->Width(), image->Height());
        FDot->SetPicture(image->Picture());
        FDot->SetVisible(true);
    }
    else
    {
        FDot->SetVisible(false);
    }
    FDot->SetTransparent(true);
    // Goes through SetValue so that a new dot picture is placed at once; with nullptr only the
    // stored value changes.
    SetValue(0.0f);
}

void TRubberKnob::SetShimmer(int index, TImage* image)
{
    FShimmer[static_cast<std::size_t>(index)] = image;
    // FShimmerList still holds the old pointers. A count of zero keeps Paint and PlaceDot from
    // using them until PickShimmer has filled the list again.
    FShimmerCount = 0;
    InvalidateFace();
}

void TRubberKnob::SetDiameter(int diameter)
{
    FDiameter = diameter;
    InvalidateFace();
}

void TRubberKnob::SetTicks(int ticks)
{
    FTicks = ticks;
    InvalidateFace();
}

void TRubberKnob::SetLabels(const TStringList* labels)
{
    if (labels != nullptr)
    {
        FLabels->Assign(*labels);
    }
    else
    {
        // The old list is detached before it is destroyed, and the new one needs the handler again
        // or later edits would not rebuild the face. References obtained earlier from Labels() end
        // with the old list.
        FLabels->OnChange = nullptr;
        FLabels = std::make_unique<TStringList>();
        FLabels->OnChange = [this] { ListChanged(); };
    }
    InvalidateFace();
}

void TRubberKnob::SetShowTicks(std::string_view showTicks)
{
    FShowTicks = showTicks;
    InvalidateFace();
}

void TRubberKnob::SetWedge(float wedge)
{
    FWedge = wedge;
    InvalidateFace();
}

void TRubberKnob::SetAngleOffset(float angleOffset)
{
    FAngleOffset = angleOffset;
    InvalidateFace();
}

void TRubberKnob::SetTextRadius(int radius)
{
    FTextRadius = radius;
    InvalidateFace();
}

void TRubberKnob::SetTickRadius(int radius)
{
    FTickRadius = radius;
    InvalidateFace();
}

void TRubberKnob::SetDotRadius(int radius)
{
    FDotRadius = radius;
    InvalidateFace();
}

void TRubberKnob::SetColour(TColour colour)
{
    FColour = colour;
    InvalidateFace();
}

void TRubberKnob::SetHilight(TColour colour)
{
    FHilight = colour;
    InvalidateFace();
}

void TRubberKnob::SetShadow(TColour colour)
{
    FShadow = colour;
    InvalidateFace();
}

void TRubberKnob::SetDoHilight(bool doHilight)
{
    FDoHilight = doHilight;
    InvalidateFace();
}

void TRubberKnob::SetDoShadow(bool doShadow)
{
    FDoShadow = doShadow;
    InvalidateFace();
}

void TRubberKnob::SetTransColour(TColour colour)
{
    FTransColour = colour;
    InvalidateFace();
}

void TRubberKnob::SetValue(float value)
{
    // Stored as given, without limiting it to 0..1. The face does not depend on the value, so it
    // stays valid.
    FValue = value;
    if (FDotImage != nullptr)
        PlaceDot(value);
}

void TRubberKnob::SetParent(TForm* parent)
{
    TGraphicControl::SetParent(parent);
    FDot->SetParent(parent);
}

void TRubberKnob::EnabledChanged()
{
    // DrawBody chooses its picture by Enabled(), so the face has to be rebuilt. The dot is a
    // control of its own and is repainted separately.
    InvalidateFace();
    Repaint();
    FDot->Repaint();
}

void TRubberKnob::FontChanged()
{
    InvalidateFace();
}

double TRubberKnob::ScaleAngle(double p, int n) const
{
    // Position 0 gets the largest angle and n - 1 the smallest, which makes the scale run
    // clockwise. With a wedge of 1/7, no offset and n = 11, position 0 lies at 0.679 turns (lower
    // left), 5 at 0.25 (top) and 10 at -0.179 (lower right).
    const double wedge = FWedge;
    const double steps = static_cast<double>(n) - 1.0;
    return wedge / 2.0 - 0.25 + static_cast<double>(FAngleOffset) +
           (1.0 - wedge) * (steps - p) / steps;
}

TPoint TRubberKnob::ScalePoint(double p, int n, int r, double s) const
{
    // The sine is subtracted because y grows downwards on the screen. Position 5 of 11 with r = 30
    // and no offset gives (FCx, FCy - 30). The sums are made in 64 bits, so they cannot overflow
    // before they are clamped.
    const double a = TwoPi * ScaleAngle(p, n);
    return {ClampCoordinate(int64_t{FCx} + RoundToInt32(std::cos(a) * s * r)),
            ClampCoordinate(int64_t{FCy} - RoundToInt32(std::sin(a) * r))};
}

void TRubberKnob::BuildFace()
{
    FFace->SetSize(Width(), Height());
    FFace->SetTransparentColour(FTransColour);
    FFace->SetTransparent(true);
    TCanvas& canvas = FFace->Canvas();
    canvas.Pen().Colour = FColour;
    canvas.Font() = Font();
    canvas.Font().SetColour(FColour);
    // The drawing steps below take their positions from this centre, so it must be set before
    // them.
    FCx = Width() / 2;
    FCy = Height() / 2;
    canvas.Brush().Colour = FTransColour;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush().Style = bsClear;

    // The order matters: DrawBody recognises label pixels by their colour and leaves some of them
    // standing, and the ticks go on last so that the body does not cover them.
    DrawLabels(canvas);
    DrawBody();
    DrawTicks();
    PickShimmer();
    // The dot may have been placed before the centre was known or with an earlier radius, so it is
    // placed again.
    if (FDotImage != nullptr)
        PlaceDot(FValue);
}

void TRubberKnob::DrawLabels(TCanvas& canvas)
{
    const TStringList& labels = *FLabels;
    const int n = labels.Count();
    if (n == 0)
        return;
    const bool bold = canvas.Font().Bold();
    // The wider of the two end labels sets the nudge for both, so they move by equal amounts.
    // Widths of 20 and 30 with a nudge of 0.5 move the first label 15 pixels right and the last 15
    // left.
    const int endWidth = std::max(canvas.TextWidth(labels[n - 1]), canvas.TextWidth(labels[0]));
    const double radius = FTextRadius;
    for (int i = 0; i < n; ++i)
    {
        const std::string& text = labels[i];
        const TPoint p = ScalePoint(i, n, FTextRadius, LabelStretch);
        // Words at the ends of the scale can be pulled towards the middle to
        // keep them off the neighbouring knobs; numbers stay on their points.
        int nudge = 0;
        if ((i == 0 || i == n - 1) && !IsNumberText(text))
        {
            nudge = ClampCoordinate(RoundToInt32(endWidth * static_cast<double>(FBotLabNudge)));
            if (i == n - 1 && i != 0)
                nudge = -nudge;
        }
        // Position relative to the centre in units of the text radius: dx is negative on the left,
        // dy is negative below the centre.
        const double dx = (p.X - FCx) / radius;
        const double dy = (FCy - p.Y) / radius;

        const int w = canvas.TextWidth(text);
        const int h = canvas.TextHeight(text);
        const double length = static_cast<double>(text.size());
        // Average width of a character, taken a tenth smaller for a single one.
        const int c = text.size() == 1 ? RoundToInt32(0.9 * w / length) : RoundToInt32(w / length);
        int y = p.Y - h / 2;
        // Longer texts, and all texts of an odd-sized scale, lean outwards by
        // about a character at the sides instead of centring on their point.
        const bool shifted = text.size() > 2 || n % 2 != 0;
        int x = p.X - w / 2;
        // On the left the text ends near its point, on the right it starts near it. A three-letter
        // text 24 pixels wide has c = 8; at dx = -0.5 it starts at p.X - 24 + 4, so its right edge
        // lies 4 pixels past the point. Within 0.01 of the vertical axis the text stays centred.
        if (dx < -0.01 && shifted)
            x = p.X - w + RoundToInt32(std::abs(dx) * c);
        else if (dx > 0.01 && shifted)
            x = p.X - RoundToInt32(std::abs(dx) * c);
        // Labels below the centre are raised, more so the nearer they are to its height: at dy =
        // -0.5 a text 20 pixels high goes up by 2.
        if (dy < 0)
            y -= RoundToInt32((1.0 - std::abs(dy)) * 0.2 * h);
        canvas.Font().SetBold(bold || text == "Off");
        x += nudge;
        // Both copies are drawn before the text itself, which therefore stays on top where they
        // overlap.
        if (FDoHilight)
        {
            canvas.Font().SetColour(FHilight);
            canvas.TextOut(x - 1, y - 1, text);
        }
        if (FDoShadow)
        {
            canvas.Font().SetColour(FShadow);
            canvas.TextOut(x + 1, y + 1, text);
        }
        canvas.Font().SetColour(FColour);
        canvas.TextOut(x, y, text);
        // Restored here so that the next label is measured in the font's own weight.
        canvas.Font().SetBold(bold);
    }
}

void TRubberKnob::DrawBody()
{
    if (FDiameter <= 0 || FMainImage == nullptr || FDisabledImage == nullptr)
        return;
    const TBitmap& body = (Enabled() ? FMainImage : FDisabledImage)->Picture();
    const int r = FDiameter / 2;
    // Corner of the square inscribed in the tick circle: a tick radius of 30 gives 21. Pixels
    // within 21 columns or rows of the centre skip the distance test.
    const int k = RoundToInt32(FTickRadius / std::numbers::sqrt2);
    const double inner = FTickRadius - 2.0;
    const double outer = FTickRadius + 2.0;
    for (int j = 0; j < body.Height(); ++j)
    {
        for (int i = 0; i < body.Width(); ++i)
        {
            const int x = FCx - r + i;
            const int y = FCy - r + j;
            // Near the tick circle, away from the axes, tick and label pixels
            // already on the face are kept. The distance is measured from the
            // picture's own indices to the control centre; the artwork is
            // drawn to suit this.
            const int di = i - FCx;
            const int dj = j - FCy;
            if (std::abs(di) > k && std::abs(dj) > k)
            {
                const double distance = std::sqrt(static_cast<double>(di * di + dj * dj));
                if (distance > inner && distance < outer)
                {
                    const TColour face = FFace->Pixel(x, y);
                    if (face == FColour || (FDoHilight && face == FHilight) ||
                        (FDoShadow && face == FShadow))
                        continue;
                }
            }
            const TColour pixel = body.Pixel(i, j);
            // Only the low 24 bits are compared. White pixels are skipped, so the background and
            // labels show through there.
            if ((pixel & White) != White)
                FFace->SetPixel(x, y, pixel);
        }
    }
}

void TRubberKnob::DrawTicks()
{
    TBitmap& face = *FFace;
    const TColour e = BlendColour(FShadow, FColour, 0, 1, 0.3);
    // With a shadow alone, the mark moves up and left by one, so that mark and shadow together
    // span p - 1 to p + 1, centred on the point. With a highlight, the copies on both sides
    // already balance it.
    const int d = FDoShadow && !FDoHilight ? -1 : 0;
    for (int i = 0; i < FTicks; ++i)
    {
        const TPoint p = ScalePoint(i, FTicks, FTickRadius, 1.0);
        int degrees = RoundToInt32(360.0 * ScaleAngle(i, FTicks));
        // Positions past the right-hand axis have negative angles; adding a full turn puts them in
        // the range the comparisons below expect.
        if (degrees < 0)
            degrees += 360;
        const auto index = static_cast<std::size_t>(i);
        const bool shown = index >= FShowTicks.size() || FShowTicks[index] != ' ';
        if (!shown)
        {
            face.SetPixel(p.X, p.Y, FColour);
            continue;
        }
        if (FDoHilight)
            Block(face, p.X + d - 1, p.Y + d - 1, FHilight);
        if (FDoShadow)
            Block(face, p.X + d + 1, p.Y + d + 1, FShadow);
        // Ticks on the lower right catch less light: their upper and left
        // pixels take the blend towards the shadow.
        const TColour c = FColour;
        // The largest limit is tested first, since each later test would also accept it. With the
        // default scale, tick 8 (357 degrees) blends its left column, tick 9 (327) every pixel but
        // the lower right, tick 10 (296) its upper row, and tick 7 (28) none.
        if (degrees > 330)
            Block(face, p.X + d, p.Y + d, e, c, e, c);
        else if (degrees > 300)
            Block(face, p.X + d, p.Y + d, e, e, e, c);
        else if (degrees > 295)
            Block(face, p.X + d, p.Y + d, e, e, c, c);
        else
            Block(face, p.X + d, p.Y + d, c);
    }
}

void TRubberKnob::PickShimmer()
{
    FShimmerCount = 0;
    // Moves the assigned overlays to the front of the list in order, so that an index below
    // FShimmerCount always meets a picture.
    for (TImage* image : FShimmer)
        if (image != nullptr)
            FShimmerList[static_cast<std::size_t>(FShimmerCount++)] = image;
    if (FShimmerCount == 0)
        return;
    FShimmerIndex = Parent() != nullptr ? Parent()->Random().Next(FShimmerCount) : 0;
    // Centred on the body by the first overlay in use (the overlays share one
    // size).
    const TImage& first = *FShimmerList[0];
    const int odd = FDiameter % 2 != 0 ? 1 : 0;
    FShimmerPos = {FCx - first.Width() / 2 + odd, FCy - first.Height() / 2 + odd};
}

void TRubberKnob::PlaceDot(float value)
{
    // Scales 0..1 to tick positions, so the dot shares the ticks' angles: 0.5 with 11 ticks is
    // position 5, at the top.
    const TPoint p =
        ScalePoint(static_cast<double>(value) * (FTicks - 1.0), FTicks, FDotRadius, 1.0);
    // The glint moves on only when the dot has moved both across and down, so
    // that it turns at a rate that suits the speed of the drag.
    if (Enabled() && FShimmerCount > 0 && p.X != FLastShimmerDot.X && p.Y != FLastShimmerDot.Y)
    {
        FShimmerIndex = (FShimmerIndex + 1) % FShimmerCount;
        // Drawn straight onto the control, so the glint changes without a rebuild of the face.
        // Paint later draws the same overlay by its index.
        Canvas().Draw(FShimmerPos.X, FShimmerPos.Y,
                      FShimmerList[static_cast<std::size_t>(FShimmerIndex)]->Picture());
        FLastShimmerDot = p;
    }
    const int w = FDot->Width();
    // The dot is a sibling on the form, hence the knob's own Left and Top are added. Half the
    // width is used on both axes, which centres a square dot.
    FDot->SetBounds(Left() + p.X - w / 2, Top() + p.Y - w / 2, w, FDot->Height());
    FDot->SetVisible(true);
}

void TRubberKnob::Paint(TCanvas& canvas)
{
    // Building is put off until here, so several setter calls between two paints cost one build.
    // The flag is set after BuildFace returns; an exception leaves the face stale.
    if (!FFaceValid)
    {
        BuildFace();
        FFaceValid = true;
    }
    canvas.Draw(0, 0, *FFace);
    if (Enabled() && FShimmerCount > 0)
        canvas.Draw(FShimmerPos.X, FShimmerPos.Y,
                    FShimmerList[static_cast<std::size_t>(FShimmerIndex)]->Picture());
}

float TRubberKnob::ValueAt(int x, int y) const
{
    const int dx = x - FCx;
    const int dy = y - FCy;
    // The centre has no direction, so the value stays as it is.
    if (dx == 0 && dy == 0)
        return FValue;
    double angle;
    // The axes are handled apart, which also keeps dx = 0 out of the division below. Since atan
    // covers only the right half, 0.5 is added on the left, giving angles from -0.25 to 0.75 with
    // the seam pointing straight down.
    if (dx == 0)
        angle = dy < 0 ? 0.25 : 0.75;
    else if (dy == 0)
        angle = dx > 0 ? 0.0 : 0.5;
    else
        angle = std::atan(-static_cast<double>(dy) / dx) / TwoPi + (dx < 0 ? 0.5 : 0.0);
    angle -= FAngleOffset;
    const double wedge = FWedge;
    // These are the angles of the scale's end and start without the offset. A pointer inside the
    // wedge is held at the nearer one: straight down is 0.75, which becomes hi and gives value 0.
    const double lo = wedge / 2.0 - 0.25;
    const double hi = 0.75 - wedge / 2.0;
    if (angle < lo)
        angle = lo;
    if (angle > hi)
        angle = hi;
    // Runs from 0 at hi to 1 at lo. With a wedge of 1/7 and no offset, a pointer straight to the
    // left (0.5) gives about 0.208; quantised to 11 ticks, that is 2.08 steps, rounded to 2, hence
    // 0.2.
    double value = (angle - hi) / (lo - hi);
    if (FQuantise && FTicks > 0)
    {
        const double steps = FTicks - 1.0;
        value = RoundToInt32(steps * value) / steps;
    }
    return static_cast<float>(value);
}

void TRubberKnob::MouseDown(TMouseButton, int x, int y)
{
    if (!Enabled())
        return;
    FDragging = true;
    // The press itself counts as a first move, so the value jumps to the pointer at once and
    // OnChanging can fire before the mouse moves.
    MouseMove(x, y);
}

void TRubberKnob::MouseMove(int x, int y)
{
    if (!FDragging)
        return;
    // Compared after quantising, so moves that stay on one tick do not fire OnChanging.
    const float before = FValue;
    SetValue(ValueAt(x, y));
    if (FValue != before && OnChanging)
        OnChanging(this);
}

void TRubberKnob::MouseUp(TMouseButton, int, int)
{
    // The drag ends before OnChange runs, so a mouse move handled from within the handler no
    // longer alters the value.
    FDragging = false;
    if (OnChange)
        OnChange(this);
}

} // namespace quillorn
