/*
 * Drives a TForm without a screen and checks painting, mouse routing, fonts, window handling and
 * the small controls placed on it. The mouse and paint tests call the form's Native... methods as
 * a window would, then read the form's Surface() pixels or a text log. That log is shared by the
 * coloured boxes of one fixture: each box appends a line for what reaches it, and Take() empties
 * the log so that the next expectation starts afresh. Painting is deferred, so a test calls
 * Update() or Repaint() before it looks at pixels.
 */
#include "platform/ui/TForm.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TGraphicControl.h"
#include "platform/ui/THeadlessWindow.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

// A control that fills itself with one colour and logs what reaches it.
class TBox : public TGraphicControl
{
public:
    // The log is borrowed, so it has to outlive the box.
    TBox(std::string name, TColour colour, TRect bounds, std::vector<std::string>* log)
        : FColour(colour), FLog(log)
    {
        SetName(name);
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        // A test may replace this handler, as the one with the doomed box does; "click" is then no
        // longer logged.
        OnClick = [this](TControl* sender)
        {
            EXPECT_EQ(sender, this);
            Note("click");
        };
    }

    void Paint(TCanvas& canvas) override
    {
        ++Paints;
        canvas.Brush().Colour = FColour;
        canvas.FillRect(ClientRect());
    }
    // None of the three mouse overrides calls the inherited method, so the clicks in the log do
    // not depend on what TGraphicControl does there.
    void MouseDown(TMouseButton b, int x, int y) override { Note("down", b, x, y); }
    void MouseMove(int x, int y) override { Note("move", mbLeft, x, y); }
    void MouseUp(TMouseButton b, int x, int y) override { Note("up", b, x, y); }

    int Paints = 0;
    int EnabledChanges = 0;
    int FontChanges = 0;

protected:
    void EnabledChanged() override
    {
        ++EnabledChanges;
        TGraphicControl::EnabledChanged();
    }
    void FontChanged() override
    {
        ++FontChanges;
        TGraphicControl::FontChanged();
    }

private:
    // Builds lines such as "B down 0 2,2": name, event, button number, then the position in the
    // box's own coordinates. A click carries neither button nor position.
    void Note(const char* what, TMouseButton b = mbLeft, int x = 0, int y = 0)
    {
        std::string line = Name() + ' ' + what;
        if (std::string(what) != "click")
            line += ' ' + std::to_string(static_cast<int>(b)) + ' ' + std::to_string(x) + ',' +
                    std::to_string(y);
        // Moves have no button, so the line is built again without the default one: "A move 5,5".
        if (std::string(what) == "move")
            line = Name() + " move " + std::to_string(x) + ',' + std::to_string(y);
        FLog->push_back(line);
    }

    TColour FColour;
    std::vector<std::string>* FLog;
};

// All differ from one another and from the white form, so a single pixel tells which box was
// painted last.
constexpr TColour Red = RGB(200, 0, 0), Green = RGB(0, 200, 0), Blue = RGB(0, 0, 200),
                  Grey = RGB(90, 90, 90), Black = RGB(5, 5, 5);

// Overlapping boxes, in creation order: A under B under C; D is hidden and E
// disabled, both on top.
struct TOverlapping : testing::Test
{
    // D and E change state before the first Update(), so D has not been painted at all when a test
    // starts. That Update() also uses up the pending invalidation, which the paint counts rely on.
    TOverlapping()
    {
        form.SetColour(clWhite);
        a = &form.AddControl<TBox>("A", Red, TRect{0, 0, 20, 20}, &log);
        b = &form.AddControl<TBox>("B", Green, TRect{10, 10, 30, 30}, &log);
        c = &form.AddControl<TBox>("C", Blue, TRect{15, 5, 25, 15}, &log);
        d = &form.AddControl<TBox>("D", Grey, TRect{0, 0, 40, 30}, &log);
        e = &form.AddControl<TBox>("E", Black, TRect{0, 25, 10, 30}, &log);
        d->SetVisible(false);
        e->SetEnabled(false);
        form.Update();
    }

    // Swaps the log with an empty vector, so a second call returns just what was logged since the
    // first.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Declared before the form, so it is destroyed after it and the boxes' pointers to it stay
    // valid throughout the form's life.
    std::vector<std::string> log;
    TForm form{40, 30};
    // Not owned: AddControl leaves ownership with the form, which destroys these boxes.
    TBox *a, *b, *c, *d, *e;
};

