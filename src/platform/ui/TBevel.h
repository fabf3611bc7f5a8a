#pragma once
// A groove or ridge line: with the left-line shape, a vertical line down the
// control's left edge, two pixels wide: lowered, the button shadow colour then
// the highlight colour; raised, the other way round. Thread: [ui].

#include "platform/ui/TGraphicControl.h"

#include <cstdint>

namespace quillorn
{

enum TBevelShape : std::int32_t
{
    bsLeftLine
};

enum TBevelStyle : std::int32_t
{
    bsLowered,
    bsRaised
};

class TBevel : public TGraphicControl
{
public:
    TBevel();

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle style);

    void Paint(TCanvas& canvas) override;

private:
    TBevelShape FShape = bsLeftLine;
    TBevelStyle FStyle = bsLowered;
};

} // namespace quillorn
