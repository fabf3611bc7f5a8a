#pragma once
// The one-line edit field of the back end's input box, drawn with the form
// library: a sunken white field with the text, the selection in the
// highlight colour and a caret. The mouse places the caret and drags a
// selection; KeyDown takes X11 keys: typing replaces the selection, Backspace
// and Delete, Left, Right, Home and End (with Shift they extend the
// selection), Ctrl+A selects all, Ctrl+C and Ctrl+Insert copy, Ctrl+X cuts.
// The texts are bytes (Latin-1, as the font tables index them).
//
// OnSelect hears every new non-empty selection (X11's PRIMARY selection),
// OnCopy each copy or cut (the CLIPBOARD). Thread: [ui].

#include "platform/ui/TColour.h"
#include "platform/ui/TGraphicControl.h"

#include <X11/X.h>

#include <functional>
#include <string>
#include <string_view>

namespace quillorn
{

class TDialogEdit : public TGraphicControl
{
public:
    static constexpr TColour HighlightColour = RGB(0, 120, 215);

    TDialogEdit() = default;

    const std::string& Text() const { return FText; }
    // Puts the caret at the end, with nothing selected.
    void SetText(std::string_view text);
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;

    // True when the key was the field's.
    bool KeyDown(KeySym key, unsigned int state, std::string_view text);

    std::function<void(std::string_view selected)> OnSelect;
    std::function<void(std::string_view copied)> OnCopy;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

private:
    static constexpr int Border = 2;
    static constexpr int Indent = 2; // between the border and the text

    // The caret position (0..size) nearest to x in control coordinates.
    int PositionAt(int x) const;
    int TextX(int position) const; // where the text before position ends
    void MoveCaret(int position, bool extend);
    void ReplaceSelection(std::string_view text);
    void ScrollToCaret();
    void Selected();

    std::string FText;
    int FAnchor = 0;
    int FCaret = 0;
    int FScroll = 0;
    bool FDragging = false;
};

} // namespace quillorn
