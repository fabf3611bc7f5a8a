/*
 * Paints a bitmap at its own size or stretched to the control, and asks for a repaint when a
 * setter changes how it looks.
 */
#include "platform/ui/TImage.h"

namespace quillorn
{

TImage::TImage()
{
    SetBounds(0, 0, 105, 105);
}

void TImage::SetPicture(const TBitmap& picture)
{
    FPicture = picture;
    // Reapplied because the assigned bitmap may bring a different flag.
    FPicture.SetTransparent(FTransparent);
    Invalidate();
}

void TImage::SetStretch(bool stretch)
{
    if (FStretch == stretch)
        return;
    FStretch = stretch;
    Invalidate();
}

void TImage::SetTransparent(bool transparent)
{
    FTransparent = transparent;
    FPicture.SetTransparent(transparent);
    Invalidate();
}

void TImage::Paint(TCanvas& canvas)
{
    if (FStretch)
        canvas.StretchDraw(ClientRect(), FPicture);
    else
        canvas.Draw(0, 0, FPicture);
}

} // namespace quillorn