TEST_F(TOverlapping, PaintsInCreationOrderAndHitsTheTopmostVisibleEnabledControl)
{
    // Painting and hit testing are checked at the same points because they differ for E: at (5,27)
    // its black shows, yet being disabled it is not hit. Right and bottom edges are exclusive, so
    // (30,10) is just outside B. At (35,5) only the hidden D would lie there, and the white form
    // shows.
    const struct
    {
        int X, Y;
        TColour Colour;
        TControl* Hit;
    } points[] = {
        {2, 2, Red, a},
        {12, 12, Green, b},
        {17, 7, Blue, c},
        {22, 12, Blue, c},
        {12, 7, Red, a},
        {35, 5, clWhite, nullptr},
        {5, 27, Black, nullptr},
        {12, 27, Green, b},
        {19, 19, Green, b},
        {20, 20, Green, b},
        {30, 10, clWhite, nullptr},
    };
    for (const auto& p : points)
    {
        EXPECT_EQ(form.Surface().Pixel(p.X, p.Y), p.Colour) << p.X << ", " << p.Y;
        EXPECT_EQ(form.ControlAtPos(p.X, p.Y), p.Hit) << p.X << ", " << p.Y;
    }
    // Both B and C cover (22,12) and C was created later, so C gets the press. Its corner is at
    // (15,5), which makes the position 7,7.
    form.NativeMouseDown(mbRight, 22, 12);
    form.NativeMouseUp(mbRight, 22, 12);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C down 1 7,7", "C up 1 7,7"}));
}

TEST_F(TOverlapping, TheControlThatGotTheButtonDownKeepsTheMouseUntilTheLastButtonUp)
{
    // A holds the mouse from the first button down until no button is held. The right press at
    // (25,25) therefore goes to A although B lies there, and releasing the left button does not
    // end the capture while the right one is down. Even (-3,40), outside the form, is reported to
    // A. After the last release the move goes to B again, as 25 - 10 = 15 in both directions.
    form.NativeMouseMove(5, 5);
    form.NativeMouseDown(mbLeft, 5, 5);
    form.NativeMouseMove(25, 25); // over B
    form.NativeMouseDown(mbRight, 25, 25);
    form.NativeMouseUp(mbLeft, 25, 25); // not over A: no click
    EXPECT_EQ(form.MouseCaptureControl(), a);
    form.NativeMouseMove(-3, 40);
    form.NativeMouseUp(mbRight, -3, 40);
    EXPECT_EQ(form.MouseCaptureControl(), nullptr);
    form.NativeMouseMove(25, 25);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A move 5,5", "A down 0 5,5", "A move 25,25",
                                                "A down 1 25,25", "A up 0 25,25", "A move -3,40",
                                                "A up 1 -3,40", "B move 15,15"}));
}

TEST_F(TOverlapping, ALeftPressAndReleaseOverTheSameControlIsAClick)
{
    // The pointer may wander between press and release as long as it ends over the same box:
    // (29,29) is still inside B, at 19,19. The click is logged before the button up, and the right
    // button gives no click.
    form.NativeMouseDown(mbLeft, 12, 12);
    form.NativeMouseMove(29, 29);
    form.NativeMouseUp(mbLeft, 29, 29);
    form.NativeMouseDown(mbRight, 12, 12);
    form.NativeMouseUp(mbRight, 12, 12);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B down 0 2,2", "B move 19,19", "B click",
                                                "B up 0 19,19", "B down 1 2,2", "B up 1 2,2"}));
    // A press that began before the form had the mouse is no click.
    form.NativeMouseUp(mbLeft, 12, 12);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B up 0 2,2"}));
}

TEST_F(TOverlapping, ADisabledFormAndHiddenOrDisabledControlsGetNoMouse)
{
    form.SetEnabled(false);
    form.NativeMouseDown(mbLeft, 5, 5);
    form.NativeMouseUp(mbLeft, 5, 5);
    EXPECT_TRUE(Take().empty());
    form.SetEnabled(true);
    // Apart from the hidden D, A is the only box at (5,5), so no other control can take the press
    // in its place.
    a->SetEnabled(false);
    a->SetVisible(false);
    form.NativeMouseDown(mbLeft, 5, 5);
    form.NativeMouseUp(mbLeft, 5, 5);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TOverlapping, AControlDestroyedByItsClickHandlerGetsNoMouseUp)
{
    // The test owns this box and the form merely lists it, so it can be destroyed at any moment,
    // here in the middle of the form's handling of the button up.
    auto doomed = std::make_unique<TBox>("F", Grey, TRect{30, 0, 40, 10}, &log);
    doomed->SetParent(&form);
    // The handler does nothing after the reset, because the box is gone by then and its OnClick
    // with it. The form must notice this and not send the "up" that normally follows a click.
    doomed->OnClick = [&](TControl*) { doomed.reset(); };
    form.NativeMouseDown(mbLeft, 35, 5);
    form.NativeMouseUp(mbLeft, 35, 5);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"F down 0 5,5"}));
    // The box has to leave the form's list and have its area repainted when it dies: (35,5) is
    // white again and A to E remain.
    form.Update();
    EXPECT_EQ(form.Surface().Pixel(35, 5), clWhite);
    EXPECT_EQ(form.Controls().size(), 5u);
}

