#include "dsp/tLimiter.h"

#include "platform/core/Rounding.h"

#include <cmath>

namespace quillorn
{

tLimiter::tLimiter(int32_t sampleRate, float threshold, float releaseTime, float smoothingCutoff,
                   float clipLevel, bool linearRelease) noexcept
    : FSampleRate(sampleRate), FThreshold(threshold), FReleaseTime(releaseTime),
      FSmoothingCutoff(smoothingCutoff), FClipLevel(clipLevel),
      FSmoothing(double(smoothingCutoff) > 1e-6), FSoftClip(double(clipLevel) > 1e-6),
      FLinearRelease(linearRelease)
{
    ConfigureSmoother();
}

void tLimiter::ConfigureSmoother() noexcept
{
    if (FSmoothing)
        FFilter.SetParams(FSampleRate, ftLowPass, FSmoothingCutoff, 1.0f, 0.0f);
    FSettled = false;
}

void tLimiter::SetSampleRate(int32_t sampleRate) noexcept
{
    FSampleRate = sampleRate;
    ConfigureSmoother();
}

} // namespace quillorn
