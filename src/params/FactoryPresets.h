#pragma once
// The ten factory presets as settings texts, built once when the library loads.

#include <string>

namespace quillorn
{

constexpr int FactoryPresetCount = 10;

// Builds the table; later calls do nothing. [ui] at library load; safe to call
// from several threads at once.
void BuildFactoryPresets();

// Releases the texts' memory; afterwards every text is empty. [ui] at
// library unload.
void ReleaseFactoryPresets() noexcept;

// The settings text of factory preset i, 1..10 (the table is built on first
// use if needed). Outside 1..10 the empty text. [any] once built.
const std::string& FactoryPresetText(int i);

// The name field of factory preset i, 1..10; the empty text outside.
std::string FactoryPresetName(int i);

} // namespace quillorn
