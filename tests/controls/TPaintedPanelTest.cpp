// The painted panel on a headless form: the gradient, the grain and its
// limits, the two-tone outline, the gradient laid over the parent, and
// rendering once at the size of the time.

#include "controls/TPaintedPanel.h"

#include "ControlsTestSupport.h"
#include "controls/BlendColour.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace quillorn
{
namespace
{

constexpr TColour Background = 0x804000;

class PaintedPanelTest : public testing::Test
{
protected:
    PaintedPanelTest()
    {
        form.SetColour(Background);
        panel.SetBounds(0, 0, 256, 128);
        panel.SetFill1(RGB(0, 200, 0));
        panel.SetFill2(RGB(0, 100, 0));
    }

    const TBitmap& Painted()
    {
        form.Repaint();
        return form.Surface();
    }

    // The distinct values of each channel, minus the ungrained gradient, over
    // the inside of the panel (away from the outline).
    std::array<std::set<int>, 3> GrainSteps()
    {
        const TBitmap& s = Painted();
        std::array<std::set<int>, 3> steps;
        for (int y = 10; y < 118; ++y)
            for (int x = 10; x < 246; ++x)
            {
                const TColour plain =
                    BlendColour(panel.Fill1(), panel.Fill2(), 0, 2, x / 256.0 + y / 128.0);
                const TColour pixel = s.Pixel(x, y);
                steps[0].insert(RedOf(pixel) - RedOf(plain));
                steps[1].insert(GreenOf(pixel) - GreenOf(plain));
                steps[2].insert(BlueOf(pixel) - BlueOf(plain));
            }
        return steps;
    }

    TForm form{300, 200};
    TPaintedPanel& panel = form.AddControl<TPaintedPanel>();
};

TEST_F(PaintedPanelTest, GradientRunsFromFill1AtTheTopLeftToFill2AtTheBottomRight)
{
    panel.SetTexture(1);
    const TBitmap& s = Painted();
    struct Case
    {
        int x, y, green;
    };
    // t = (x / 256 + y / 128) / 2; the step is truncated toward zero.
    const Case cases[] = {{32, 16, 188}, {64, 32, 175}, {128, 64, 150}, {192, 96, 125}};
    for (const Case& c : cases)
        EXPECT_EQ(s.Pixel(c.x, c.y), RGB(0, c.green, 0)) << c.x << ", " << c.y;
}

TEST_F(PaintedPanelTest, GrainStrengthIsTheWidthOfTheRandomRange)
{
    struct Case
    {
        int texture;
        std::set<int> steps;
    };
    const Case cases[] = {{1, {0}}, {4, {-2, -1, 0, 1}}, {5, {-2, -1, 0, 1, 2}}};
    panel.SetFill1(RGB(100, 150, 50));
    panel.SetFill2(RGB(60, 110, 90));
    for (const Case& c : cases)
    {
        panel.SetTexture(c.texture);
        for (const std::set<int>& channel : GrainSteps())
            EXPECT_EQ(channel, c.steps) << "texture " << c.texture;
    }
}

TEST_F(PaintedPanelTest, GrainThatWouldLeaveTheChannelIsSkipped)
{
    panel.SetFill1(RGB(0, 255, 128));
    panel.SetFill2(RGB(0, 255, 128));
    panel.SetTexture(4);
    const std::array<std::set<int>, 3> steps = GrainSteps();
    EXPECT_EQ(steps[0], (std::set<int>{0, 1}));         // 0 - 2 and 0 - 1 skipped
    EXPECT_EQ(steps[1], (std::set<int>{-2, -1, 0}));    // 255 + 1 skipped
    EXPECT_EQ(steps[2], (std::set<int>{-2, -1, 0, 1})); // 128: all taken
}

TEST_F(PaintedPanelTest, OutlineIsTwoTonedAndTheCornersTransparent)
{
    // Rounding 10: Border1 where i < 100 - 5 and j < 60 - 5, so the far
    // corner's arcs and the ends of the top and left edges near it take
    // Border2 as well.
    panel.SetBounds(10, 10, 100, 60);
    const TBitmap& s = Painted();
    int border1 = 0;
    int border2Top = 0;  // on the upper part of the right-hand arcs
    int border2Left = 0; // on the left-hand part of the lower arcs
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 100; ++i)
        {
            const TColour pixel = s.Pixel(10 + i, 10 + j);
            if (pixel != panel.Border1() && pixel != panel.Border2())
                continue;
            const bool near = i < 95 && j < 55;
            EXPECT_EQ(pixel, near ? panel.Border1() : panel.Border2()) << i << ", " << j;
            border1 += near ? 1 : 0;
            border2Top += !near && j < 55 ? 1 : 0;
            border2Left += !near && i < 95 ? 1 : 0;
        }
    EXPECT_GT(border1, 0);
    EXPECT_GT(border2Top, 0);
    EXPECT_GT(border2Left, 0);
    EXPECT_EQ(s.Pixel(10 + 50, 10), panel.Border1());
    EXPECT_EQ(s.Pixel(10, 10 + 30), panel.Border1());
    EXPECT_EQ(s.Pixel(10 + 50, 10 + 59), panel.Border2());
    EXPECT_EQ(s.Pixel(10 + 99, 10 + 30), panel.Border2());
    EXPECT_EQ(s.Pixel(10, 10), Background);
    EXPECT_EQ(s.Pixel(10 + 99, 10 + 59), Background);
}

TEST_F(PaintedPanelTest, ShadeInParentLaysTheGradientOverTheForm)
{
    // Form 256 x 128, the panel's top-left corner at the form's centre:
    // its pixel (32, 16) is 5/8 of the way along the form's gradient.
    TForm parentForm{256, 128};
    TPaintedPanel& inner = parentForm.AddControl<TPaintedPanel>();
    inner.SetBounds(128, 64, 100, 50);
    inner.SetFill1(RGB(0, 200, 0));
    inner.SetFill2(RGB(0, 100, 0));
    inner.SetTexture(1);
    inner.SetShadeInParent(true);
    parentForm.Repaint();
    EXPECT_EQ(parentForm.Surface().Pixel(128 + 32, 64 + 16), RGB(0, 150 - 12, 0));
    inner.SetShadeInParent(false);
    parentForm.Repaint();
    EXPECT_EQ(parentForm.Surface().Pixel(128 + 50, 64 + 25), RGB(0, 150, 0));
}

TEST_F(PaintedPanelTest, ResizingAloneRepaintsTheOldBitmap)
{
    panel.SetBounds(0, 0, 100, 60);
    const TColour inside = Painted().Pixel(50, 30);
    EXPECT_NE(inside, Background);
    panel.SetBounds(0, 0, 160, 90);
    EXPECT_EQ(Painted().Pixel(50, 30), inside); // the same grain
    EXPECT_EQ(Painted().Pixel(130, 30), Background);
    panel.SetRounding(panel.Rounding());
    EXPECT_NE(Painted().Pixel(130, 30), Background);
}

} // namespace
} // namespace quillorn
