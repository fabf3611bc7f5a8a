// The rubber knob on a headless form: where the dot goes for a value, which
// value a pointer gives (through the form's own mouse dispatch), how the face
// lays out labels, ticks and body, and when the glint overlay moves on.

#include "controls/TRubberKnob.h"

#include "ControlsTestSupport.h"
#include "controls/BlendColour.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quillorn
{
namespace
{

using test::AddPicture;
using test::CountColour;
using test::FindColour;

constexpr TColour Background = 0x804000;
constexpr TColour DotColour = 0x0000F0;
constexpr int KnobLeft = 20;
constexpr int KnobTop = 30;

// A knob of the default 100 x 100 (centre 50, 50) at (20, 30) with a 6 x 6 dot.
class KnobTest : public testing::Test
{
protected:
    KnobTest()
    {
        form.SetColour(Background);
        knob.SetBounds(KnobLeft, KnobTop, 100, 100);
        knob.SetDotImage(&dot);
        knob.OnChange = [this](TControl*) { events.push_back("change"); };
        knob.OnChanging = [this](TControl*) { events.push_back("changing"); };
        form.Repaint();
    }

    // The dot's centre relative to the knob centre, read from the surface.
    TPoint DotOffset()
    {
        form.Repaint();
        const TRect box = FindColour(form.Surface(), form.ClientRect(), DotColour);
        EXPECT_EQ(box.Width(), 6);
        EXPECT_EQ(box.Height(), 6);
        return {box.Left + 3 - KnobLeft - 50, box.Top + 3 - KnobTop - 50};
    }

    // Mouse events in the knob's coordinates, through the form.
    void Down(int x, int y) { form.NativeMouseDown(mbLeft, KnobLeft + x, KnobTop + y); }
    void Move(int x, int y) { form.NativeMouseMove(KnobLeft + x, KnobTop + y); }
    void Up(int x, int y) { form.NativeMouseUp(mbLeft, KnobLeft + x, KnobTop + y); }
    void Click(int x, int y)
    {
        Down(x, y);
        Up(x, y);
    }

    TForm form{200, 200};
    TImage& dot = AddPicture(form, 6, 6, DotColour);
    TRubberKnob& knob = form.AddControl<TRubberKnob>();
    std::vector<std::string> events;
};

TEST_F(KnobTest, DefaultsPutTheDotLowerLeftAtZeroOnTopAtHalfLowerRightAtOne)
{
    // 0.75 - 1/14 turns (244 degrees), straight up, and -64 degrees, on the
    // dot circle of radius 22.
    struct Case
    {
        float value;
        TPoint offset;
    };
    for (const Case& c : {Case{0.0f, {-10, 20}}, Case{0.5f, {0, -22}}, Case{1.0f, {10, 20}}})
    {
        knob.SetValue(c.value);
        EXPECT_EQ(DotOffset(), c.offset) << "value " << c.value;
    }
}

TEST_F(KnobTest, PointerAngleGivesTheValue)
{
    // Pointer positions relative to the centre. The scale runs from 244
    // degrees (0) clockwise over the top to -64 degrees (1); the wedge at the
    // bottom clamps to the nearer end.
    struct Case
    {
        int dx, dy;
        float value;
    };
    const Case cases[] = {
        {0, -30, 0.5f},                     // straight up
        {0, 30, 0.0f},                      // straight down
        {30, 0, 0.6785714f / 0.857143f},    // right: 0 turns
        {-30, 0, 0.1785714f / 0.857143f},   // left: half a turn
        {1, 30, 1.0f},                      // just right of straight down
        {-1, 30, 0.0f},                     // just left of it
        {-30, -30, 0.3035714f / 0.857143f}, // upper left: 3/8 turn
    };
    for (const Case& c : cases)
    {
        knob.SetValue(0.25f);
        Click(50 + c.dx, 50 + c.dy);
        EXPECT_NEAR(knob.Value(), c.value, 1e-5) << c.dx << ", " << c.dy;
    }
}

TEST_F(KnobTest, QuantiseSnapsToTicks)
{
    knob.SetTicks(5);
    knob.SetQuantise(true);
    // 99.5 degrees, slightly left of the top: 0.469 before snapping.
    Click(45, 20);
    EXPECT_EQ(knob.Value(), 0.5f);
    // 60 degrees: 0.597, between the ticks at 0.5 and 0.75.
    Click(50 + 17, 50 - 30);
    EXPECT_EQ(knob.Value(), 0.5f);
    Click(50 + 30, 50 - 17);
    EXPECT_EQ(knob.Value(), 0.75f);
}

TEST_F(KnobTest, ClickOnTheCentreKeepsTheValueAndStillReportsTheRelease)
{
    knob.SetValue(0.3f);
    Click(50, 50);
    EXPECT_EQ(knob.Value(), 0.3f);
    EXPECT_EQ(events, std::vector<std::string>{"change"});
}

TEST_F(KnobTest, DragReportsEachChangeAndTheRelease)
{
    Down(20, 50); // left
    Move(20, 50); // the same: no change
    Move(50, 10); // top
    Move(80, 50); // right
    Up(200, 200); // released outside: still the knob's
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "changing", "changing", "change"}));
    EXPECT_NEAR(knob.Value(), 0.6785714f / 0.857143f, 1e-5);
    Move(50, 10); // no longer dragging
    EXPECT_NEAR(knob.Value(), 0.6785714f / 0.857143f, 1e-5);
}

