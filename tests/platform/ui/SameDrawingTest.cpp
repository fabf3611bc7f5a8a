// The same drawing must give the same pixels in every build: a scene of every
// canvas operation except text (whose pixels belong to the font tables) and a
// painted form, summed up in one checksum that the Linux build and the 32-bit
// Windows build (under wine) must both meet.
#include "platform/ui/TBevel.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quillorn
{
namespace
{

std::uint64_t Checksum(const TBitmap& bitmap, std::uint64_t hash = 14695981039346656037ULL)
{
    // FNV-1a over the pixels' bytes, low byte first.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
            {
                hash ^= bitmap.ScanLine(y)[x] >> shift & 0xFF;
                hash *= 1099511628211ULL;
            }
    return hash;
}

TBitmap Gradient(int width, int height)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, RGB(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF));
    return bitmap;
}

TBitmap Scene()
{
    TBitmap scene(600, 420);
    TCanvas& canvas = scene.Canvas();
    canvas.Brush().Colour = RGB(236, 223, 236);
    canvas.FillRect({0, 0, 600, 420});
    // The editor's panels, overlapping, each with its own colours.
    const int panels[][2] = {{352, 54},  {429, 54},  {174, 212}, {174, 104},
                             {429, 104}, {532, 104}, {249, 104}};
    int offset = 0;
    for (const auto& size : panels)
    {
        canvas.Pen().Colour = RGB(offset, 0, 255 - offset);
        canvas.Brush().Colour = RGB(0, 179 - offset / 2, offset);
        canvas.RoundRect(offset, offset, offset + size[0], offset + size[1], 10, 10);
        offset += 23;
    }
    TBitmap sprite = Gradient(37, 23);
    sprite.SetTransparent(true); // bottom-left colour
    canvas.Draw(-5, 400, sprite);
    canvas.StretchDraw({300, 10, 397, 51}, sprite);
    canvas.StretchDraw({410, 300, 401, 200}, Gradient(13, 7)); // flipped corners
    TRandom random;
    for (int i = 0; i < 2000; ++i)
        canvas.SetPixel(random.Next(600), random.Next(420), RGB(random.Next(256), 0, 0));
    canvas.Brush().Style = bsClear;
    canvas.RoundRect(500, 200, 590, 410, 31, 17);
    return scene;
}

TEST(SameDrawing, GivesTheSamePixelsInEveryBuild)
{
    TForm form(200, 120);
    form.SetColour(clBtnFace);
    auto& image = form.AddControl<TImage>();
    image.SetBounds(5, 5, 150, 90);
    image.SetStretch(true);
    image.SetPicture(Gradient(40, 30));
    auto& bevel = form.AddControl<TBevel>();
    bevel.SetBounds(100, -1, 9, 130);
    auto& sprite = form.AddControl<TImage>();
    sprite.SetBounds(120, 60, 37, 23);
    sprite.SetTransparent(true);
    sprite.SetPicture(Gradient(37, 23));
    form.Repaint();

    const std::uint64_t sum = Checksum(form.Surface(), Checksum(Scene()));
    EXPECT_EQ(sum, 0xdd1b7a4e0689dad7ULL) << std::hex << "0x" << sum;
}

} // namespace
} // namespace quillorn
