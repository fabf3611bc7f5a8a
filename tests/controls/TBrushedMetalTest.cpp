// Brushed metal on a headless form: the four tones in their proportions, the
// stepped darkening, and rendering once.

#include "controls/TBrushedMetal.h"

#include "ControlsTestSupport.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace quillorn
{
namespace
{

class BrushedMetalTest : public testing::Test
{
protected:
    BrushedMetalTest() { metal.SetBounds(0, 0, 200, 100); }

    TColour At(int x, int y)
    {
        form.Update();
        return form.Surface().Pixel(x, y);
    }

    TForm form{200, 100};
    TBrushedMetal& metal = form.AddControl<TBrushedMetal>();
};

TEST_F(BrushedMetalTest, WithoutShadingOnlyTheFourTonesInTheirProportions)
{
    metal.SetShading(0);
    form.Repaint();
    const std::array<TColour, 4> tones{metal.Light(), metal.MedLight(), metal.MedDark(),
                                       metal.Dark()};
    std::map<TColour, int> counts;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ++counts[form.Surface().Pixel(x, y)];
    ASSERT_EQ(counts.size(), 4u);
    // Weights 9 : 43 : 43 : 5 of 101 draws (a draw of 1 keeps the tone).
    const std::array<double, 4> shares{0.09, 0.43, 0.43, 0.05};
    for (std::size_t k = 0; k < tones.size(); ++k)
        EXPECT_NEAR(counts[tones[k]] / 20000.0, shares[k], 0.04) << "tone " << k;
}

TEST_F(BrushedMetalTest, DarkensInStepsTowardsTheLowerRight)
{
    // One tone everywhere, so each pixel shows its step alone:
    // round((x / 200 + y / 100) * 10) * 4 per channel, a channel below the
    // step becoming 0.
    const TColour tone = RGB(0x40, 0x90, 0xF0);
    metal.SetLight(tone);
    metal.SetMedLight(tone);
    metal.SetMedDark(tone);
    metal.SetDark(tone);
    struct Case
    {
        int x, y;
        TColour expected;
    };
    const Case cases[] = {
        {0, 0, tone},
        {18, 0, RGB(0x3C, 0x8C, 0xEC)},   // 0.9: one step
        {100, 0, RGB(0x2C, 0x7C, 0xDC)},  // 5 steps
        {100, 50, RGB(0x18, 0x68, 0xC8)}, // 10 steps
        {180, 70, RGB(0x00, 0x50, 0xB0)}, // 16 steps: 64, the whole of 0x40
        {199, 99, RGB(0x00, 0x40, 0xA0)}, // 19.85: 20 steps, 80 per channel
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(BrushedMetalTest, RendersOnceUntilAPropertyChanges)
{
    int paints = 0;
    metal.OnPaint = [&](TControl* sender)
    {
        EXPECT_EQ(sender, nullptr);
        ++paints;
    };
    form.Repaint();
    const TBitmap first = form.Surface();
    form.Repaint();
    EXPECT_EQ(paints, 2);
    auto same = [&](const TBitmap& a)
    {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (a.Pixel(x, y) != form.Surface().Pixel(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(first));
    // A change draws a new pattern; a size change alone keeps the bitmap.
    metal.SetShading(metal.Shading());
    form.Repaint();
    EXPECT_FALSE(same(first));
}

} // namespace
} // namespace quillorn
