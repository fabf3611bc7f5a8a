// The X11 modal boxes under the X server that with-xvfb.sh starts, driven from
// outside as a user would: keys and clicks with xdotool, the selections read
// with xclip, while the box runs its own event loop.
// GoogleTest before Xlib, whose None and Bool macros it would not survive.
#include <gtest/gtest.h>

#include "ScreenTools.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TNativeWindow.h"
#include "platform/x11/TX11ModalBox.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace quillorn
{
namespace
{

// A file that cannot be opened gives an empty string, so a selection that was never written shows
// up as a failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Finds the box's window, focuses it and runs the xdotool commands after it:
// $w is the window, $WIDTH and $HEIGHT its size.
std::string AsUser(const std::string& caption, const std::string& actions)
{
    // The caption is used as a regular expression, held to the whole title by ^ and $. The search
    // waits for the window to appear, so the command may start before the box exists. The actions
    // are pasted directly after a final "xdotool ", so they must begin with an xdotool subcommand,
    // and whatever follows a semicolon has to name its program again.
    return "w=$(timeout 10 xdotool search --sync --onlyvisible --name '^" + caption +
           "$' | head -n 1) && xdotool windowfocus --sync $w && eval $(xdotool "
           "getwindowgeometry --shell $w) && xdotool " +
           actions;
}

// The middle of the OK button of each box.
const std::string InputOk = "mousemove --sync --window $w $((WIDTH - " +
                            std::to_string(TX11ModalBox::Margin + TX11ModalBox::ButtonWidth +
                                           TX11ModalBox::Gap + TX11ModalBox::ButtonWidth / 2) +
                            ")) $((HEIGHT - " +
                            std::to_string(TX11ModalBox::Margin + TX11ModalBox::ButtonHeight / 2) +
                            ")) click 1";
// The message box has its button centred, so half the width is enough. The shell does this
// arithmetic when the command runs, with the size AsUser has just read, so the target follows a
// box that grows with its text.
const std::string MessageOk =
    "mousemove --sync --window $w $((WIDTH / 2)) $((HEIGHT - " +
    std::to_string(TX11ModalBox::Margin + TX11ModalBox::ButtonHeight / 2) + ")) click 1";

// Text is what the caller's string must hold once the box has closed; for a cancelled case that is
// the starting text, unchanged.
struct TInputCase
{
    // Also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* Name;
    std::string Actions; // for AsUser
    bool Confirmed;
    const char* Text;
};

class X11InputBox : public testing::TestWithParam<TInputCase>
{
};

TEST_P(X11InputBox, AnswersAsTheUserDid)
{
    const TInputCase& c = GetParam();
    // Started before InputQuery, which does not return until the box is closed; the other order
    // would leave nobody to answer it.
    TBackgroundCommand user(AsUser("Current settings", c.Actions));
    std::string text = "Preset1|Tracking=0.5";
    const bool confirmed = InputQuery("Current settings", "Copy and store", text);
    EXPECT_EQ(user.Wait(), 0);
    EXPECT_EQ(confirmed, c.Confirmed);
    EXPECT_EQ(text, c.Text);
}

// The box opens with its whole text selected, so plain typing replaces it. In MovingAndDeleting,
// End and two shift+Left select ".5", 9 turns the text into "Preset1|Tracking=09", and Home,
// Delete and p change the first letter. EditingKeys goes on from there: Right steps over the "r",
// BackSpace removes it, and ctrl+a lets Y replace everything.
const TInputCase InputCases[] = {
    {"EnterKeepsTheText", "key Return", true, "Preset1|Tracking=0.5"},
    {"EscapeCancels", "type --delay 5 'xyz'; xdotool key Escape", false, "Preset1|Tracking=0.5"},
    {"TypingReplacesTheSelection", "type --delay 5 'Lead 2'; xdotool key Return", true, "Lead 2"},
    {"EditingKeys",
     "key End shift+Left shift+Left; xdotool type 9; xdotool key Home Delete; xdotool type p; "
     "xdotool key Right BackSpace ctrl+a; xdotool type Y; xdotool key Return",
     true, "Y"},
    {"MovingAndDeleting",
     "key End shift+Left shift+Left; xdotool type 9; xdotool key Home Delete; xdotool type p; "
     "xdotool key Return",
     true, "preset1|Tracking=09"},
    {"TheOkButton", "type --delay 5 'by mouse'; xdotool " + InputOk, true, "by mouse"},
};

INSTANTIATE_TEST_SUITE_P(Cases, X11InputBox, testing::ValuesIn(InputCases),
                         [](const testing::TestParamInfo<TInputCase>& param)
                         { return param.param.Name; });

TEST(X11InputBoxSelection, TheSelectedTextIsPrimaryAndCtrlCCopiesIt)
{
    const std::string primary = testing::TempDir() + "primary.txt";
    const std::string clipboard = testing::TempDir() + "clipboard.txt";
    // "sleep 0" only fills the xdotool call that AsUser opens. The primary selection is read
    // before any key is sent, so it shows what opening the box alone has selected. Both reads come
    // before Escape, because the box has to be running its loop to hand its selections to xclip.
    TBackgroundCommand user(AsUser("Settings", "sleep 0; timeout 5 xclip -o -selection primary > " +
                                                   primary +
                                                   "; xdotool key End ctrl+a ctrl+c; timeout 5 "
                                                   "xclip -o -selection clipboard > " +
                                                   clipboard + "; xdotool key Escape"));
    std::string text = "Soft Moogy lead";
    EXPECT_FALSE(InputQuery("Settings", "Copy them", text));
    EXPECT_EQ(user.Wait(), 0);
    EXPECT_EQ(ReadFile(primary), "Soft Moogy lead");
    EXPECT_EQ(ReadFile(clipboard), "Soft Moogy lead");
}

TEST(X11MessageBox, ClosesWithEnterOrItsButton)
{
    // ShowMessage is given no caption; the test expects the box to carry the program's short name,
    // and AsUser finds it by that.
    const std::string title = program_invocation_short_name;
    {
        TBackgroundCommand user(AsUser(title, "key Return"));
        ShowMessage("You have not called RegisterEffect");
        EXPECT_EQ(user.Wait(), 0);
    }
    {
        // This box has the same title as the first, so the first must be gone before the search
        // begins. Its longer text also gives the box another size, which MessageOk has to cope
        // with.
        TBackgroundCommand user(AsUser(title, MessageOk));
        ShowMessage("A longer message, which the box breaks into lines of its own where it is "
                    "wider than the box may be.\nAnd a line of its own.");
        EXPECT_EQ(user.Wait(), 0);
    }
}

} // namespace
} // namespace quillorn
