#pragma once
// Pictures and pixel searches for the controls' tests: every control sits on a
// real (headless) form, its pictures come from hidden image controls on the
// same form, and what it shows is read back from the form's surface.

#include "platform/ui/TBitmap.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TRect.h"

namespace quillorn::test
{

// A hidden image control whose picture is width x height of one colour, with
// white as its transparent colour (so the whole picture is drawn).
inline TImage& AddPicture(TForm& form, int width, int height, TColour colour)
{
    TImage& image = form.AddControl<TImage>();
    image.SetVisible(false);
    image.SetBounds(-1000, -1000, width, height);
    TBitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, colour);
    picture.SetTransparentColour(clWhite);
    image.SetPicture(picture);
    return image;
}

// The smallest rectangle holding every pixel of the colour within area
// (empty when there is none).
inline TRect FindColour(const TBitmap& bitmap, const TRect& area, TColour colour)
{
    TRect box;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (bitmap.Pixel(x, y) == colour)
                box = box.Union(TRect::FromSize(x, y, 1, 1));
    return box;
}

inline int CountColour(const TBitmap& bitmap, const TRect& area, TColour colour)
{
    int count = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            count += bitmap.Pixel(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace quillorn::test
