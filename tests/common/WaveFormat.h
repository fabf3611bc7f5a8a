#pragma once
// A WAVEFORMATEX record as a host fills it in.

#include "host/QuillornExports.h"

namespace quillorn::testing
{

inline TWaveFormatEx WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    TWaveFormatEx f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

} // namespace quillorn::testing
