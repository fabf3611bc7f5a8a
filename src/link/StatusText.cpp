/*
 * Formats the shortage message: 64 gives "Buffers too small (64)".
 */
#include "link/StatusText.h"

namespace quillorn
{

std::string ShortageText(int32_t shortBlockLength)
{
    return "Buffers too small (" + std::to_string(shortBlockLength) + ")";
}

} // namespace quillorn
