// Paints a small form with a few controls and text and writes it as a PNG
// (form-picture.png in the working folder, or the file named by
// QUILLORN_FORM_PICTURE), so that it can be looked at; reading it back must
// give the form's pixels.
#include "PngFile.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillorn
{
namespace
{

TBitmap Panel(int width, int height)
{
    TBitmap panel(width, height);
    TCanvas& canvas = panel.Canvas();
    canvas.Pen().Colour = clGray;
    canvas.Brush().Colour = RGB(0, 150, 0);
    canvas.RoundRect(0, 0, width, height, 10, 10);
    // Only names the colour to leave out. The image control that shows the panel also has to be
    // made transparent, as the test does with SetTransparent(true).
    panel.SetTransparentColour(clWhite);
    return panel;
}

TBitmap Led(TColour colour)
{
    TBitmap led(12, 12);
    led.Canvas().Pen().Colour = clBlack;
    led.Canvas().Brush().Colour = colour;
    // Rounding as large as the bitmap itself turns the rectangle into a disc.
    led.Canvas().RoundRect(0, 0, 12, 12, 12, 12);
    led.SetTransparentColour(clWhite);
    return led;
}

// The form creates the label through AddControl, and the returned reference lets the caller adjust
// it further, as the test does for the opaque green text.
TLabel& Caption(TForm& form, const char* text, int left, int top, TColour colour, bool bold)
{
    auto& label = form.AddControl<TLabel>();
    label.SetTransparent(true);
    label.SetLeft(left);
    label.SetTop(top);
    label.Font().SetColour(colour);
    label.Font().SetBold(bold);
    label.SetCaption(text);
    return label;
}

TEST(FormPicture, WritesTheFormAsPng)
{
    TForm form(240, 120);
    form.SetColour(RGB(227, 227, 227));
    auto& bevel = form.AddControl<TBevel>();
    // From -1 to 121 the bevel reaches past both ends of the 120 pixel high form, so its top and
    // bottom edges fall outside the picture.
    bevel.SetBounds(6, -1, 9, 122);
    auto& panel = form.AddControl<TImage>();
    panel.SetBounds(16, 6, 218, 108);
    panel.SetTransparent(true);
    panel.SetPicture(Panel(218, 108));
    // The grey copy lies one pixel right of and below the white one and is added first, so it
    // shows as a shadow.
    Caption(form, "Oscillator 1", 27, 12, RGB(80, 80, 80), true);
    Caption(form, "Oscillator 1", 26, 11, clWhite, true);
    auto& lcd = Caption(form, "Soft Moogy lead", 30, 40, RGB(0, 224, 0), true);
    lcd.SetTransparent(false);
    lcd.SetColour(RGB(20, 30, 20));
    for (int i = 0; i < 3; ++i)
    {
        auto& led = form.AddControl<TImage>();
        led.SetBounds(30 + 20 * i, 70, 12, 12);
        led.SetTransparent(true);
        led.SetPicture(Led(i == 1 ? clRed : RGB(90, 0, 0)));
    }
    auto& stretched = form.AddControl<TImage>();
    stretched.SetBounds(120, 60, 100, 40);
    stretched.SetStretch(true);
    // The 12 x 12 bitmap is scaled to 100 x 40 here, unlike the three lamps, which are shown at
    // their own size.
    stretched.SetPicture(Led(RGB(0, 0, 200)));
    Caption(form, "Mixer", 150, 100, clWhite, false);
    // The surface is saved and compared below, so the controls have to be painted into it first.
    form.Repaint();

    const char* named = std::getenv("QUILLORN_FORM_PICTURE");
    const std::string path = named != nullptr ? named : "form-picture.png";
    ASSERT_TRUE(WritePng(form.Surface(), path)) << path;
    // Both sizes are asserted before the pixel loops, so a picture of the wrong size stops the
    // test early.
    const std::optional<TBitmap> back = ReadPng(path);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Width(), 240);
    ASSERT_EQ(back->Height(), 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(back->Pixel(x, y), form.Surface().Pixel(x, y)) << x << ", " << y;
}

} // namespace
} // namespace quillorn
