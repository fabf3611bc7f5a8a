/*
 * Passes the form library's dialogs to the window back end, and lets the core's message box reach
 * it through an installed handler.
 */
#include "platform/ui/Dialogs.h"

#include "platform/core/MessageBox.h"
#include "platform/ui/TNativeWindow.h"

#include <cstdio>

namespace quillorn
{

namespace
{

void ShowThroughBackEnd(const char* text) noexcept
{
    // The handler is noexcept, so an exception leaving it would end the program; the text goes to
    // standard error instead.
    try
    {
        NativeShowMessage(text);
    }
    catch (...)
    {
        std::fprintf(stderr, "%s\n", text);
    }
}

} // namespace

void ShowMessage(std::string_view text)
{
    NativeShowMessage(text);
}

bool InputQuery(std::string_view caption, std::string_view prompt, std::string& text)
{
    return NativeInputQuery(caption, prompt, text);
}

void InstallModalBoxes() noexcept
{
    SetMessageBoxHandler(&ShowThroughBackEnd);
}

} // namespace quillorn
