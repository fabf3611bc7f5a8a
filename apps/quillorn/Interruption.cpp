#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace quillorn
{

namespace
{

std::atomic<bool> InterruptFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

extern "C" void OnInterrupt(int)
{
    InterruptFlag.store(true, std::memory_order_relaxed);
}

} // namespace

void InstallInterruptHandlers()
{
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool Interrupted() noexcept
{
    return InterruptFlag.load(std::memory_order_relaxed);
}

} // namespace quillorn
