// The entry points of the X11 window back end. Windows and boxes are made on
// the calling thread's connection (TX11Display); where no X server can be
// reached, or a child window's parent is no window, the headless window and
// boxes stand in. QUILLORN_HEADLESS=1 in the environment keeps everything
// headless (tests of off-screen forms run so on any desktop).
#include "platform/ui/THeadlessWindow.h"
#include "platform/ui/TNativeWindow.h"
#include "platform/x11/TX11Display.h"
#include "platform/x11/TX11ModalBox.h"
#include "platform/x11/TX11Window.h"

#include <cstdlib>

namespace quillorn
{

namespace
{
bool HeadlessForced()
{
    const char* value = std::getenv("QUILLORN_HEADLESS");
    return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

TX11Display* AcquireDisplay()
{
    return HeadlessForced() ? nullptr : TX11Display::Acquire();
}

// A use of the thread's connection for as long as it lives.
class TDisplayUse
{
public:
    TDisplayUse() : FDisplay(AcquireDisplay()) {}
    ~TDisplayUse()
    {
        if (FDisplay != nullptr)
            FDisplay->Release();
    }
    TDisplayUse(const TDisplayUse&) = delete;
    TDisplayUse& operator=(const TDisplayUse&) = delete;
    TX11Display* Get() const { return FDisplay; }

private:
    TX11Display* FDisplay;
};

} // namespace

std::unique_ptr<TNativeWindow> CreateNativeWindow(const TNativeWindowOptions& options,
                                                  TNativeWindowEvents& events)
{
    if (options.Parent == nullptr && !options.TopLevel)
        return std::make_unique<THeadlessWindow>(options);
    TX11Display* display = AcquireDisplay();
    if (display == nullptr)
        return std::make_unique<THeadlessWindow>(options);
    auto window = std::make_unique<TX11Window>(*display, options, events);
    if (!window->Valid())
        return std::make_unique<THeadlessWindow>(options);
    return window;
}

bool PumpNativeEvents()
{
    TX11Display* display = TX11Display::Current();
    return display != nullptr && display->Pump();
}

void NativeShowMessage(std::string_view text)
{
    const TDisplayUse display;
    if (display.Get() != nullptr)
    {
        TX11ModalBox box(text);
        box.Run(*display.Get());
        if (box.Made())
            return;
    }
    THeadlessWindow::ShowMessage(text);
}

bool NativeInputQuery(std::string_view caption, std::string_view prompt, std::string& text)
{
    const TDisplayUse display;
    if (display.Get() != nullptr)
    {
        TX11ModalBox box(caption, prompt, text);
        const bool ok = box.Run(*display.Get());
        if (box.Made())
        {
            if (ok)
                text = box.EditText();
            return ok;
        }
    }
    return THeadlessWindow::InputQuery(caption, prompt, text);
}

int NativeScreenPixelsPerInch()
{
    const TDisplayUse display;
    return display.Get() != nullptr ? display.Get()->PixelsPerInch()
                                    : THeadlessWindow::ScreenPixelsPerInch();
}

} // namespace quillorn
