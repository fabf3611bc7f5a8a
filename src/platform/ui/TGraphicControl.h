#pragma once
// A windowless control with a canvas of its own on its form's surface, for
// drawing outside Paint (for example while the mouse moves). The canvas's
// origin is the control's top-left corner and it is clipped to the control;
// what is drawn on it is shown at the form's next update. Its pen, brush and
// font are its own and stay as last set (Paint gets the form's painting canvas,
// set up afresh for each control). Without a form the canvas draws nothing.
// Thread: [ui].

#include "platform/ui/TCanvas.h"
#include "platform/ui/TControl.h"

namespace quillorn
{

class TGraphicControl : public TControl
{
public:
    TGraphicControl() = default;

    // Set up for the control's current place each time it is asked for.
    TCanvas& Canvas();

private:
    TCanvas FCanvas;
};

} // namespace quillorn
