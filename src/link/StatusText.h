#pragma once
// The texts of the effect's status on its editor's LCD, the same for every
// effect side. [any]

#include <cstdint>
#include <string>

namespace quillorn
{

// The shortage message for a host block of shortBlockLength samples, too
// short for an analysis frame.
std::string ShortageText(int32_t shortBlockLength);

} // namespace quillorn
