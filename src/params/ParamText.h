#pragma once
// Texts of the typed parameter values: waveform and combination-mode names,
// the reading of mode and switch texts, and the decimal text of a real value.
// All functions are [any]; those returning std::string allocate.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillorn
{

// 0 "Sawtooth", 1 "Square", 2 "Triangle"; any other code the empty text.
std::string WaveToText(uint8_t wave);

// 0 "Mixer", 1 "FM 1<-2", 2 "Ring mod"; any other code the empty text.
std::string OscCombToText(uint8_t mode);

// By the first two characters in upper case: "FM" gives 1, "RI" gives 2,
// anything else (a shorter text too) gives 0.
uint8_t OscCombFromText(std::string_view text) noexcept;

// True when the first character in upper case is "T" or "Y".
bool YesNoFromText(std::string_view text) noexcept;

// x as decimal text: the shortest general form with at most 15 significant
// digits and "." as the decimal point, whatever the process locale.
std::string RealToText(float x);

} // namespace quillorn