TEST_F(TOverlapping, UpdatePaintsOnlyWhatWasInvalidated)
{
    // Counts are compared with a baseline because the fixture has already painted once. The first
    // Update() below has nothing to paint, and the strip at (35,0)-(40,5) touches no box but the
    // hidden D, so the single Invalidate() of A accounts for the one extra paint of A, B and C.
    const int before[] = {a->Paints, b->Paints, c->Paints};
    form.Update();
    a->Invalidate(); // (0,0)-(20,20) meets B and C too
    form.Update();
    form.Invalidate({35, 0, 40, 5});
    form.Update();
    EXPECT_EQ(a->Paints, before[0] + 1);
    EXPECT_EQ(b->Paints, before[1] + 1);
    EXPECT_EQ(c->Paints, before[2] + 1);
    EXPECT_EQ(d->Paints, 0);
}

TEST_F(TOverlapping, EnabledChangedComesOnlyWhenTheStateChanges)
{
    // A starts enabled, so this sets the state it already has and must not notify.
    a->SetEnabled(true);
    EXPECT_EQ(a->EnabledChanges, 0);
    a->SetEnabled(false);
    a->SetEnabled(false);
    EXPECT_EQ(a->EnabledChanges, 1);
    a->SetEnabled(true);
    EXPECT_EQ(a->EnabledChanges, 2);
}

TEST_F(TOverlapping, ControlsWithParentFontFollowTheFormFont)
{
    EXPECT_TRUE(a->ParentFont());
    EXPECT_EQ(a->Font().Name(), "MS Sans Serif");
    // Setting up the box may already have changed its font, so later counts are relative to this
    // one.
    const int before = a->FontChanges;
    form.Font().SetName("Arial");
    EXPECT_EQ(a->FontChanges, before + 1);
    EXPECT_EQ(a->Font().Name(), "Arial");
    EXPECT_TRUE(a->ParentFont());

    a->Font().SetBold(true); // its own font from now on
    EXPECT_EQ(a->FontChanges, before + 2);
    EXPECT_FALSE(a->ParentFont());
    // A made its font its own by changing it, so it keeps the height -11 while B, still following
    // the form, goes to -8.
    form.Font().SetHeight(-8);
    EXPECT_EQ(a->Font().Height(), -11);
    EXPECT_EQ(b->Font().Height(), -8);
    a->Font().SetBold(true); // unchanged: no notification
    EXPECT_EQ(a->FontChanges, before + 2);

    // Following the form again discards A's own settings: the height becomes the form's -8 and the
    // bold style is lost.
    a->SetParentFont(true);
    EXPECT_EQ(a->Font().Height(), -8);
    EXPECT_FALSE(a->Font().Bold());
}

TEST_F(TOverlapping, DrawingOnAControlCanvasOutsidePaintReachesTheScreen)
{
    // Asking for the handle creates the native window; NativeWindow() is read after that.
    form.Handle();
    auto* window = dynamic_cast<THeadlessWindow*>(form.NativeWindow());
    ASSERT_NE(window, nullptr);
    form.NativePaint(form.ClientRect());
    // This canvas has its origin at C's corner and is clipped to C. Pixel (0,0) lands on (15,5) of
    // the form; pixel (10,0) would be (25,5), one column past C's exclusive right edge, so the
    // form's white stays there.
    TCanvas& canvas = c->Canvas();
    canvas.SetPixel(0, 0, clBlack);
    canvas.SetPixel(10, 0, clBlack); // beyond C: clipped
    EXPECT_EQ(form.Surface().Pixel(15, 5), clBlack);
    EXPECT_EQ(form.Surface().Pixel(25, 5), clWhite);
    form.Update();
    EXPECT_EQ(window->Presented(), form.ClientRect());
}

