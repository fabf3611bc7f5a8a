#pragma once
// One event per cycle of a voice's fundamental: the input is band-limited to
// the fundamental's region (a 54 Hz high-pass and two 300 Hz low-passes, all
// Q 0.5 and designed for 44100 Hz, so the band scales with the host rate) and
// the result feeds a tExtremeDetector (decay 0.65). Process returns the
// detector's state; a change from -1 to +1 marks one cycle. The configuration
// is fixed.
//
// Thread: [audio]; a plain value object, nothing allocates.

#include "dsp/tFilter.h"
#include "pitch/tExtremeDetector.h"

#include <cmath>
#include <cstdint>

namespace quillorn
{

class tExtremeKeeper
{
    // Runs the sections and the detector over whole runs of samples.
    friend class tPitchTrackerB;

public:
    static constexpr float HighPassFrequency = 54.0f; // Hz, 0.9 x 60
    static constexpr float LowPassFrequency = 300.0f; // Hz, 5 x 60
    static constexpr float SectionQ = 0.5f;
    static constexpr float Decay = 0.65f;

    explicit tExtremeKeeper(int32_t sampleRate) noexcept;

    // [audio] Stores the rate (Hz) and designs the three sections with it.
    void Configure(int32_t sampleRate) noexcept;

    // [audio] Configures again with the stored rate. An unchanged design does
    // nothing, and neither the sections' histories nor the detector are
    // cleared: the keeper carries on as it was.
    void Reset() noexcept { Configure(FSampleRate); }

    // [audio] Clears what is NaN or infinite: the history of each section
    // and the detector (Reset keeps them, so nothing else would). Finite
    // state stays as it is.
    void ResetIfNotFinite() noexcept
    {
        FSectionA.ResetIfNotFinite();
        FSectionB.ResetIfNotFinite();
        FSectionC.ResetIfNotFinite();
        FDetector.ResetIfNotFinite();
        if (!std::isfinite(FLastBandLimited))
            FLastBandLimited = 0.0f;
    }

    // [audio] One input sample; returns the detector's state after it.
    float Process(float x) noexcept
    {
        float v = x + 1e-18f;
        v = FSectionA.Process(v);
        v = FSectionB.Process(v);
        v = FSectionC.Process(v);
        return Detect(v);
    }

    float LastBandLimited() const noexcept { return FLastBandLimited; }
    int32_t SampleRate() const noexcept { return FSampleRate; }
    const tExtremeDetector& Detector() const noexcept { return FDetector; }
    // The sections: design and history.
    const tFilter& SectionA() const noexcept { return FSectionA; }
    const tFilter& SectionB() const noexcept { return FSectionB; }
    const tFilter& SectionC() const noexcept { return FSectionC; }

private:
    // The detector's part of Process, on the band-limited sample.
    float Detect(float v) noexcept
    {
        FLastBandLimited = v;
        return FDetector.Process(v);
    }

    int32_t FSampleRate = 0;
    tFilter FSectionA;
    tFilter FSectionB;
    tFilter FSectionC;
    tExtremeDetector FDetector{Decay};
    float FLastBandLimited = 0.0f;
};

} // namespace quillorn
