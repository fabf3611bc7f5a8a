/*
 * Lays out a small form around its text and runs it in an event loop of its own until there is an
 * answer. The size is worked out before the form base exists, so the helpers measure on a canvas
 * of their own. Buttons, keys and the close request all lead to Close, which stores the first
 * answer; Run sees it after a pump and hides the box. FWindow is null until Run has made the
 * window, so the selection handler and the destructor check it.
 */
#include "platform/x11/TX11ModalBox.h"

#include "platform/ui/TLabel.h"
#include "platform/x11/TDialogButton.h"
#include "platform/x11/TDialogEdit.h"
#include "platform/x11/TX11Display.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>

namespace quillorn
{

namespace
{
int MeasureWidth(std::string_view text)
{
    TCanvas measure;
    return measure.TextWidth(text);
}

int LineHeight()
{
    TCanvas measure;
    return measure.TextHeight("Ag");
}

// The message's lines: its own line breaks, and long lines broken at spaces
// (a word longer than a line stands on a line of its own).
std::vector<std::string> WrapMessage(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        std::string line;
        std::size_t i = 0;
        // A do loop, so that an empty paragraph still gives one empty line. In "a  b" the word
        // between the two spaces is empty and both spaces stay; a leading space is dropped, as an
        // empty line takes the next word without a separator.
        do
        {
            std::size_t next = paragraph.find(' ', i);
            if (next == std::string_view::npos)
                next = paragraph.size();
            const std::string_view word = paragraph.substr(i, next - i);
            std::string candidate =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            // The first word of a line is taken unmeasured; otherwise a word that is too long
            // would put an empty line before itself.
            if (!line.empty() && MeasureWidth(candidate) > TX11ModalBox::MaxLineWidth)
            {
                lines.push_back(line);
                line = word;
            }
            else
            {
                line = std::move(candidate);
            }
            i = next + 1;
        } while (i <= paragraph.size());
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int MessageWidth(std::string_view text)
{
    int width = 0;
    for (const std::string& line : WrapMessage(text))
        width = std::max(width, MeasureWidth(line));
    // A widest line of 420 gives 444, while one of 40 gives 64 and is raised to 180. The button
    // needs 75 + 24 = 99.
    return std::max({width + 2 * TX11ModalBox::Margin,
                     TX11ModalBox::ButtonWidth + 2 * TX11ModalBox::Margin, 180});
}

int MessageHeight(std::string_view text)
{
    const int lines = static_cast<int>(WrapMessage(text).size());
    return 3 * TX11ModalBox::Margin + lines * LineHeight() + TX11ModalBox::ButtonHeight;
}

int InputWidth()
{
    return TX11ModalBox::EditWidth + 2 * TX11ModalBox::Margin;
}

int EditTop()
{
    return TX11ModalBox::Margin + LineHeight() + 4;
}

int InputHeight()
{
    return EditTop() + TX11ModalBox::EditHeight + 2 * TX11ModalBox::Margin +
           TX11ModalBox::ButtonHeight;
}

// The program's name, as a message box's title.
std::string ProgramName()
{
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}
} // namespace

TX11ModalBox::TX11ModalBox(std::string_view text) : TForm(MessageWidth(text), MessageHeight(text))
{
    SetCaption(ProgramName());
    const int lineHeight = LineHeight();
    int top = Margin;
    // Wrapped by the same rule MessageHeight counted with, so the last line ends one margin above
    // the button.
    for (const std::string& line : WrapMessage(text))
    {
        auto& label = AddControl<TLabel>();
        label.SetTransparent(true);
        label.SetCaption(line);
        label.SetBounds(Margin, top, label.Width(), label.Height());
        top += lineHeight;
    }
    auto& ok = AddButton("OK", true, true);
    ok.SetBounds((ClientWidth() - ButtonWidth) / 2, ClientHeight() - Margin - ButtonHeight,
                 ButtonWidth, ButtonHeight);
}

TX11ModalBox::TX11ModalBox(std::string_view caption, std::string_view prompt, std::string_view text)
    : TForm(InputWidth(), InputHeight())
{
    SetCaption(caption);
    auto& label = AddControl<TLabel>();
    label.SetTransparent(true);
    label.SetCaption(prompt);
    label.SetBounds(Margin, Margin, label.Width(), label.Height());
    FEdit = &AddControl<TDialogEdit>();
    FEdit->SetBounds(Margin, EditTop(), EditWidth, EditHeight);
    FEdit->SetText(text);
    FEdit->SelectAll();
    // Set after SelectAll and before there is a window: Run publishes this first selection itself.
    FEdit->OnSelect = [this](std::string_view selected)
    {
        if (FWindow != nullptr)
            FWindow->SetSelection(XA_PRIMARY, selected);
    };
    const int buttonsTop = ClientHeight() - Margin - ButtonHeight;
    auto& ok = AddButton("OK", true, true);
    ok.SetBounds(ClientWidth() - Margin - 2 * ButtonWidth - Gap, buttonsTop, ButtonWidth,
                 ButtonHeight);
    auto& cancel = AddButton("Cancel", false, false);
    cancel.SetBounds(ClientWidth() - Margin - ButtonWidth, buttonsTop, ButtonWidth, ButtonHeight);
}

TX11ModalBox::~TX11ModalBox()
{
    if (FWindow != nullptr)
        FWindow->SetListener(nullptr);
}

TDialogButton& TX11ModalBox::AddButton(std::string_view caption, bool isDefault, bool result)
{
    auto& button = AddControl<TDialogButton>();
    button.SetCaption(caption);
    button.SetDefault(isDefault);
    button.OnClick = [this, result](TControl*) { Close(result); };
    FButtons.push_back(&button);
    return button;
}

const std::string& TX11ModalBox::EditText() const
{
    static const std::string Empty;
    return FEdit != nullptr ? FEdit->Text() : Empty;
}

void TX11ModalBox::Close(bool result)
{
    // One Pump can bring several answers, such as Enter and then Escape; the first stands. Nothing
    // is torn down here, because the caller may still be inside one of the window's event
    // handlers.
    if (FDone)
        return;
    FDone = true;
    FResult = result;
}

void TX11ModalBox::X11KeyPress(KeySym key, unsigned int state, std::string_view text)
{
    switch (key)
    {
    case XK_Return:
    case XK_KP_Enter:
        Close(true);
        return;
    case XK_Escape:
        Close(FEdit == nullptr);
        return;
    default:
        break;
    }
    if (FEdit != nullptr)
        FEdit->KeyDown(key, state, text);
}

void TX11ModalBox::X11CloseRequest()
{
    // True for a message, false for an input box. TX11Window also calls this when the window is
    // destroyed from outside, which then ends Run's loop.
    Close(FEdit == nullptr);
}

bool TX11ModalBox::Run(TX11Display& display)
{
    Display* d = display.Connection();
    const Window owner = display.LastInputTopLevel();
    MoveTo(std::max((DisplayWidth(d, display.Screen()) - ClientWidth()) / 2, 0),
           std::max((DisplayHeight(d, display.Screen()) - ClientHeight()) / 2, 0));
    // Must come before Handle: with neither a parent nor this option, CreateNativeWindow makes a
    // headless window.
    SetTopLevel(true);
    Handle();
    FWindow = dynamic_cast<TX11Window*>(NativeWindow());
    // A headless window fails the cast; Made() stays false, and the callers turn to the headless
    // box.
    if (FWindow == nullptr)
        return false;
    FWindow->SetListener(this);
    FWindow->MakeDialog(owner);
    if (FEdit != nullptr)
    {
        FWindow->SetSelection(XA_PRIMARY, FEdit->SelText());
        const Atom clipboard = display.Atoms().Clipboard;
        FEdit->OnCopy = [this, clipboard](std::string_view copied)
        { FWindow->SetSelection(clipboard, copied); };
    }
    // No return may come between here and PopModal, or the display would keep a finished box as
    // its modal window.
    display.PushModal(FWindow->Xid());
    SetVisible(true);
    while (!FDone)
    {
        display.Pump();
        if (FDone)
            break;
        // X refuses the focus to a window that is not viewable, so this waits for the MapNotify
        // that Pump delivers. FShown makes it happen once; otherwise the box would pull the focus
        // back on every turn.
        if (!FShown && FWindow->Mapped())
        {
            FWindow->TakeFocus();
            FShown = true;
        }
        display.Wait(50);
    }
    display.PopModal();
    SetVisible(false);
    return FResult;
}

} // namespace quillorn
