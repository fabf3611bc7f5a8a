#pragma once
// The modal boxes of the form library, shown by the window back end: a real
// modal window where there is a display, otherwise a line on standard error and
// the default answer. Thread: [ui].

#include <string>
#include <string_view>

namespace quillorn
{

// A message with an OK button.
void ShowMessage(std::string_view text);

// A box titled caption with the prompt above an edit field holding text, which
// can be selected and copied. True when confirmed with OK (text then holds
// what the field held), false when cancelled (text unchanged). Headless: OK
// with the text unchanged.
bool InputQuery(std::string_view caption, std::string_view prompt, std::string& text);

// Makes the core's ShowMessageBox (platform/MessageBox.h) use ShowMessage;
// every form does it when it is created.
void InstallModalBoxes() noexcept;

} // namespace quillorn
