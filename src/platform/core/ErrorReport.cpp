#include "platform/core/ErrorReport.h"

#include "platform/core/MessageBox.h"

#include <array>
#include <atomic>

namespace quillorn
{

namespace
{

constexpr uint32_t RingSize = 16;

// A report's slot. Sequence is the report's number plus one once its text is
// in place, so the reader can tell a finished report from one still being
// written or already overwritten by a later one.
struct TSlot
{
    std::atomic<uint32_t> Sequence{0};
    std::atomic<const char*> Text{nullptr};
};

std::array<TSlot, RingSize> Ring{};
std::atomic<uint32_t> Claimed{0}; // reports numbered so far, on any thread
uint32_t ReadCount = 0;           // touched by the user-interface side only

} // namespace

void ReportError(const char* staticText) noexcept
{
    // Every writer claims a number of its own, so reports made on several
    // threads at once never take each other's slot (until the ring is full).
    const uint32_t number = Claimed.fetch_add(1, std::memory_order_relaxed);
    TSlot& slot = Ring[number % RingSize];
    slot.Text.store(staticText, std::memory_order_relaxed);
    slot.Sequence.store(number + 1, std::memory_order_release);
}

int DrainErrors(void (*sink)(const char* text, void* context), void* context) noexcept
{
    const uint32_t claimed = Claimed.load(std::memory_order_relaxed);
    if (claimed - ReadCount > RingSize)
        ReadCount = claimed - RingSize;
    int count = 0;
    for (; ReadCount != claimed; ++ReadCount)
    {
        const TSlot& slot = Ring[ReadCount % RingSize];
        const uint32_t sequence = slot.Sequence.load(std::memory_order_acquire);
        // A report still being written is left for the next drain.
        if (static_cast<int32_t>(sequence - (ReadCount + 1)) < 0)
            break;
        const char* text = slot.Text.load(std::memory_order_relaxed);
        // A slot a later report has taken over is lost with the report.
        if (sequence != ReadCount + 1)
            continue;
        ++count;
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