TEST_F(KnobTest, SettingTheDotImageResetsTheValue)
{
    knob.SetValue(0.7f);
    TImage& other = AddPicture(form, 6, 6, DotColour);
    knob.SetDotImage(&other);
    EXPECT_EQ(knob.Value(), 0.0f);
    EXPECT_EQ(DotOffset(), (TPoint{-10, 20}));
    knob.SetDotImage(nullptr);
    form.Repaint();
    EXPECT_EQ(CountColour(form.Surface(), form.ClientRect(), DotColour), 0);
}

TEST_F(KnobTest, ClickOnTheDotTurnsTheKnob)
{
    knob.SetValue(0.5f);
    form.Repaint();
    Click(50 + 1, 50 - 22 + 1);
    EXPECT_NE(knob.Value(), 0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));
}

// The value for a dot at the given angle in degrees with the default wedge.
float ValueAtDegrees(double degrees)
{
    const double wedge = 1.0f / 7.0f;
    return static_cast<float>(1.0 - (degrees / 360.0 - (wedge / 2.0 - 0.25)) / (1.0 - wedge));
}

TEST_F(KnobTest, GlintMovesOnOnlyWhenTheDotMovesBothAcrossAndDown)
{
    const TColour glints[] = {0x000011, 0x000022, 0x000033, 0x000044};
    knob.SetShimmer1(&AddPicture(form, 8, 8, glints[0]));
    knob.SetShimmer2(&AddPicture(form, 8, 8, glints[1]));
    knob.SetShimmer3(&AddPicture(form, 8, 8, glints[2]));
    knob.SetShimmer4(&AddPicture(form, 8, 8, glints[3]));
    auto shown = [&]
    {
        form.Repaint();
        const TColour pixel = form.Surface().Pixel(KnobLeft + 50, KnobTop + 50);
        for (int i = 0; i < 4; ++i)
            if (pixel == glints[i])
                return i;
        return -1;
    };
    knob.SetValue(0.0f);
    const int first = shown();
    ASSERT_GE(first, 0);
    // Centred on the body (diameter 39 is odd: one pixel right and down).
    EXPECT_EQ(FindColour(form.Surface(), form.ClientRect(), glints[first]),
              TRect::FromSize(KnobLeft + 47, KnobTop + 47, 8, 8));

    struct Step
    {
        float value;
        int advance;
    };
    const Step steps[] = {
        {1.0f, 0},                  // 0 to 1: across only
        {0.5f, 1},                  // to the top: across and up
        {ValueAtDegrees(60.0), 1},  // (11, -19)
        {ValueAtDegrees(-60.0), 0}, // (11, 19): down only
        {ValueAtDegrees(-60.0), 0}, // not moved
        {ValueAtDegrees(150.0), 1}, // (-19, -11)
    };
    int expected = first;
    for (const Step& s : steps)
    {
        knob.SetValue(s.value);
        expected = (expected + s.advance) % 4;
        EXPECT_EQ(shown(), expected) << "value " << s.value;
    }
}

// Labels, ticks and body: a bare knob without dot, shadow or ticks unless a
// test adds them, so that every pixel of the text colour is a label's.
class KnobFaceTest : public testing::Test
{
protected:
    KnobFaceTest()
    {
        form.SetColour(Background);
        knob.SetDoShadow(false);
        knob.SetTicks(0);
    }

    TRect KnobArea() const { return knob.BoundsRect(); }

    // Ink of the text colour in the knob's area, in knob coordinates.
    std::vector<TPoint> Ink(const TRect& part)
    {
        form.Repaint();
        std::vector<TPoint> ink;
        const TRect area = part.Offset(knob.Left(), knob.Top());
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (form.Surface().Pixel(x, y) == knob.Colour())
                    ink.push_back({x - knob.Left(), y - knob.Top()});
        return ink;
    }

