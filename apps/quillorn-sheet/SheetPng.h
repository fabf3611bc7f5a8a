#pragma once
// Writes a bitmap as an 8-bit RGB PNG, each pixel enlarged to scale x scale.

#include "platform/ui/TBitmap.h"

#include <string>

namespace quillorn
{

// False when the file cannot be written.
bool WriteSheetPng(const TBitmap& bitmap, int scale, const std::string& path);

} // namespace quillorn
