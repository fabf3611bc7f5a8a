#pragma once
// A painted panel: a rounded rectangle whose inside is a diagonal gradient
// between two colours with a fine random grain, and whose outline has two
// tones (one on the top and left, the other on the bottom and right) so the
// panel looks raised or sunk. With ShadeInParent the gradient is laid out over
// the whole form, so that neighbouring panels show one continuous gradient.
// Outside the rounded corners the panel is transparent (white). Rendered once
// into a bitmap of its own and afterwards only copied; any property change
// renders it anew at the next paint, a change of size alone does not. The
// grain comes from the form's random generator. Thread: [ui].

#include "platform/ui/TBitmap.h"
#include "platform/ui/TColour.h"
#include "platform/ui/TGraphicControl.h"

namespace quillorn
{

class TRandom;

class TPaintedPanel : public TGraphicControl
{
public:
    TPaintedPanel();

    // Gradient colours at the top-left and the bottom-right.
    TColour Fill1() const { return FFill1; }
    void SetFill1(TColour colour);
    TColour Fill2() const { return FFill2; }
    void SetFill2(TColour colour);
    // Outline on the top and left, and on the bottom and right.
    TColour Border1() const { return FBorder1; }
    void SetBorder1(TColour colour);
    TColour Border2() const { return FBorder2; }
    void SetBorder2(TColour colour);
    // Width and height of the corner ellipse, in pixels.
    int Rounding() const { return FRounding; }
    void SetRounding(int rounding);
    // Grain strength: each channel moves by a random step in
    // -(Texture div 2) .. Texture - 1 - (Texture div 2); 1 or less is none.
    int Texture() const { return FTexture; }
    void SetTexture(int texture);
    bool ShadeInParent() const { return FShadeInParent; }
    void SetShadeInParent(bool shadeInParent);

    void Paint(TCanvas& canvas) override;

private:
    void Changed();
    void Render();
    TColour Texturise(TColour colour, TRandom& random) const;

    TColour FFill1 = 0x00FF00;
    TColour FFill2 = 0x008000;
    TColour FBorder1 = 0x808080;
    TColour FBorder2 = 0xE0E0E0;
    int FRounding = 10;
    int FTexture = 4;
    bool FShadeInParent = false;
    TBitmap FPanel;
    bool FDirty = true;
};

} // namespace quillorn