    // What the texts look like written at the given places (knob coordinates)
    // in the knob's font.
    std::vector<TPoint> Reference(const std::vector<std::pair<std::string, TPoint>>& texts,
                                  const TRect& part, bool boldOff = true)
    {
        TBitmap bitmap(knob.Width(), knob.Height());
        TCanvas& canvas = bitmap.Canvas();
        canvas.Brush().Style = bsClear;
        canvas.Font() = knob.Font();
        canvas.Font().SetColour(knob.Colour());
        for (const auto& [text, at] : texts)
        {
            canvas.Font().SetBold(boldOff && text == "Off");
            canvas.TextOut(at.X, at.Y, text);
        }
        std::vector<TPoint> ink;
        for (int y = part.Top; y < part.Bottom; ++y)
            for (int x = part.Left; x < part.Right; ++x)
                if (bitmap.Pixel(x, y) == knob.Colour())
                    ink.push_back({x, y});
        return ink;
    }

    int TextWidth(const std::string& text)
    {
        TBitmap bitmap(1, 1);
        bitmap.Canvas().Font() = knob.Font();
        return bitmap.Canvas().TextWidth(text);
    }
    int TextHeight(const std::string& text)
    {
        TBitmap bitmap(1, 1);
        bitmap.Canvas().Font() = knob.Font();
        return bitmap.Canvas().TextHeight(text);
    }

    TForm form{300, 300};
    TRubberKnob& knob = form.AddControl<TRubberKnob>();
};

TEST_F(KnobFaceTest, TwoShortLabelsAreCentredOnTheirPoints)
{
    // Two labels on the text circle (radius 39, stretched 1.03 across) at
    // 244 and -64 degrees: (33, 85) and (67, 85); below the centre they rise
    // by round((1 - 35/39) * 0.2 * h).
    knob.SetBounds(10, 10, 100, 100);
    knob.Labels().Assign({"0", "10"});
    auto place = [&](const std::string& text, int px)
    {
        const int h = TextHeight(text);
        const int rise = static_cast<int>(std::nearbyint((1.0 - 35.0 / 39.0) * 0.2 * h));
        return std::pair{text, TPoint{px - TextWidth(text) / 2, 85 - h / 2 - rise}};
    };
    const TRect all = knob.ClientRect();
    EXPECT_EQ(Ink(all), Reference({place("0", 33), place("10", 67)}, all));
}

TEST_F(KnobFaceTest, ThreeLabelsLeanOutwardsAtTheSides)
{
    // An odd count: the left label ends at P.x + round(|dx| * c), the right
    // one starts at P.x - round(|dx| * c), with |dx| = 17/39 and c the
    // average character width (0.9 of it for one character); the top one
    // (90 degrees, at (50, 11)) is centred.
    knob.SetBounds(10, 10, 100, 100);
    knob.Labels().Assign({"1", "22", "3"});
    const double dx = 17.0 / 39.0;
    auto lean = [&](const std::string& text)
    {
        const double w = TextWidth(text);
        const double c = std::nearbyint(text.size() == 1 ? 0.9 * w : w / 2);
        return static_cast<int>(std::nearbyint(dx * c));
    };
    const int h = TextHeight("1");
    const int rise = static_cast<int>(std::nearbyint((1.0 - 35.0 / 39.0) * 0.2 * h));
    const int y = 85 - h / 2 - rise;
    const TRect all = knob.ClientRect();
    EXPECT_EQ(Ink(all), Reference({{"1", {33 - TextWidth("1") + lean("1"), y}},
                                   {"22", {50 - TextWidth("22") / 2, 11 - h / 2}},
                                   {"3", {67 - lean("3"), y}}},
                                  all));
}

