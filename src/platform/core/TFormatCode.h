#pragma once
// Sample formats a host may negotiate, reduced from its WAVEFORMATEX record.

#include <cstdint>

namespace quillorn
{

enum TFormatCode : uint8_t
{
    fmtUnknown = 0, // any format not listed below
    fmtFloat32 = 1, // wFormatTag 3 (IEEE float), 32 bits per sample
    fmtPCM16 = 2,   // wFormatTag 1 (integer PCM), 16 bits per sample
};

// A set of format codes (bit n = code n) or of channel counts (bit n = n channels).
using TByteSet = uint8_t;

constexpr TByteSet ByteSetOf(unsigned member)
{
    return member < 8 ? TByteSet(1u << member) : TByteSet(0);
}
constexpr bool InByteSet(TByteSet set, unsigned member)
{
    return member < 8 && (set >> member) & 1u;
}

} // namespace quillorn
