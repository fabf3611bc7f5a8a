#pragma once
// Writing and reading bitmaps as 8-bit RGB PNG files (libpng), for tests and
// programs that need to look at what a form drew.

#include "platform/ui/TBitmap.h"

#include <optional>
#include <string>

namespace quillorn
{

// False when the file cannot be written.
bool WritePng(const TBitmap& bitmap, const std::string& path);
std::optional<TBitmap> ReadPng(const std::string& path);

} // namespace quillorn
