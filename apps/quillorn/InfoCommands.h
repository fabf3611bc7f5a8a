#pragma once
// The commands that only report: the effect's identity and parameters through
// the exports, and the factory presets.

#include "QuillornLibrary.h"
#include "TSettingsResolver.h"

#include <string>
#include <vector>

namespace quillorn
{

// quillorn info: identity, accepted formats, working ranges, and the
// parameter table of a new effect after the settings writes, with what --set
// takes for each key.
int RunInfo(const TQuillornExports& api, const std::vector<TParameterWrite>& writes);

// quillorn presets [--text].
int RunPresets(bool showText);

} // namespace quillorn
