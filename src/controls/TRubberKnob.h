#pragma once
// The rotary control of the editor: a windowless control that paints a face
// built once from its settings (labels round the rim, tick marks and the knob
// body picture) and shows its value with a small separate picture, the dot,
// which it moves along a circle. The dot is an image control of its own, made a
// sibling of the knob on the same form, so a change of value moves the dot
// without redrawing the face. While the dot moves, up to four glint overlays
// over the body take turns.
//
// Value is a plain float, 0 at the start of the scale (lower left) and 1 at its
// end (lower right); the scale runs clockwise over the top and leaves a wedge
// free at the bottom. Dragging points the dot at the mouse: the value follows
// the pointer's angle round the centre, not the distance moved. Angles are in
// turns, counter-clockwise from the positive x axis; radii and sizes in pixels;
// colours are TColour values. Thread: [ui].

#include "platform/ui/TColour.h"
#include "platform/ui/TGraphicControl.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPoint.h"
#include "platform/ui/TStringList.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace quillorn
{

class TBitmap;

class TRubberKnob : public TGraphicControl
{
public:
    TRubberKnob();
    ~TRubberKnob() override;

    // Pictures: the body when enabled and when disabled (both are needed for a
    // body), the dot, and the glint overlays used in the order 1 to 4 with
    // unassigned ones skipped. Each is an image control whose picture is used;
    // nullptr for none. The knob does not own them.
    TImage* MainImage() const { return FMainImage; }
    void SetMainImage(TImage* image);
    TImage* DisabledImage() const { return FDisabledImage; }
    void SetDisabledImage(TImage* image);
    TImage* DotImage() const { return FDotImage; }
    // Takes the picture's size and bitmap for the dot (or hides the dot when
    // nullptr), then sets Value to 0.
    void SetDotImage(TImage* image);
    TImage* Shimmer1() const { return FShimmer[0]; }
    void SetShimmer1(TImage* image) { SetShimmer(0, image); }
    TImage* Shimmer2() const { return FShimmer[1]; }
    void SetShimmer2(TImage* image) { SetShimmer(1, image); }
    TImage* Shimmer3() const { return FShimmer[2]; }
    void SetShimmer3(TImage* image) { SetShimmer(2, image); }
    TImage* Shimmer4() const { return FShimmer[3]; }
    void SetShimmer4(TImage* image) { SetShimmer(3, image); }

    // Size of the body area; 0 or less draws no body.
    int Diameter() const { return FDiameter; }
    void SetDiameter(int diameter);
    // Number of tick positions (value steps).
    int Ticks() const { return FTicks; }
    void SetTicks(int ticks);
    // The texts round the rim; changing the list in place rebuilds the face.
    // Assigning copies the texts; nullptr leaves no labels.
    TStringList& Labels() { return *FLabels; }
    const TStringList& Labels() const { return *FLabels; }
    void SetLabels(const TStringList* labels);
    // Per tick, a space at its index hides the tick mark (a single pixel is
    // left); ticks beyond the text are shown.
    const std::string& ShowTicks() const { return FShowTicks; }
    void SetShowTicks(std::string_view showTicks);
    // Fraction of a full turn left free at the bottom.
    float Wedge() const { return FWedge; }
    void SetWedge(float wedge);
    // Rotation of the whole scale, in turns.
    float AngleOffset() const { return FAngleOffset; }
    void SetAngleOffset(float angleOffset);
    // Snap dragged values to tick positions.
    bool Quantise() const { return FQuantise; }
    void SetQuantise(bool quantise) { FQuantise = quantise; }
    // Horizontal nudge of the two end labels when they are words, in label
    // widths: the first moves right, the last left.
    float BotLabNudge() const { return FBotLabNudge; }
    void SetBotLabNudge(float nudge) { FBotLabNudge = nudge; }
    int TextRadius() const { return FTextRadius; }
    void SetTextRadius(int radius);
    int TickRadius() const { return FTickRadius; }
    void SetTickRadius(int radius);
    int DotRadius() const { return FDotRadius; }
    void SetDotRadius(int radius);
    // Kept for the editor; the knob itself does not use them.
    float Min() const { return FMin; }
    void SetMin(float min) { FMin = min; }
    float Max() const { return FMax; }
    void SetMax(float max) { FMax = max; }

    float Value() const { return FValue; }
    // Moves the dot; fires nothing.
    void SetValue(float value);

    // Text and tick colour; the highlight copy (up and left) and the shadow
    // copy (down and right) of text and ticks; the face's background, drawn
    // transparent.
    TColour Colour() const { return FColour; }
    void SetColour(TColour colour);
    TColour Hilight() const { return FHilight; }
    void SetHilight(TColour colour);
    TColour Shadow() const { return FShadow; }
    void SetShadow(TColour colour);
    bool DoHilight() const { return FDoHilight; }
    void SetDoHilight(bool doHilight);
    bool DoShadow() const { return FDoShadow; }
    void SetDoShadow(bool doShadow);
    TColour TransColour() const { return FTransColour; }
    void SetTransColour(TColour colour);

    // At every mouse-button release over the knob, changed or not.
    TNotifyEvent OnChange;
    // During a drag, whenever the value changed.
    TNotifyEvent OnChanging;

    // The dot goes onto the same form.
    void SetParent(TForm* parent) override;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

protected:
    void EnabledChanged() override;
    void FontChanged() override;

private:
    void SetShimmer(int index, TImage* image);
    void InvalidateFace();
    void BuildFace();
    void DrawLabels(TCanvas& canvas);
    void DrawBody();
    void DrawTicks();
    void PickShimmer();
    // The point of scale position p of n on a circle of radius r round the
    // centre, x stretched by s.
    TPoint ScalePoint(double p, int n, int r, double s) const;
    double ScaleAngle(double p, int n) const;
    void PlaceDot(float value);
    float ValueAt(int x, int y) const;
    void ListChanged();

    TImage* FMainImage = nullptr;
    TImage* FDisabledImage = nullptr;
    TImage* FDotImage = nullptr;
    std::array<TImage*, 4> FShimmer{};
    int FDiameter = 39;
    int FTicks = 11;
    std::unique_ptr<TStringList> FLabels;
    std::string FShowTicks;
    float FWedge = 1.0f / 7.0f;
    float FAngleOffset = 0.0f;
    bool FQuantise = false;
    float FBotLabNudge = 0.0f;
    int FTextRadius = 39;
    int FTickRadius = 30;
    int FDotRadius = 22;
    float FMin = 0.0f;
    float FMax = 1.0f;
    float FValue = 0.0f;
    TColour FColour = 0x303030;
    TColour FHilight = 0x000000;
    TColour FShadow = 0xF8F0F8;
    bool FDoHilight = false;
    bool FDoShadow = true;
    TColour FTransColour = 0xFFFFFF;

    // The overlays in use, the one shown and where it is drawn; the dot's
    // position when the overlay last changed.
    std::array<TImage*, 4> FShimmerList{};
    int FShimmerCount = 0;
    int FShimmerIndex = 0;
    TPoint FShimmerPos;
    TPoint FLastShimmerDot;
    std::unique_ptr<TImage> FDot;
    bool FFaceValid = false;
    bool FDragging = false;
    int FCx = 0;
    int FCy = 0;
    std::unique_ptr<TBitmap> FFace;
    bool FAlive = false;
};

} // namespace quillorn
