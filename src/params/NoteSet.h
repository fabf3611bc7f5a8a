#pragma once
// Note sets: 16-bit sets of the twelve note names, bit i standing for
// NoteNames[i] (bits 12..15 are never used). Shared by the scale parameter,
// the settings text, the scale quantiser and the editor's scale buttons.
// All functions are [any]; the text functions allocate.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillorn
{

using TNoteSet = uint16_t;

constexpr int32_t NoteCount = 12;

// The note names in bit order, starting from A.
constexpr std::array<std::string_view, NoteCount> NoteNames = {"A",  "Bb", "B", "C",  "C#", "D",
                                                               "Eb", "E",  "F", "F#", "G",  "Ab"};

// The set as a normalised value: the 12-bit mask / 4096 (bits 12..15 ignored),
// so the full set gives 4095/4096 and the empty set 0.
float NoteSetToValue(TNoteSet notes) noexcept;

// The set of a normalised value: the low 12 bits of round(v x 4096), halves to
// even, so 1.0 gives the empty set.
TNoteSet ValueToNoteSet(float v) noexcept;

// The names of the notes in the set, in bit order, joined by ",".
std::string NoteSetToText(TNoteSet notes);

// Note i is in the result when NoteNames[i] followed by "," occurs anywhere in
// text + "," (case-sensitive). So "B" is not found inside "Bb", a blank before
// a name is tolerated and a blank after one hides it; other tokens are ignored.
TNoteSet TextToNoteSet(std::string_view text);

} // namespace quillorn
