#include "pitch/tPitchTrackerB.h"

#include <cmath>

namespace quillorn
{

tPitchTrackerB::tPitchTrackerB(int32_t sampleRate) noexcept : FKeeper(sampleRate)
{
    SetSampleRate(sampleRate);
}

void tPitchTrackerB::SetSampleRate(int32_t sampleRate) noexcept
{
    if (sampleRate == FSampleRate)
    {
        return;
    }
    FSampleRate = sampleRate;
    Reset();
    FAnalyser.SetSampleRate(sampleRate);
}

void tPitchTrackerB::Reset() noexcept
{
    FAnalyser.Reset();
    FKeeper.Reset();
    FCounter = 0;
    FLastPicked = 0;
    FPrevState = -0.1f;
    FFrequency = 0.0f;
}

void tPitchTrackerB::ResetIfNotFinite() noexcept
{
    FKeeper.ResetIfNotFinite();
    FAnalyser.ResetIfNotFinite();
    if (!std::isfinite(FCurrentState))
        FCurrentState = 0.0f;
    if (!std::isfinite(FPrevState))
        FPrevState = -0.1f;
    if (!std::isfinite(FFrequency))
        FFrequency = 0.0f;
}

} // namespace quillorn
