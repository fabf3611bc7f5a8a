#pragma once

#include "host/TEffectRegistration.h"

namespace quillorn
{

// Registers tQuillorn, with the given editor class, with the host interface.
// Called once by the library's initialisation.
void RegisterQuillornModule(TEditorClass editorClass);

} // namespace quillorn
