/*
 * Designs the smoothing filter and clears the analyser to varying depth: the crossing list alone,
 * the running state with it, or the filter history too.
 */
#include "pitch/tZeroCrossingAnalyser.h"

#include <cmath>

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
    // Zero counts as either side, so the first nonzero sample after a reset registers as a raw
    // crossing.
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

void tZeroCrossingAnalyser::ResetIfNotFinite() noexcept
{
    bool finite = std::isfinite(FRunningArea) && std::isfinite(FCurrent) &&
                  std::isfinite(FPrevFiltered) && std::isfinite(FPrevRaw) && FFilter.Finite();
    // Empty slots hold area 0, so a partly filled ring passes.
    for (int32_t slot = 0; slot < tZCrossingList::Capacity; ++slot)
        finite = finite && std::isfinite(FCrossings.Area(slot));
    if (!finite)
        Reset();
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
