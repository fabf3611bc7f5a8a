#pragma once
// A background of brushed metal: horizontal streaks of four grey tones that
// change at random along each row, darkened towards the lower right in
// visible steps. Rendered once into a bitmap of its own and afterwards only
// copied; any property change renders it anew at the next paint (a new random
// pattern), a change of size alone does not. The random numbers come from the
// form's generator. Colours are TColour values; Shading is in channel units.
// Thread: [ui].

#include "platform/ui/TBitmap.h"
#include "platform/ui/TColour.h"
#include "platform/ui/TGraphicControl.h"

namespace quillorn
{

class TBrushedMetal : public TGraphicControl
{
public:
    TBrushedMetal();

    // The streak tones, lightest first.
    TColour Light() const { return FLight; }
    void SetLight(TColour colour);
    TColour MedLight() const { return FMedLight; }
    void SetMedLight(TColour colour);
    TColour MedDark() const { return FMedDark; }
    void SetMedDark(TColour colour);
    TColour Dark() const { return FDark; }
    void SetDark(TColour colour);
    // Darkening per gradient step, and the number of steps across the
    // diagonal half: the bottom-right corner is darker by about
    // 2 x Quantise x Shading per channel.
    int Shading() const { return FShading; }
    void SetShading(int shading);
    int Quantise() const { return FQuantise; }
    void SetQuantise(int quantise);

    // After every paint, with no sender.
    TNotifyEvent OnPaint;

    void Paint(TCanvas& canvas) override;

private:
    void Changed();
    void Render();

    TColour FLight = 0xF7F1F7;
    TColour FMedLight = 0xEFEFEF;
    TColour FMedDark = 0xE7E7E7;
    TColour FDark = 0xDFDFDF;
    int FShading = 4;
    int FQuantise = 10;
    TBitmap FTexture;
    bool FDirty = true;
};

} // namespace quillorn
