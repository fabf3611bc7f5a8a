#include "Interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quillorn
{

namespace
{

std::atomic<int> SignalNumber{0};
static_assert(std::atomic<int>::is_always_lock_free, "the number is set in a signal handler");

// The registered path lives in a fixed buffer, published by the flag, so that
// the handler reads it without allocating.
char TemporaryPath[4096];
std::atomic<bool> TemporaryRegistered{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is read in a signal handler");

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void OnSignal(int signal)
{
    int none = 0;
    if (!SignalNumber.compare_exchange_strong(none, signal, std::memory_order_relaxed))
    {
        // A second signal: the program did not stop in time; end it now.
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    if (TemporaryRegistered.exchange(false, std::memory_order_relaxed))
    {
        std::atomic_signal_fence(std::memory_order_acquire);
        unlink(TemporaryPath);
    }
}

} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : HandledSignals)
        sigaddset(&action.sa_mask, s);
    // No SA_RESTART: a call blocked on a pipe or device returns, and the
    // program can notice the signal.
    action.sa_flags = 0;
    for (int s : HandledSignals)
        sigaction(s, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() noexcept
{
    return SignalNumber.load(std::memory_order_relaxed) != 0;
}

int InterruptSignal() noexcept
{
    return SignalNumber.load(std::memory_order_relaxed);
}

int InterruptExitStatus() noexcept
{
    return 128 + InterruptSignal();
}

void ResetInterruption() noexcept
{
    SignalNumber.store(0, std::memory_order_relaxed);
}

int CreateTemporaryFile(std::string& pattern)
{
    if (pattern.size() >= sizeof TemporaryPath)
    {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    for (int s : HandledSignals)
        sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &previous);
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
    {
        std::memcpy(TemporaryPath, pattern.c_str(), pattern.size() + 1);
        // The handler runs on this thread: the path must be complete before
        // the flag is seen.
        std::atomic_signal_fence(std::memory_order_release);
        TemporaryRegistered.store(true, std::memory_order_relaxed);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return fd;
}

void WithdrawTemporaryFile() noexcept
{
    TemporaryRegistered.store(false, std::memory_order_relaxed);
}

} // namespace quillorn
