#pragma once
// A control showing one line of text in its font (the font's colour is the
// text colour). Opaque labels fill their area with Colour first; transparent
// ones leave what is behind. The text is placed at the top, at the left, in
// the middle or at the right of the control by Alignment. With AutoSize (the
// default) the control takes the size of its text whenever the caption or the
// font changes; a right-aligned label keeps its right edge, the others their
// left edge. Thread: [ui].

#include "platform/ui/TColour.h"
#include "platform/ui/TGraphicControl.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillorn
{

enum TAlignment : std::int32_t
{
    taLeftJustify,
    taCenter,
    taRightJustify
};

class TLabel : public TGraphicControl
{
public:
    TLabel();

    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string_view caption);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    // The background of an opaque label.
    TColour Colour() const { return FColour; }
    void SetColour(TColour colour);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);

    void Paint(TCanvas& canvas) override;

protected:
    void FontChanged() override;

private:
    void AdjustBounds();

    std::string FCaption;
    bool FTransparent = false;
    TAlignment FAlignment = taLeftJustify;
    TColour FColour = clBtnFace;
    bool FAutoSize = true;
};

} // namespace quillorn
