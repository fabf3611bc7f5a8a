#pragma once
// The plug-in base's editor window operations for editors that are forms of
// the form library: the library registers them with its effect, and so does a
// test that connects forms to effects. [ui]

#include "host/TEffectRegistration.h"

namespace quillorn
{

// A form is an editor link when its class derives from TEditorLink; its
// controls are its direct child controls.
const TEditorWindowOperations& FormEditorWindow() noexcept;

} // namespace quillorn
