#include "pitch/tZeroCrossingAnalyser.h"

namespace quillorn
{

void tZeroCrossingAnalyser::SetSampleRate(int32_t sampleRate) noexcept
{
    FFilter.SetParams(sampleRate, ftLowPass, SmoothingFrequency, SmoothingQ, 0.0f);
}

void tZeroCrossingAnalyser::ResetState() noexcept
{
    FRunningArea = 0.0f;
    FPrevFiltered = 0.0f;
    FPrevRaw = 0.0f;
    FRawUp = -1;
    FRawDown = -1;
}

void tZeroCrossingAnalyser::Reset() noexcept
{
    ResetState();
    FCrossings.Clear();
    FFilter.Reset();
}

void tZeroCrossingAnalyser::ClearCrossings(bool resetState) noexcept
{
    if (resetState)
    {
        ResetState();
    }
    FCrossings.Clear();
}

} // namespace quillorn
