/*
 * Keeps a form's state in fields and makes its native window on demand: setters record the value
 * first, then pass it on, and Handle() creates the window the first time one is needed.
 */
#include "platform/TForm.h"

#include <atomic>

namespace quillorn
{

namespace
{
std::atomic<int> LiveForms{0};
}

TForm::TForm(int clientWidth, int clientHeight)
    : FClientWidth(clientWidth), FClientHeight(clientHeight)
{
    LiveForms.fetch_add(1, std::memory_order_relaxed);
}

TForm::~TForm()
{
    // Emptied here because members are otherwise destroyed after this body, when the window is
    // already gone.
    FControls.clear();
    if (FHandle != nullptr)
        DestroyNativeWindow(FHandle);
    LiveForms.fetch_sub(1, std::memory_order_relaxed);
}

void TForm::SetVisible(bool visible)
{
    FVisible = visible;
    // Hiding a form that has no window yet does not create one; showing it does.
    if (FHandle != nullptr || visible)
        ShowNativeWindow(Handle(), visible);
}

void TForm::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    if (FHandle != nullptr)
        EnableNativeWindow(FHandle, enabled);
}

void TForm::SetParentWindow(WindowHandle parent)
{
    FParentWindow = parent;
    SetNativeParent(Handle(), parent);
}

void TForm::MoveTo(int left, int top)
{
    FLeft = left;
    FTop = top;
    if (FHandle != nullptr)
        MoveNativeWindow(FHandle, left, top);
}

WindowHandle TForm::Handle()
{
    if (FHandle == nullptr)
        FHandle = CreateNativeWindow(FClientWidth, FClientHeight);
    return FHandle;
}

int TForm::LiveCount()
{
    return LiveForms.load(std::memory_order_relaxed);
}

} // namespace quillorn
