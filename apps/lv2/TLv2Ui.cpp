/*
 * Places the editor form in the host's window and links it to FEffect. Port values arrive through
 * PortEvent, while Idle shows pending status and delivers window events. Construction,
 * destruction, port events and idle calls each run under a ScopedFloatMode.
 */
#include "TLv2Ui.h"

#include "editor/tQuillornEditForm.h"
#include "platform/ScopedFloatMode.h"

#include <cstring>

namespace quillorn::lv2
{

TLv2Ui::TLv2Ui(WindowHandle parent, TLv2UiEffect::TPortWriter writer) : FEffect(std::move(writer))
{
    const ScopedFloatMode mode;
    FEditor = std::make_unique<tQuillornEditForm>();
    FEditor->SetBoxesInWindow(true);
    FEffect.Connect(FEditor.get());
    // Hidden while its parent and position change, so that it appears only once it is in place.
    FEditor->SetVisible(false);
    FEditor->SetParentWindow(parent);
    FEditor->MoveTo(0, 0);
    FEditor->SetVisible(true);
    FWidget = FEditor->Handle();
}

TLv2Ui::~TLv2Ui()
{
    const ScopedFloatMode mode;
    // Disconnecting first leaves FEffect without a pointer to the editor while that is destroyed.
    FEffect.Connect(nullptr);
    FEditor.reset();
}

int TLv2Ui::Width() const
{
    return FEditor->ClientWidth();
}

int TLv2Ui::Height() const
{
    return FEditor->ClientHeight();
}

void TLv2Ui::PortEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    if (protocol != 0 || size != sizeof(float) || buffer == nullptr)
        return;
    float value = 0.0f;
    // Copied bytewise, since a const void* promises no float alignment.
    std::memcpy(&value, buffer, sizeof value);
    const ScopedFloatMode mode;
    FEffect.PortEvent(port, value);
}

int TLv2Ui::Idle()
{
    const ScopedFloatMode mode;
    FEditor->UpdateFromEffect();
    PumpNativeEvents();
    // A headless window (no display) has no timer of its own.
    if (FEditor->NativeWindow() == nullptr || !FEditor->NativeWindow()->IsOnScreen())
        FEditor->NativeTimer();
    return 0;
}

} // namespace quillorn::lv2
