#pragma once
// The zero-crossing pitch tracker: fed a signal sample by sample, it keeps a
// running estimate of its fundamental frequency in Hz. A tExtremeKeeper marks
// one event per cycle of the band-limited signal (its state turning from -1 to
// +1); at each event the tracker picks, from a tZeroCrossingAnalyser, the raw
// upward crossing that ended the largest negative half-wave since the previous
// event. The distance in samples between consecutive picks is the period, so
// the estimate has whole-sample resolution. Positions come from a 16-bit
// sample counter and periods are measured modulo 65536 samples.
//
// Frequency holds its value through silence; it changes only at an event
// whose pick lies at a new position and is never clamped (0 after Reset).
//
// Threads: SetSampleRate and Reset run where the caller keeps them apart
// from Process; everything else is [audio]. Nothing allocates.

#include "pitch/tExtremeKeeper.h"
#include "pitch/tZeroCrossingAnalyser.h"

#include <cstdint>

namespace quillorn
{

class tPitchTrackerB
{
public:
    static constexpr int32_t CounterModulus = 65536;

    // The keeper keeps this rate for good; the analyser follows
    // SetSampleRate.
    explicit tPitchTrackerB(int32_t sampleRate) noexcept;

    // A new rate (Hz) is stored, resets the tracker and redesigns the
    // analyser's filter; the current rate does nothing. The keeper is not
    // told.
    void SetSampleRate(int32_t sampleRate) noexcept;

    // Analyser and keeper reset, counter and last pick to 0, estimate to 0.
    void Reset() noexcept;

    // [audio] Clears the parts of the tracker's state that are NaN or
    // infinite (a NaN sample would otherwise stay in its filters for good);
    // finite state stays as it is.
    void ResetIfNotFinite() noexcept;

    // [audio] One input sample.
    void Process(float x) noexcept
    {
        x += 1e-18f;
        const float state = FKeeper.Process(x);
        FAnalyser.Process(FCounter, x);
        Advance(state);
    }

    // [audio] count input samples, as count calls of Process give them, with
    // the four filter sections side by side in vector lanes.
    void ProcessBlock(const float* x, int32_t count) noexcept;

    // [audio] The estimate in Hz; 0 until the first pick after a reset.
    float Frequency() const noexcept { return FFrequency; }

    int32_t SampleRate() const noexcept { return FSampleRate; }
    int32_t Counter() const noexcept { return FCounter; }
    int32_t LastPicked() const noexcept { return FLastPicked; }
    const tExtremeKeeper& Keeper() const noexcept { return FKeeper; }
    const tZeroCrossingAnalyser& Analyser() const noexcept { return FAnalyser; }

private:
    // The part of Process after the keeper and the analyser: the keeper's
    // new state, a pick at an event, the counter.
    void Advance(float state) noexcept
    {
        FCurrentState = state;
        if (FCurrentState >= 0.0f && FPrevState < 0.0f)
        {
            const int32_t p = FAnalyser.BestPosition();
            const int32_t q = FLastPicked;
            FAnalyser.ClearCrossings(false);
            if (p >= 0)
            {
                FLastPicked = p;
                if (p != q)
                {
                    int32_t d = p - q;
                    if (d < 0)
                    {
                        d += CounterModulus;
                    }
                    FFrequency = static_cast<float>(FSampleRate) / static_cast<float>(d);
                }
            }
        }
        FPrevState = FCurrentState;
        // The counter stays in 0..65535, so the wrap needs no division.
        FCounter = FCounter + 1 == CounterModulus ? 0 : FCounter + 1;
    }

    tZeroCrossingAnalyser FAnalyser;
    int32_t FSampleRate = 0;  // Hz, 0 until the first SetSampleRate
    int32_t FCounter = 0;     // 0..65535
    int32_t FLastPicked = 0;  // counter value of the last picked crossing
    float FPrevState = -0.1f; // below 0, so the first sample after a reset is an event
    float FFrequency = 0.0f;  // Hz
    tExtremeKeeper FKeeper;
    float FCurrentState = 0.0f; // the keeper's result for the latest sample
};

} // namespace quillorn
