/*
 * Forwards an editor's edits and idle calls to its effect through a weak reference, which does not
 * keep the effect alive.
 */
#include "link/TEditorLink.h"

#include "link/TEffectLink.h"

namespace quillorn
{

TEditorLink::~TEditorLink() = default;

void TEditorLink::SetEffect(TEffectLink& effect) noexcept
{
    FEffect = effect.Reference();
}

TEffectLink* TEditorLink::Effect() const noexcept
{
    // The temporary owner ends with this statement, so use the pointer at once and do not store
    // it.
    return FEffect.lock().get();
}

void TEditorLink::PushParam(int32_t index)
{
    if (TEffectLink* effect = Effect())
        effect->ParamFromEditor(this, index);
}

void TEditorLink::UpdateFromEffect()
{
    if (TEffectLink* effect = Effect())
        effect->UpdateEditor(*this);
}

} // namespace quillorn