TEST(Form, NativeWindowFollowsTheParentWindowPositionAndVisibility)
{
    // The window is created late, when the form is first shown: neither construction nor hiding
    // allocates a handle. Parent and position set before that are kept by the form and handed to
    // the new window.
    TForm form(30, 20);
    EXPECT_FALSE(form.HandleAllocated());
    form.SetVisible(false);
    EXPECT_FALSE(form.HandleAllocated());
    const WindowHandle parent = reinterpret_cast<WindowHandle>(0x4321);
    form.SetParentWindow(parent);
    form.MoveTo(3, 4);
    form.SetVisible(true);
    ASSERT_TRUE(form.HandleAllocated());
    auto* window = dynamic_cast<THeadlessWindow*>(form.NativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Parent(), parent);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Left(), 3);
    EXPECT_EQ(window->Top(), 4);
    const WindowHandle first = form.Handle();

    const WindowHandle other = reinterpret_cast<WindowHandle>(0x8765);
    // A new parent means a new native window, so the old pointer is fetched again before use. The
    // new window takes over position and visibility.
    form.SetParentWindow(other);
    window = dynamic_cast<THeadlessWindow*>(form.NativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(form.Handle(), first);
    EXPECT_EQ(window->Parent(), other);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Left(), 3);
    form.SetEnabled(false);
    EXPECT_FALSE(window->Enabled());
}

TEST(Form, TimerAndFocusComeFromTheNativeWindow)
{
    TForm form(10, 10);
    int ticks = 0;
    // The interval is set before there is a window, so it has to be passed on when Handle()
    // creates one. NativeTimer() then stands for a tick, with no real time passing.
    form.OnTimer = [&] { ++ticks; };
    form.SetTimerInterval(50);
    form.Handle();
    EXPECT_EQ(dynamic_cast<THeadlessWindow&>(*form.NativeWindow()).Timer(), 50);
    form.NativeTimer();
    EXPECT_EQ(ticks, 1);
    form.NativeFocus(true);
    EXPECT_TRUE(form.Focused());
}

TEST(Form, DestroysItsControlsInReverseOrderAndLetsGoOfOthers)
{
    std::vector<std::string> order;
    // Logs its own destruction: whether Destroying() was set and how many controls its parent
    // still lists at that moment.
    struct TNoted : TGraphicControl
    {
        TNoted(std::string name, std::vector<std::string>& order) : FOrder(order) { SetName(name); }
        ~TNoted() override
        {
            FOrder.push_back(Name() + (Destroying() ? " destroying" : " alive"));
            if (Parent() != nullptr)
                FOrder.push_back(Name() + " sees " + std::to_string(Parent()->Controls().size()));
        }
        std::vector<std::string>& FOrder;
    };
    // Lives on the stack and is not owned by the form, which must detach it instead of deleting
    // it. It sits between the two owned controls in the list to show that ownership, not position,
    // decides.
    TNoted outsider("outsider", order);
    // Taken as a baseline, so forms alive elsewhere would not disturb the comparison.
    const int alive = TForm::LiveCount();
    {
        TForm form(10, 10);
        EXPECT_EQ(TForm::LiveCount(), alive + 1);
        form.AddControl<TNoted>("first", order);
        outsider.SetParent(&form);
        form.AddControl<TNoted>("second", order);
        EXPECT_EQ(form.Controls().size(), 3u);
        EXPECT_EQ(form.Controls()[1], &outsider);
    }
    EXPECT_EQ(TForm::LiveCount(), alive);
    // A control is still listed while its destructor runs: "second" counts all three, then "first"
    // counts itself and the outsider. The outsider adds no line here, since it is destroyed after
    // this check.
    EXPECT_EQ(order, (std::vector<std::string>{"second destroying", "second sees 3",
                                               "first destroying", "first sees 2"}));
    EXPECT_EQ(outsider.Parent(), nullptr);
}

TEST(Form, EveryFormDrawsTheSameRandomSequence)
{
    // Draws alternate between the two forms, so a generator shared by both would give them
    // different numbers.
    TForm one(1, 1), two(1, 1);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(one.Random().Next(101), two.Random().Next(101));
}

