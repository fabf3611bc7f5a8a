/*
 * Keeps a window's state in memory and draws nothing, so forms can run without a display. Handles
 * come from a process-wide counter, and the modal boxes write one line to standard error and
 * return at once.
 */
#include "platform/ui/THeadlessWindow.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace quillorn
{

namespace
{
// Steps of 0x10 from 0x1000 make the first handle 0x1000 and the second 0x1010, leaving null free
// to mean no window.
std::atomic<std::uintptr_t> NextHandle{0x1000};
std::atomic<int> PixelsPerInch{96};

void WriteLine(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
} // namespace

THeadlessWindow::THeadlessWindow(const TNativeWindowOptions& options)
    // Distinct, never-null, never-dereferenced tokens.
    : FHandle(
          reinterpret_cast<WindowHandle>(NextHandle.fetch_add(0x10, std::memory_order_relaxed))),
      FParent(options.Parent), FLeft(options.Left), FTop(options.Top)
{
}

void THeadlessWindow::MoveTo(int left, int top)
{
    FLeft = left;
    FTop = top;
}

void THeadlessWindow::ShowMessage(std::string_view text)
{
    WriteLine(text);
}

bool THeadlessWindow::InputQuery(std::string_view caption, std::string_view prompt,
                                 std::string& text)
{
    // text is only read here, so the caller keeps its default.
    std::string line(caption);
    line.append(": ").append(prompt).append(": ").append(text);
    WriteLine(line);
    return true;
}

int THeadlessWindow::ScreenPixelsPerInch()
{
    return PixelsPerInch.load(std::memory_order_relaxed);
}

void THeadlessWindow::SetScreenPixelsPerInch(int pixelsPerInch)
{
    PixelsPerInch.store(pixelsPerInch, std::memory_order_relaxed);
}

} // namespace quillorn
