#pragma once
// Writing and reading bitmaps as 8-bit RGB PNG files (libpng), for the
// programs and tests that need to look at what a form drew.

#include "platform/ui/TBitmap.h"

#include <optional>
#include <string>

namespace quillorn
{

// Each pixel enlarged to scale x scale (1 or more). False when the file cannot
// be written.
bool WritePng(const TBitmap& bitmap, const std::string& path, int scale = 1);
std::optional<TBitmap> ReadPng(const std::string& path);

} // namespace quillorn
