#pragma once
// Encodes a picture as an 8-bit RGB PNG file in memory (libpng). Thread: any,
// one picture at a time per call.

#include <cstdint>
#include <vector>

namespace quillorn
{

class TPngEncoder
{
public:
    // rgb: width x height pixels of red, green, blue, rows from the top.
    // Throws TCliError if libpng fails.
    static std::vector<uint8_t> Encode(int32_t width, int32_t height,
                                       const std::vector<uint8_t>& rgb);
};

} // namespace quillorn
