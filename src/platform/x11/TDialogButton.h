#pragma once
// The push button of the back end's modal boxes, drawn with the form library:
// a raised face with its caption, pressed in while the left button is held
// over it, with the dark frame of the default button when Default is set.
// OnClick fires as for any control (the left button released over it).
// Thread: [ui].

#include "platform/ui/TGraphicControl.h"

#include <string>
#include <string_view>

namespace quillorn
{

class TDialogButton : public TGraphicControl
{
public:
    TDialogButton() = default;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string_view caption);
    bool Default() const { return FDefault; }
    void SetDefault(bool isDefault);
    bool Pressed() const { return FHeld && FInside; }

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

private:
    std::string FCaption;
    bool FDefault = false;
    bool FHeld = false;
    bool FInside = false;
};

} // namespace quillorn
