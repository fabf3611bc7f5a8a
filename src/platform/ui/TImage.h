#pragma once
// A control showing a bitmap, its picture: drawn at the control's top-left
// corner at its own size, or scaled to the control with Stretch. Transparent
// sets the picture's transparent flag (now and for every picture assigned
// later), so its transparent colour is left out. Thread: [ui].

#include "platform/ui/TBitmap.h"
#include "platform/ui/TGraphicControl.h"

namespace quillorn
{

class TImage : public TGraphicControl
{
public:
    TImage();

    // Change the picture in place, then Invalidate; or assign one.
    TBitmap& Picture() { return FPicture; }
    const TBitmap& Picture() const { return FPicture; }
    void SetPicture(const TBitmap& picture);

    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

    void Paint(TCanvas& canvas) override;

private:
    TBitmap FPicture;
    bool FStretch = false;
    bool FTransparent = false;
};

} // namespace quillorn
