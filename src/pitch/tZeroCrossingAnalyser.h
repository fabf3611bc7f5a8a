#pragma once
// Finds the upward zero crossings of a signal that end its large negative
// half-waves. The raw samples give the crossing positions; a low-passed copy
// (1000 Hz, Q 0.25, designed for 44100 Hz) decides which raw crossings count:
// at each upward crossing of the low-passed copy the latest raw upward
// crossing is stored in a tZCrossingList together with the running area, the
// sum of the low-passed samples over the negative half-wave just ended.
// Positions are whatever the caller passes (the pitch tracker's 16-bit sample
// counter); areas are in sample units times samples.
//
// Thread: [audio]; a plain value object, nothing allocates.

#include "dsp/tFilter.h"
#include "pitch/tZCrossingList.h"

#include <cstdint>

namespace quillorn
{

class tZeroCrossingAnalyser
{
    // Runs the smoothing filter beside its own sections.
    friend class tPitchTrackerB;

public:
    static constexpr float SmoothingFrequency = 1000.0f; // Hz
    static constexpr float SmoothingQ = 0.25f;

    // The smoothing filter keeps its construction defaults until
    // SetSampleRate is called.
    tZeroCrossingAnalyser() noexcept { Reset(); }

    // [audio] Designs the smoothing filter; its history stays.
    void SetSampleRate(int32_t sampleRate) noexcept;

    // [audio] State, crossing list and filter history.
    void Reset() noexcept;

    // [audio] Resets the analyser when any of its state (the filter history,
    // the running area, the stored areas, the previous samples) is NaN or
    // infinite; finite state stays as it is.
    void ResetIfNotFinite() noexcept;

    // [audio] Empties the crossing list. With resetState the running area,
    // the previous samples and the raw crossing positions go back to their
    // reset values as well (the filter history stays); without it they are
    // kept, so the next stored crossing still carries the area accumulated
    // before the call.
    void ClearCrossings(bool resetState) noexcept;

    // [audio] The stored crossing that ended the largest half-wave, -1 if none.
    int32_t BestPosition() const noexcept { return FCrossings.BestPosition(); }

    // [audio] One raw sample at the given position.
    void Process(int32_t position, float x) noexcept { Classify(position, x, FFilter.Process(x)); }

    float RunningArea() const noexcept { return FRunningArea; }
    float CurrentFiltered() const noexcept { return FCurrent; }
    int32_t LatestRawUp() const noexcept { return FRawUp; }
    int32_t LatestRawDown() const noexcept { return FRawDown; }
    const tZCrossingList& Crossings() const noexcept { return FCrossings; }
    // The smoothing filter: design and history.
    const tFilter& Filter() const noexcept { return FFilter; }

private:
    void ResetState() noexcept;

    // The part of Process after the filter: raw sample x, its low-passed
    // value y.
    void Classify(int32_t position, float x, float y) noexcept
    {
        // Raw crossings: the position of the first sample on the new side.
        if (x > 0.0f && FPrevRaw <= 0.0f)
        {
            FRawUp = position;
        }
        else if (x < 0.0f && FPrevRaw >= 0.0f)
        {
            FRawDown = position;
        }

        FCurrent = y;

        // Crossings of the low-passed copy; a crossing to exactly 0 is none.
        // They count only once the raw signal has crossed that way.
        if (y > 0.0f && FPrevFiltered <= 0.0f && FRawUp >= 0)
        {
            FCrossings.Add(FRawUp, FRunningArea);
            FRunningArea = 0.0f;
        }
        else if (y < 0.0f && FPrevFiltered >= 0.0f && FRawDown >= 0)
        {
            FRunningArea = 0.0f;
        }

        FPrevFiltered = y;
        FPrevRaw = x;
        // The sample that crossed counts towards the new half-wave.
        FRunningArea += y;
    }

    tZCrossingList FCrossings;
    float FRunningArea = 0.0f;
    tFilter FFilter;
    float FCurrent = 0.0f;      // current low-passed sample
    float FPrevFiltered = 0.0f; // previous low-passed sample
    float FPrevRaw = 0.0f;      // previous raw sample
    int32_t FRawUp = -1;        // latest raw upward crossing, -1 when none since reset
    int32_t FRawDown = -1;      // latest raw downward crossing, -1 when none since reset
};

} // namespace quillorn
