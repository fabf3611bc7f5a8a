/*
 * Gives the plug-in base two operations on editor forms: finding a form's TEditorLink side by
 * dynamic_cast, null if it has none, and invalidating each of its controls.
 */
#include "host/FormEditorWindow.h"

#include "link/TEditorLink.h"
#include "platform/ui/TForm.h"

namespace quillorn
{

namespace
{

TEditorLink* LinkOfForm(TForm* editor) noexcept
{
    return dynamic_cast<TEditorLink*>(editor);
}

void InvalidateFormControls(TForm* editor)
{
    for (const auto& control : editor->Controls())
        control->Invalidate();
}

constexpr TEditorWindowOperations Operations{&LinkOfForm, &InvalidateFormControls};

} // namespace

const TEditorWindowOperations& FormEditorWindow() noexcept
{
    return Operations;
}

} // namespace quillorn
