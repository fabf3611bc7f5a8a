#include "dsp/tLimiter.h"

#include "dsp/SafeRound.h"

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
}

void tLimiter::SetSampleRate(int32_t sampleRate) noexcept
{
    FSampleRate = sampleRate;
    ConfigureSmoother();
}

float tLimiter::Process(float x) noexcept
{
    const float magnitude = std::fabs(x);
    const float target = magnitude > FThreshold ? FThreshold / magnitude : 1.0f;
    if (double(target) + 1e-6 < FGain)
        FGain = target;
    else if (double(target) - 1e-6 > FGain)
    {
        // Steps and increment come from the remaining difference every sample,
        // so the linear ramp runs at an almost constant rate and snaps to the
        // target once the difference rounds to no step at all.
        const float diff = target - FGain;
        const int32_t steps =
            dsp::SaturatingRound(double(FSampleRate) * double(diff) * double(FReleaseTime));
        if (steps == 0)
            FGain = target;
        else if (FLinearRelease)
            FGain = static_cast<float>(double(FGain) + double(diff) / steps);
        else
        {
            const double lnGain = std::log(double(FGain));
            FGain =
                static_cast<float>(std::exp(lnGain + (std::log(double(target)) - lnGain) / steps));
        }
    }

    // The smoother sees the deviation from unity, so a limiter at rest feeds
    // it zeros.
    const float g = FSmoothing ? FFilter.Process(FGain - 1.0f) + 1.0f : FGain;
    float y = x * g;
    if (FSoftClip && std::fabs(y / FClipLevel) > 0.8f)
    {
        // clipLevel * tanh(1.3732654 * y / clipLevel): tanh(1.3732654 * 0.8) =
        // 0.8, so the curve meets the straight line at 0.8 x clipLevel.
        const double e = std::exp(2.7465308 * double(y) / double(FClipLevel));
        y = static_cast<float>(-double(FClipLevel) * (2.0 / (e + 1.0) - 1.0));
    }
    return y;
}

} // namespace quillorn
