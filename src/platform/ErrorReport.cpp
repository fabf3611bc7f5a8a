/*
 * Carries error texts from ReportError to DrainErrors through a ring of 16 pointers;
 * ShowPendingErrors drains it into message boxes.
 */
#include "platform/ErrorReport.h"

#include "platform/MessageBox.h"

#include <array>
#include <atomic>

namespace quillorn
{

namespace
{

constexpr uint32_t RingSize = 16;

std::array<std::atomic<const char*>, RingSize> Ring{};
std::atomic<uint32_t> Written{0};
uint32_t ReadCount = 0; // touched by the user-interface side only

} // namespace

void ReportError(const char* staticText) noexcept
{
    const uint32_t slot = Written.load(std::memory_order_relaxed);
    Ring[slot % RingSize].store(staticText, std::memory_order_relaxed);
    // Release pairs with the acquire in DrainErrors: a slot that is counted already holds its
    // pointer.
    Written.store(slot + 1, std::memory_order_release);
}

int DrainErrors(void (*sink)(const char* text, void* context), void* context) noexcept
{
    const uint32_t written = Written.load(std::memory_order_acquire);
    // With 20 written and none read, reading resumes at 4, since the first four are overwritten.
    if (written - ReadCount > RingSize)
        ReadCount = written - RingSize;
    int count = 0;
    for (; ReadCount != written; ++ReadCount, ++count)
    {
        const char* text = Ring[ReadCount % RingSize].load(std::memory_order_relaxed);
        // Without a sink the entries are still consumed and counted.
        if (text != nullptr && sink != nullptr)
            sink(text, context);
    }
    return count;
}

void ShowPendingErrors() noexcept
{
    DrainErrors([](const char* text, void*) { ShowMessageBox(text); }, nullptr);
}

} // namespace quillorn
