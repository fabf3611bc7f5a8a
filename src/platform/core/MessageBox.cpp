/*
 * Sends a message to the installed handler, or to standard error as one line while none is set.
 */
#include "platform/core/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace quillorn
{

namespace
{
std::atomic<TMessageBoxHandler> Handler{nullptr};
}

void ShowMessageBox(const char* text) noexcept
{
    // Replaced before the branch, so a handler never receives null from here.
    if (text == nullptr)
        text = "";
    if (const TMessageBoxHandler handler = Handler.load(std::memory_order_relaxed))
    {
        handler(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

void SetMessageBoxHandler(TMessageBoxHandler handler) noexcept
{
    Handler.store(handler, std::memory_order_relaxed);
}

} // namespace quillorn
