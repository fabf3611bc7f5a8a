#pragma once
// Interruption by a signal while a command runs (Ctrl-C, termination, a
// closed terminal). The handlers only raise a flag, which the long loops poll
// so that they stop cleanly, and remove the one temporary file registered
// here, so that none is left behind even when the program is stuck in a
// blocking call; a second signal ends the program at once. Writing to a
// closed pipe gives an error to report, not a signal.

#include <string>

namespace quillorn
{

// [main thread, once at start] Installs the handlers for SIGINT, SIGTERM,
// SIGHUP and SIGQUIT, without restarting interrupted calls, and ignores SIGPIPE.
void InstallInterruptHandlers();

// [any] True once a signal has arrived.
bool Interrupted() noexcept;

// [any] The number of the first signal that arrived; 0 while none has.
int InterruptSignal() noexcept;

// [main thread] The exit status of a run ended by the signal: 128 + its number.
int InterruptExitStatus() noexcept;

// [main thread] Takes a signal as the end that the command waited for (the
// live command's Ctrl-C): the flag falls, and the next signal counts as a
// first one again.
void ResetInterruption() noexcept;

// [main thread] Creates a temporary file from a mkstemp pattern (its
// "XXXXXX" replaced by the name made) and registers it for removal on a
// signal, with the signals held back in between so that none can leave it
// behind; returns its descriptor, or -1 with errno set. One file at a time.
int CreateTemporaryFile(std::string& pattern);

// [main thread] Withdraws the registered file once it has its final name or
// has been removed.
void WithdrawTemporaryFile() noexcept;

} // namespace quillorn
