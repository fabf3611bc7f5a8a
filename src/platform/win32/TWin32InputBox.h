#pragma once
// The text-input box of the Win32 back end: a small modal window of its own
// made with CreateWindowEx, with the caption, the prompt, an EDIT control
// holding the text (all of it selected, so it can be copied at once) and OK
// and Cancel buttons. Run disables the active window, runs a local message
// loop until the box is closed (OK or Enter: true; Cancel, Escape or the close
// box: false) and enables it again. Thread: [ui].

#include <string>
#include <string_view>

namespace quillorn
{

class TWin32InputBox
{
public:
    TWin32InputBox(std::string_view caption, std::string_view prompt, std::string_view text);
    ~TWin32InputBox();
    TWin32InputBox(const TWin32InputBox&) = delete;
    TWin32InputBox& operator=(const TWin32InputBox&) = delete;

    // False at once when the box could not be made (Made() then tells).
    bool Run();
    bool Made() const { return FMade; }
    // The edit field's text when the box was closed with OK.
    const std::string& Text() const { return FText; }

    // For the box's window procedure.
    void Close(bool confirmed);

    // The layout, in pixels.
    static constexpr int Margin = 12;
    static constexpr int EditWidth = 300;
    static constexpr int EditHeight = 21;
    static constexpr int PromptHeight = 16;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 23;
    static constexpr int Gap = 8;
    // The control identifiers of the edit field and the two buttons.
    static constexpr int EditId = 100;
    static constexpr int OkId = 1;     // IDOK
    static constexpr int CancelId = 2; // IDCANCEL

private:
    std::string FCaption;
    std::string FPrompt;
    std::string FText;
    void* FWindow = nullptr;
    void* FEdit = nullptr;
    bool FMade = false;
    bool FDone = false;
    bool FConfirmed = false;
};

} // namespace quillorn
