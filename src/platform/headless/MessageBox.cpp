/*
 * Writes the message to standard error, a null text as an empty line.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace quillorn
{

void ShowMessageBox(const char* text) noexcept
{
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    std::fflush(stderr);
}

} // namespace quillorn
