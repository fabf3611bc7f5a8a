#pragma once
// The copy-and-store box drawn inside the editor window, for hosts in which
// a modal box of its own would run a second event loop inside the host's
// call (an LV2 UI's idle): a box with a title bar, the prompt, the settings
// text wrapped over a field (all of it selected, as the modal box starts) and
// an OK button, in the middle of the form. While it is open the control
// covers the whole form, so that the editor's other controls get no clicks;
// OK closes it. Nothing typed is taken: the text is only shown, and the
// editor offers it to other programs (the clipboard) when it opens the box.
// Thread: [ui].

#include "platform/ui/TGraphicControl.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{

class tSettingsBox : public TGraphicControl
{
public:
    static constexpr int BoxWidth = 640;

    tSettingsBox();

    // Opens the box over the whole of its form (hidden until then).
    void Open(std::string_view caption, std::string_view prompt, std::string_view text);
    void Close();
    bool IsOpen() const { return Visible(); }

    const std::string& Text() const { return FText; }
    // The text as the field shows it, line by line.
    const std::vector<std::string>& Lines() const { return FLines; }
    // In the form's client coordinates.
    TRect BoxRect() const;
    TRect FieldRect() const;
    TRect OkRect() const;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

private:
    void Wrap();
    int LineHeight() const;
    int BoxHeight() const;

    std::string FCaption;
    std::string FPrompt;
    std::string FText;
    std::vector<std::string> FLines;
    bool FHeld = false;   // the left button went down on OK
    bool FInside = false; // and the pointer is over OK
};

} // namespace quillorn
