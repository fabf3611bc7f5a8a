#pragma once
// Reports of internal consistency failures (the framing code's size checks).
// ReportError may be called on the audio thread: it only records the text in a
// fixed ring without locking or allocating. The user-interface side takes the
// recorded texts with DrainErrors and shows them; without a user interface the
// library drains them to standard error from its user-interface entry points.
// Texts must have static storage duration (string literals).

#include <cstdint>

namespace quillorn
{

// [any] Records one report; never blocks, and reports made on several threads
// at once are all kept. When the ring is full the oldest unread report is
// overwritten.
void ReportError(const char* staticText) noexcept;

// [ui] Hands every recorded report to sink, oldest first, and forgets it; a
// report another thread is still recording waits for the next call. Returns
// the number of reports handed out.
int DrainErrors(void (*sink)(const char* text, void* context), void* context) noexcept;

// [ui] Drains the reports into the platform's message facility (a message
// box, or standard error when headless).
void ShowPendingErrors() noexcept;

} // namespace quillorn
