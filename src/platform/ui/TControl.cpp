#include "platform/ui/TControl.h"

#include "platform/ui/TForm.h"

#include <algorithm>

namespace quillorn
{

TControl::TControl()
{
    FFont.OnChange = [this]
    {
        if (!FTakingParentFont)
            FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    FState |= csDestroying;
    FFont.OnChange = nullptr;
    if (FParent != nullptr)
        FParent->RemoveControl(*this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    const TRect bounds = TRect::FromSize(left, top, std::max(width, 0), std::max(height, 0));
    if (bounds == FBounds)
        return;
    Invalidate();
    FBounds = bounds;
    Invalidate();
}

void TControl::SetAlign(TAlign align)
{
    if (FAlign == align)
        return;
    FAlign = align;
    ApplyAlign();
}

void TControl::ApplyAlign()
{
    if (FAlign == alClient && FParent != nullptr)
        SetBounds(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
}

void TControl::SetVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    if (FParent != nullptr)
        FParent->Invalidate(FBounds);
}

void TControl::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    EnabledChanged();
}

void TControl::SetParentFont(bool parentFont)
{
    if (FParentFont == parentFont)
        return;
    FParentFont = parentFont;
    if (parentFont)
        TakeParentFont();
}

void TControl::TakeParentFont()
{
    if (!FParentFont || FParent == nullptr)
        return;
    FTakingParentFont = true;
    FFont.Assign(FParent->Font());
    FTakingParentFont = false;
}

void TControl::SetParent(TForm* parent)
{
    if (FParent == parent)
        return;
    if (FParent != nullptr)
        FParent->RemoveControl(*this);
    FParent = parent;
    if (parent == nullptr)
        return;
    parent->InsertControl(*this);
    TakeParentFont();
    ApplyAlign();
    Invalidate();
}

void TControl::Invalidate()
{
    if (FParent != nullptr && FVisible)
        FParent->Invalidate(FBounds);
}

void TControl::Repaint()
{
    Invalidate();
    if (FParent != nullptr)
        FParent->Update();
}

void TControl::SetLoading(bool loading)
{
    if (loading)
        FState |= csLoading;
    else
        FState &= ~csLoading;
}

void TControl::Paint(TCanvas&) {}
void TControl::MouseDown(TMouseButton, int, int) {}
void TControl::MouseMove(int, int) {}
void TControl::MouseUp(TMouseButton, int, int) {}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::EnabledChanged()
{
    Invalidate();
}

void TControl::FontChanged()
{
    Invalidate();
}

} // namespace quillorn
