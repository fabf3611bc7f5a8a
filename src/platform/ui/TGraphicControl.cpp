#include "platform/ui/TGraphicControl.h"

#include "platform/ui/TForm.h"

namespace quillorn
{

TCanvas& TGraphicControl::Canvas()
{
    TForm* form = Parent();
    if (form == nullptr)
    {
        FCanvas.SetTarget(nullptr);
        return FCanvas;
    }
    // The surface as it is now; what is drawn is shown at the next update.
    form->SurfaceChanged(BoundsRect());
    FCanvas.SetTarget(&form->FSurface);
    FCanvas.SetOrigin({Left(), Top()});
    FCanvas.SetClipRect(ClientRect());
    return FCanvas;
}

} // namespace quillorn
