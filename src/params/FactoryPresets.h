#pragma once
// The ten factory presets as settings texts, built once when the library loads.

#include <string>

namespace quillorn
{

constexpr int FactoryPresetCount = 10;

// Builds the table; later calls do nothing. [ui] at library load.
void BuildFactoryPresets();

// The settings text of factory preset i, 1..10 (the table is built on first
// use if needed). Outside 1..10 the empty text.
const std::string& FactoryPresetText(int i);

} // namespace quillorn
