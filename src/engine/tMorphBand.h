#pragma once
// The band of bins the spectral morphing works on, from the morphing settings:
// centre between 1000 and 8000 Hz by position, half-width 0.15 to 1.5 octaves
// by width, moved by shift. Bins are those of a packed real spectrum of a
// frame of frameSize samples at sampleRate.

#include <cstdint>

namespace quillorn
{

struct tMorphBand
{
    int32_t Low = 0;   // first bin of the band (at least 3)
    int32_t High = 0;  // last bin of the band (at most half)
    int32_t Shift = 0; // bins the band is moved by
    int32_t Ramp = 0;  // bins over which the blend fades in

    static tMorphBand Compute(int32_t frameSize, int32_t sampleRate, double position, double width,
                              float shift) noexcept;
};

} // namespace quillorn
