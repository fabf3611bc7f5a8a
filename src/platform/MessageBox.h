#pragma once
// The platform's modal message box. Thread: [ui] only. Headless, the text goes
// to standard error as one line.

namespace quillorn
{

void ShowMessageBox(const char* text) noexcept;

} // namespace quillorn
