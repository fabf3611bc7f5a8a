/*
 * Designs the keeper's band-limiting chain, a high-pass followed by two identical low-passes, for
 * a given sample rate.
 */
#include "pitch/tExtremeKeeper.h"

namespace quillorn
{

tExtremeKeeper::tExtremeKeeper(int32_t sampleRate) noexcept
{
    Configure(sampleRate);
}

void tExtremeKeeper::Configure(int32_t sampleRate) noexcept
{
    // Kept so that Reset can repeat the design.
    FSampleRate = sampleRate;
    FSectionA.SetParams(sampleRate, ftHighPass, HighPassFrequency, SectionQ, 0.0f);
    FSectionB.SetParams(sampleRate, ftLowPass, LowPassFrequency, SectionQ, 0.0f);
    FSectionC.SetParams(sampleRate, ftLowPass, LowPassFrequency, SectionQ, 0.0f);
}

} // namespace quillorn
