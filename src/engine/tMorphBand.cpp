#include "engine/tMorphBand.h"

#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

tMorphBand tMorphBand::Compute(int32_t frameSize, int32_t sampleRate, double position, double width,
                               float shift) noexcept
{
    const int32_t S = frameSize;
    const int32_t half = S / 2;
    const double fs = sampleRate;
    const double lo = std::log2(1000.0);
    const double hi = std::log2(8000.0);
    const double range = hi - lo;

    const double c = lo + position * range;
    const double w = (0.9 * width + 0.1) * range * 0.5;
    const double fLo = std::exp2(c - w);
    const double fHi = std::exp2(c + w);
    // Whole-sample periods; because of the division by 2 the band's bins hold
    // the frequencies from about fLo / 2 to fHi / 2.
    const int32_t pLo = RoundToInt32(fs / fLo);
    const int32_t pHi = RoundToInt32(fs / fHi);
    // Bins beyond the spectrum are all alike to what follows; capping them
    // keeps the integer arithmetic in range for any setting.
    int32_t bLo = std::min(RoundToInt32(static_cast<double>(S) / pLo / 2.0), half + 2);
    int32_t bHi = std::min(RoundToInt32(static_cast<double>(S) / pHi / 2.0), half + 2);
    if (bLo >= bHi)
        bHi = bLo + 2;
    if (bLo < 3)
        bLo = 3;
    if (bHi > half)
        bHi = half;
    // Settings far outside their range can push the band past the spectrum;
    // it is kept inside so that no bin outside the frame is touched.
    bLo = std::min(bLo, half);

    int32_t e = 0;
    if (std::fabs(shift) <= 1e-20f)
        e = 0;
    else if (shift > 0.0f)
        e = RoundToInt32(static_cast<double>(std::min(half - bHi, bHi - bLo)) * shift);
    else
        e = RoundToInt32(static_cast<double>(bLo - 3) * shift);
    e = std::clamp(e, -S, S);
    if (bLo + e < 3)
        e = 3 - bLo;
    if (bHi + e > half)
        e = half - bHi;

    tMorphBand band;
    band.Low = bLo;
    band.High = bHi;
    band.Shift = e;
    band.Ramp = RoundToInt32((bHi - bLo) / 8.0);
    return band;
}

} // namespace quillorn
