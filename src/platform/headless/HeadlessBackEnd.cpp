// The back end's entry points for a build without real windows.
#include "platform/ui/THeadlessWindow.h"
#include "platform/ui/TNativeWindow.h"

namespace quillorn
{

// The events receiver stays unnamed because it is not used here: the window is made from the
// options alone.
std::unique_ptr<TNativeWindow> CreateNativeWindow(const TNativeWindowOptions& options,
                                                  TNativeWindowEvents&)
{
    return std::make_unique<THeadlessWindow>(options);
}

// No system event queue is read here, so the answer is false at once, without waiting.
bool PumpNativeEvents()
{
    return false;
}

void NativeShowMessage(std::string_view text)
{
    THeadlessWindow::ShowMessage(text);
}

bool NativeInputQuery(std::string_view caption, std::string_view prompt, std::string& text)
{
    return THeadlessWindow::InputQuery(caption, prompt, text);
}

int NativeScreenPixelsPerInch()
{
    return THeadlessWindow::ScreenPixelsPerInch();
}

} // namespace quillorn
