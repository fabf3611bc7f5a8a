#pragma once
// How one parameter value passes between a parameter set and an editor: the
// per-index steps of showing a parameter in an editor and of taking it back
// from the editor's mirror. Shared by every effect side (the plug-in's
// effect, a plug-in format's stand-in that keeps its own parameter set).
// All functions are [ui]: they call the editor.

#include "link/TEditorLink.h"
#include "params/ParamValue.h"
#include "params/tParams.h"

#include <cstdint>

namespace quillorn
{

// Calls the editor's setter of host index index (0..25) with value, in the
// setter's own type; nothing for any other index.
void CallEditorSetter(TEditorLink& editor, int32_t index, TParamValue value);

// Calls the setter of index with the parameter's current value in params:
// the normalised value of a real parameter, the typed value of the others.
void ShowParamInEditor(const tParams& params, TEditorLink& editor, int32_t index);

// Sets parameter index (0..25) of params from the editor's mirror: the real
// parameters with SetValue (always), the others with their typed setter;
// the quantiser's inputs (middle A and scale) only when the mirror differs
// from the parameter. Returns true when the quantiser must be rebuilt.
bool TakeParamFromEditor(tParams& params, const TEditorLink& editor, int32_t index);

} // namespace quillorn