TEST_F(KnobFaceTest, EndWordsAreNudgedInwardsNumbersAreNot)
{
    // A large knob keeps the nudged words apart: text radius 80 at (100,
    // 100) puts the ends at x = 64 and 136.
    knob.SetBounds(0, 0, 200, 200);
    knob.SetTextRadius(80);
    const TRect left{0, 0, 100, 200};
    const TRect right{100, 0, 200, 200};
    struct Case
    {
        std::vector<std::string> labels;
        bool words;
    };
    const Case cases[] = {{{"Off", "Strict"}, true}, {{"-2", "-1", "0", "1", "2"}, false}};
    for (const Case& c : cases)
    {
        TStringList labels;
        for (const std::string& text : c.labels)
            labels.Add(text);
        knob.SetLabels(&labels);
        knob.SetBotLabNudge(0.0f);
        knob.SetColour(0x303031); // any change rebuilds the face
        const std::vector<TPoint> leftBefore = Ink(left);
        const std::vector<TPoint> rightBefore = Ink(right);
        knob.SetBotLabNudge(0.5f);
        knob.SetColour(0x303030);
        const int nudge =
            c.words ? static_cast<int>(std::nearbyint(
                          0.5 * std::max(TextWidth(c.labels.front()), TextWidth(c.labels.back()))))
                    : 0;
        auto shifted = [](std::vector<TPoint> ink, int by)
        {
            for (TPoint& p : ink)
                p.X += by;
            return ink;
        };
        EXPECT_EQ(Ink(left), shifted(leftBefore, nudge)) << c.labels.front();
        EXPECT_EQ(Ink(right), shifted(rightBefore, -nudge)) << c.labels.back();
    }
}

TEST_F(KnobFaceTest, OffIsBold)
{
    knob.SetBounds(0, 0, 200, 200);
    knob.SetTextRadius(80);
    knob.Labels().Assign({"Off", "On"});
    const TRect left{0, 0, 100, 200};
    const std::vector<TPoint> ink = Ink(left);
    ASSERT_FALSE(ink.empty());
    const TPoint at = ink.front();
    // The same text written bold, moved onto the first ink pixel.
    auto written = [&](bool bold)
    {
        std::vector<TPoint> reference = Reference({{"Off", {0, 0}}}, {0, 0, 100, 100}, bold);
        const TPoint origin = reference.front();
        for (TPoint& p : reference)
            p = {p.X - origin.X + at.X, p.Y - origin.Y + at.Y};
        return reference;
    };
    EXPECT_EQ(ink, written(true));
    EXPECT_NE(ink, written(false));
}

TEST_F(KnobFaceTest, TicksTakeTheirShadingFromTheirAngle)
{
    // Default knob, eleven ticks on radius 30; with the shadow and without
    // the highlight each 2 x 2 tick sits one pixel up and left of its point,
    // its shadow one pixel down and right. The blend e is 0.3 of the way
    // from the shadow to the text colour.
    knob.SetBounds(0, 0, 100, 100);
    knob.SetLabels(nullptr);
    knob.SetDoShadow(true);
    knob.SetTicks(11);
    form.Repaint();
    const TColour c = knob.Colour();
    const TColour e = 0xBCB7BC;
    EXPECT_EQ(BlendColour(knob.Shadow(), c, 0, 1, 0.3), e);
    struct Case
    {
        int tick;
        TPoint p;
        TColour topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {0, {37, 77}, c, c, c, c},  // 244 degrees
        {5, {50, 20}, c, c, c, c},  // 90
        {8, {80, 51}, e, c, e, c},  // 357: above 330
        {9, {75, 67}, e, e, e, c},  // 327: above 300
        {10, {63, 77}, e, e, c, c}, // 296: above 295
    };
    const TBitmap& s = form.Surface();
    for (const Case& k : cases)
    {
        const int x = k.p.X - 1;
        const int y = k.p.Y - 1;
        EXPECT_EQ(s.Pixel(x, y), k.topLeft) << "tick " << k.tick;
        EXPECT_EQ(s.Pixel(x + 1, y), k.topRight) << "tick " << k.tick;
        EXPECT_EQ(s.Pixel(x, y + 1), k.bottomLeft) << "tick " << k.tick;
        EXPECT_EQ(s.Pixel(x + 1, y + 1), k.bottomRight) << "tick " << k.tick;
        EXPECT_EQ(s.Pixel(x + 2, y + 2), knob.Shadow()) << "tick " << k.tick;
    }
}

TEST_F(KnobFaceTest, ASpaceInShowTicksLeavesASinglePixel)
{
    knob.SetBounds(0, 0, 100, 100);
    knob.SetLabels(nullptr);
    knob.SetDoShadow(true);
    knob.SetTicks(5);
    knob.SetShowTicks("x x");
    form.Repaint();
    const TPoint points[] = {{37, 77}, {21, 43}, {50, 20}, {79, 43}, {63, 77}};
    const TBitmap& s = form.Surface();
    for (int i = 0; i < 5; ++i)
    {
        const TPoint p = points[i];
        EXPECT_EQ(s.Pixel(p.X, p.Y), knob.Colour()) << "tick " << i;
        const bool shown = i != 1;
        EXPECT_EQ(s.Pixel(p.X - 1, p.Y - 1) != Background, shown) << "tick " << i;
        EXPECT_EQ(s.Pixel(p.X + 1, p.Y + 1) == knob.Shadow(), shown) << "tick " << i;
    }
}

