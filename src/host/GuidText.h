#pragma once
// Conversion of a class identifier from its registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to the 16-byte binary GUID, laid out
// as Windows does: Data1 (32 bits), Data2 and Data3 (16 bits each) in
// little-endian byte order, then the eight bytes of Data4 as written.

#include <array>
#include <cstdint>
#include <string_view>

namespace quillorn
{

using TGuidBytes = std::array<uint8_t, 16>;

// False (and all-zero bytes) when the text is not exactly in registry form.
bool GuidFromText(std::string_view text, TGuidBytes& guid) noexcept;

} // namespace quillorn
