#pragma once
// The message box of the audio-safe core, for the registration guard and the
// error reports. It writes the text to standard error as one line until the
// form library installs its own modal box (which it does when the first form
// is created), so the core needs nothing of the user interface.
// Thread: [ui] only.

namespace quillorn
{

using TMessageBoxHandler = void (*)(const char* text) noexcept;

// A null text shows an empty message.
void ShowMessageBox(const char* text) noexcept;
// nullptr puts standard error back.
void SetMessageBoxHandler(TMessageBoxHandler handler) noexcept;

} // namespace quillorn
