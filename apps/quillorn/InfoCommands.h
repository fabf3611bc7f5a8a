#pragma once
// The commands that only report: the effect's identity and parameters through
// the exports, and the factory presets.

#include "QuillornLibrary.h"

namespace quillorn
{

// quillorn info: identity, accepted formats and the parameter table of a new effect.
int RunInfo(const TQuillornExports& api);

// quillorn presets [--text].
int RunPresets(bool showText);

} // namespace quillorn
