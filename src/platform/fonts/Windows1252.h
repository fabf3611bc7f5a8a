#pragma once
// UTF-8 text read as the Windows-1252 bytes that the bitmap fonts are indexed
// by. Thread: [any].

#include <cstddef>
#include <string_view>

namespace quillorn
{

// The Windows-1252 byte (0 to 255) of the character that starts at `position`
// in `text`, or -1 for a character outside the code page or malformed UTF-8
// (one -1 per maximal malformed sequence); advances `position` past it.
// `position` must be less than text.size().
int NextWindows1252(std::string_view text, std::size_t& position);

} // namespace quillorn