TEST(Controls, LabelSizesItselfToItsTextAndAlignsIt)
{
    TForm form(120, 20);
    form.SetColour(clWhite);
    auto& left = form.AddControl<TLabel>();
    left.SetBounds(10, 2, 5, 5);
    left.SetCaption("Mixer");
    TCanvas measure;
    const int width = measure.TextWidth("Mixer");
    // AutoSize replaces the 5 by 5 given above with the size of the text.
    EXPECT_EQ(left.BoundsRect(), TRect::FromSize(10, 2, width, measure.TextHeight("Mixer")));

    auto& right = form.AddControl<TLabel>();
    right.SetAlignment(taRightJustify);
    right.SetBounds(0, 0, 100, 13);
    right.SetCaption("Mixer");
    // When a right-justified label resizes itself, its right edge stays at 0 + 100 and the left
    // edge moves.
    EXPECT_EQ(right.Left() + right.Width(), 100);

    // Without AutoSize the text is placed by Alignment in the fixed width.
    for (const TAlignment alignment : {taLeftJustify, taCenter, taRightJustify})
    {
        TForm f(60, 13);
        auto& label = f.AddControl<TLabel>();
        label.SetAutoSize(false);
        label.SetBounds(0, 0, 40, 13);
        label.SetAlignment(alignment);
        // With a transparent label on a white form, the red pixels can come only from the glyph.
        label.SetTransparent(true);
        label.Font().SetColour(clRed);
        label.SetCaption("A");
        f.SetColour(clWhite);
        f.Repaint();
        // Columns are scanned from the left, so the first red pixel found gives the glyph's
        // leftmost lit column. If nothing was drawn, -1 remains and the lower bound fails.
        int first = -1;
        for (int x = 0; x < 60 && first < 0; ++x)
            for (int y = 0; y < 13; ++y)
                if (f.Surface().Pixel(x, y) == clRed)
                {
                    first = x;
                    break;
                }
        const int w = measure.TextWidth("A");
        // For a glyph cell 7 wide, say, the three starts would be 0, (40 - 7) / 2 = 16 and 33.
        const int expected = alignment == taLeftJustify ? 0
                             : alignment == taCenter    ? (40 - w) / 2
                                                        : 40 - w;
        // The glyph's first lit column may lie inside its cell.
        EXPECT_GE(first, expected) << alignment;
        EXPECT_LT(first, expected + w) << alignment;
    }
}

TEST(Controls, OpaqueLabelFillsItsAreaTransparentOneDoesNot)
{
    for (const bool transparent : {false, true})
    {
        TForm form(60, 13);
        form.SetColour(clWhite);
        auto& label = form.AddControl<TLabel>();
        label.SetColour(clGray);
        label.SetTransparent(transparent);
        // Blanks give the label a size without lit pixels, so (1,1) shows the background alone.
        label.SetCaption("  ");
        form.Repaint();
        EXPECT_EQ(form.Surface().Pixel(1, 1), transparent ? clWhite : clGray);
    }
}

TEST(Controls, ImageDrawsItsPictureStretchedAndTransparent)
{
    TBitmap picture(2, 1);
    picture.SetPixel(0, 0, clRed);
    picture.SetPixel(1, 0, clWhite);
    picture.SetTransparentColour(clWhite);

    TForm form(8, 4);
    form.SetColour(clBlack);
    auto& image = form.AddControl<TImage>();
    image.SetAlign(alClient);
    EXPECT_EQ(image.BoundsRect(), form.ClientRect());
    image.SetPicture(picture);
    form.Repaint();
    // Unstretched and opaque, the 2 by 1 picture covers two pixels, its white one included, and
    // the form shows from x = 2 on.
    EXPECT_EQ(form.Surface().Pixel(0, 0), clRed);
    EXPECT_EQ(form.Surface().Pixel(1, 0), clWhite);
    EXPECT_EQ(form.Surface().Pixel(2, 0), clBlack);

    // Stretched to 8 by 4, each picture pixel covers 4 by 4: red for x 0 to 3, and white for 4 to
    // 7, which is now left out so that the black form shows. Update() suffices because the setters
    // invalidate the image.
    image.SetStretch(true);
    image.SetTransparent(true);
    form.Update();
    EXPECT_EQ(form.Surface().Pixel(3, 3), clRed);
    EXPECT_EQ(form.Surface().Pixel(4, 0), clBlack);
    EXPECT_EQ(form.Surface().Pixel(7, 3), clBlack);
}

TEST(Controls, LoweredLeftLineBevelIsShadowThenHighlight)
{
    TForm form(9, 5);
    form.SetColour(clBlack);
    auto& bevel = form.AddControl<TBevel>();
    // Shape and style are left at their defaults, which the test thereby pins down. The bounds
    // reach past the form's right edge, to x = 11, but the line takes just columns 2 and 3.
    bevel.SetBounds(2, 0, 9, 5);
    form.Repaint();
    for (int y = 0; y < 5; ++y)
    {
        EXPECT_EQ(form.Surface().Pixel(2, y), clBtnShadow);
        EXPECT_EQ(form.Surface().Pixel(3, y), clBtnHighlight);
        EXPECT_EQ(form.Surface().Pixel(4, y), clBlack);
    }
    bevel.SetStyle(bsRaised);
    form.Update();
    EXPECT_EQ(form.Surface().Pixel(2, 0), clBtnHighlight);
}

} // namespace
} // namespace quillorn
