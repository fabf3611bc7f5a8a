/*
 * Checks what the dialog functions and the screen resolution do without a real window: messages go
 * to standard error, queries are confirmed unchanged, and the resolution is a settable value.
 */
#include "platform/ui/Dialogs.h"
#include "platform/core/MessageBox.h"
#include "platform/ui/TForm.h"
#include "platform/ui/THeadlessWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace quillorn
{
namespace
{

TEST(Dialogs, HeadlessBoxesWriteToStandardErrorAndAnswerTheDefault)
{
    testing::internal::CaptureStderr();
    ShowMessage("You have not called RegisterEffect");
    std::string text = "Preset1|Tracking=0.5";
    const bool confirmed = InputQuery("Current settings", "Copy and store", text);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(text, "Preset1|Tracking=0.5");
    EXPECT_EQ(written, "You have not called RegisterEffect\n"
                       "Current settings: Copy and store: Preset1|Tracking=0.5\n");
}

// Lives outside the test because a lambda without captures, as used for the handler, can't reach
// local variables.
std::string Recorded;

TEST(Dialogs, TheCoreMessageBoxGoesThroughTheFormLibraryOnceAFormExists)
{
    SetMessageBoxHandler([](const char* text) noexcept { Recorded += text; });
    ShowMessageBox("before");
    EXPECT_EQ(Recorded, "before");
    TForm form(1, 1);
    testing::internal::CaptureStderr();
    // A null text is expected to print as an empty line, hence the leading newline in the expected
    // output.
    ShowMessageBox(nullptr);
    ShowMessageBox("Size check failed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nSize check failed\n");
    EXPECT_EQ(Recorded, "before");
}

TEST(Dialogs, PixelsPerInchIsNinetySixHeadlessUnlessSet)
{
    TForm form(1, 1);
    EXPECT_EQ(form.PixelsPerInch(), 96);
    THeadlessWindow::SetScreenPixelsPerInch(120);
    EXPECT_EQ(form.PixelsPerInch(), 120);
    // The value is shared by all forms, so it is put back for later tests.
    THeadlessWindow::SetScreenPixelsPerInch(96);
}

} // namespace
} // namespace quillorn
