#pragma once
// The modal boxes of the X11 back end, drawn with the form library on a
// top-level window of their own: a message with an OK button, or a prompt
// over an edit field with OK and Cancel. Run shows the box in the middle of
// the screen, as a dialog of the window that last got a click, and delivers
// the thread's events (input only to the box) until the box is closed: by its
// buttons, Enter (OK), Escape (Cancel, or OK for a message) or the window
// manager (Cancel). The edit field starts with its whole text selected, and
// what is selected in it is the PRIMARY selection; Ctrl+C puts it on the
// CLIPBOARD, both for as long as the box is open. Thread: [ui].

#include "platform/ui/TForm.h"
#include "platform/x11/TX11Window.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{

class TDialogButton;
class TDialogEdit;
class TLabel;
class TX11Display;

class TX11ModalBox : public TForm, private TX11WindowListener
{
public:
    // A message box.
    explicit TX11ModalBox(std::string_view text);
    // An input box with the text in its field.
    TX11ModalBox(std::string_view caption, std::string_view prompt, std::string_view text);
    ~TX11ModalBox() override;

    // Shows the box on the thread's display and returns when it is closed:
    // true for OK. False at once when no window could be made.
    bool Run(TX11Display& display);
    // The edit field's text (empty for a message).
    const std::string& EditText() const;
    // Whether Run could make the box's window.
    bool Made() const { return FWindow != nullptr; }

    // The layout's sizes.
    static constexpr int Margin = 12;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 23;
    static constexpr int Gap = 8;
    static constexpr int EditWidth = 300;
    static constexpr int EditHeight = 21;
    static constexpr int MaxLineWidth = 420;

private:
    void X11KeyPress(KeySym key, unsigned int state, std::string_view text) override;
    void X11CloseRequest() override;
    void Close(bool result);
    void LayOut(int width, int height);
    TDialogButton& AddButton(std::string_view caption, bool isDefault, bool result);

    TX11Window* FWindow = nullptr;
    TDialogEdit* FEdit = nullptr;
    std::vector<TDialogButton*> FButtons;
    bool FDone = false;
    bool FResult = false;
    bool FShown = false;
};

} // namespace quillorn
