#include "TLiveWindow.h"

#include "editor/tQuillornEditForm.h"
#include "engine/tQuillorn.h"
#include "platform/ScopedFloatMode.h"
#ifdef QUILLORN_LIVE_X11
#include "platform/x11/TX11Window.h"
#endif

namespace quillorn
{

TLiveWindow::TLiveWindow(tQuillorn& effect, int32_t preset) : FEffect(effect)
{
    const ScopedFloatMode mode;
    FEditor = std::make_unique<tQuillornEditForm>();
    FEditor->SetTopLevel(true);
    FEditor->SetCaption("Quillorn");
    FEffect.ConnectEditor(FEditor.get());
    // The effect holds the preset's values: selecting it only lights it and
    // names it on the LCD, as pressing its button would.
    if (preset > 0)
        FEditor->SelectPreset(preset);
    FEditor->SetVisible(true);
    if (FEditor->NativeWindow() == nullptr || !FEditor->NativeWindow()->IsOnScreen())
        Disconnect();
}

TLiveWindow::~TLiveWindow()
{
    Disconnect();
}

void TLiveWindow::Disconnect() noexcept
{
    if (FEditor == nullptr)
        return;
    const ScopedFloatMode mode;
    FEffect.ConnectEditor(nullptr);
    FEditor.reset();
}

bool TLiveWindow::Pump()
{
    if (FEditor == nullptr)
        return false;
    PumpNativeEvents();
#ifdef QUILLORN_LIVE_X11
    // The window manager's close button hides a top-level window and says so.
    const auto* window = dynamic_cast<const TX11Window*>(FEditor->NativeWindow());
    return window == nullptr || !(window->CloseRequested() || window->Gone());
#else
    return true;
#endif
}

std::string TLiveWindow::LcdText() const
{
    return FEditor != nullptr ? FEditor->labLCD->Caption() : std::string();
}

bool TLiveWindow::AccumulationShown() const
{
    return FEditor != nullptr && FEditor->labBufferAccMode->Visible();
}

} // namespace quillorn
