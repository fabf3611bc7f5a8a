#pragma once
// The contact sheet: a headless form showing the editor's controls in their
// states on the editor's own ground. Knobs in the three cap shades at the
// values 0, 0.5 and 1, enabled and disabled, with tick labels as the editor's
// faceplate has them; the LED key in every state and each released key
// variant; brushed-metal and painted-panel samples. Thread: [ui].

#include "controls/PlugInControls.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"

#include <string_view>

namespace quillorn
{

class TControlSheet : public TForm
{
public:
    TControlSheet();

private:
    // A hidden image control holding the named picture of the skin.
    TImage& Picture(std::string_view name);
    // A white caption with the editor's dark shadow one pixel down and right.
    void Caption(int left, int top, std::string_view text, bool bold = true);
    TPaintedPanel& Panel(int left, int top, int width, int height);
    void AddKnobs(int left, int top);
    void AddButtons(int left, int top);
    void AddSamples(int left, int top);
};

} // namespace quillorn