TEST_F(KnobFaceTest, BodyLeavesOutWhiteAndKeepsWhatLiesOnTheTickRing)
{
    // With the face's background in the text colour every face pixel counts
    // as a tick pixel, so the ring rule shows: a body pixel (i, j) is left
    // out where |i - 50| and |j - 50| exceed round(30 / sqrt 2) = 21 and
    // (i, j) lies between 28 and 32 from (50, 50), the picture's indices
    // measured against the control centre.
    knob.SetBounds(0, 0, 100, 100);
    knob.SetLabels(nullptr);
    knob.SetTransColour(knob.Colour());
    knob.SetDiameter(60);
    TImage& main = AddPicture(form, 60, 60, 0x0000C0);
    main.Picture().SetPixel(10, 40, clWhite);
    knob.SetMainImage(&main);
    knob.SetDisabledImage(&AddPicture(form, 60, 60, 0x00C000));
    form.Repaint();
    const TBitmap& s = form.Surface();
    // Picture (i, j) lands on (20 + i, 20 + j).
    EXPECT_EQ(s.Pixel(20 + 28, 20 + 28), Background); // distance 31.1, both beyond 21
    EXPECT_EQ(s.Pixel(20 + 29, 20 + 29), 0x0000C0u);  // 21 from the centre each way
    EXPECT_EQ(s.Pixel(20 + 20, 20 + 28), 0x0000C0u);  // distance 37.2
    EXPECT_EQ(s.Pixel(20 + 10, 20 + 40), Background); // white is left out
    EXPECT_EQ(s.Pixel(19, 19), Background);
    EXPECT_EQ(s.Pixel(80, 80), Background);
    knob.SetEnabled(false);
    form.Repaint();
    EXPECT_EQ(s.Pixel(20 + 29, 20 + 29), 0x00C000u);
}

TEST_F(KnobFaceTest, ChangingTheLabelListInPlaceRebuildsTheFace)
{
    knob.SetBounds(0, 0, 100, 100);
    knob.Labels().Assign({"0", "10"});
    EXPECT_FALSE(Ink(knob.ClientRect()).empty());
    knob.Labels().Clear();
    EXPECT_TRUE(Ink(knob.ClientRect()).empty());
    knob.Labels().Add("Off");
    EXPECT_FALSE(Ink(knob.ClientRect()).empty());
}

TEST_F(KnobFaceTest, DegenerateScalesPaintAndTurnWithoutFault)
{
    // A one-step scale and a single label divide 0 by 0, a text radius of 0
    // divides by 0, a full wedge leaves no scale to map to, huge radii and
    // nudges leave every bitmap: the pictures and values are odd but every
    // conversion and sum stays defined (the sanitizers watch).
    TImage& dot = AddPicture(form, 6, 6, DotColour);
    const std::function<void(TRubberKnob&)> settings[] = {
        [](TRubberKnob& k) { k.SetTicks(1); },
        [](TRubberKnob& k) { k.Labels().Assign({"Off"}); },
        [](TRubberKnob& k) {
            k.Labels().Assign({"", "x"});
        },
        [](TRubberKnob& k) { k.SetTextRadius(0); },
        [](TRubberKnob& k) { k.SetWedge(1.0f); },
        [](TRubberKnob& k) { k.SetTicks(0); },
        [](TRubberKnob& k)
        {
            k.Labels().Assign({"Off", "Strict"});
            k.SetBotLabNudge(1e30f);
        },
        [](TRubberKnob& k)
        {
            k.SetTextRadius(INT32_MAX);
            k.SetTickRadius(INT32_MAX);
            k.SetDotRadius(-INT32_MAX);
        },
        [](TRubberKnob& k) { k.SetAngleOffset(std::numeric_limits<float>::quiet_NaN()); },
    };
    for (const auto& apply : settings)
    {
        TRubberKnob& k = form.AddControl<TRubberKnob>();
        k.SetBounds(100, 100, 100, 100);
        k.SetDotImage(&dot);
        k.SetQuantise(true);
        apply(k);
        form.Repaint();
        form.NativeMouseDown(mbLeft, 110, 120);
        form.NativeMouseUp(mbLeft, 110, 120);
        k.SetValue(k.Value());
        form.Repaint();
        k.SetVisible(false);
    }
}

} // namespace
} // namespace quillorn
