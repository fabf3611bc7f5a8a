#pragma once
// Tells whether the last accepted extreme of a signal was a maximum (+1) or a
// minimum (-1); 0 until the first one. A strict local maximum above zero (or
// minimum below zero) is a candidate, found one sample late. Each candidate
// first decays its side's threshold by the decay factor and is accepted when
// it still lies beyond it; an accepted extreme becomes the new threshold. The
// thresholds thus follow the envelope of the accepted peaks and forget a loud
// peak after a few smaller ones. Samples and thresholds in the signal's units.
//
// Thread: [audio]; a plain value object, nothing allocates.

#include <cmath>

namespace quillorn
{

class tExtremeDetector
{
public:
    explicit tExtremeDetector(float decay) noexcept : FDecay(decay) { Reset(); }

    // [audio] History, state and thresholds to 0; the decay factor stays.
    void Reset() noexcept
    {
        FY1 = 0.0f;
        FY2 = 0.0f;
        FState = 0.0f;
        FMaxThreshold = 0.0f;
        FMinThreshold = 0.0f;
    }

    // [audio] Resets the detector when any of its state is NaN or infinite
    // (an infinite threshold would never decay again); finite state stays.
    void ResetIfNotFinite() noexcept
    {
        if (!(std::isfinite(FY1) && std::isfinite(FY2) && std::isfinite(FState) &&
              std::isfinite(FMaxThreshold) && std::isfinite(FMinThreshold)))
            Reset();
    }

    // [audio] One sample; returns the state after it (+1, -1 or 0).
    float Process(float x) noexcept
    {
        if (FY1 > FY2 && FY1 > x && FY1 > 0.0f)
        {
            FMaxThreshold *= FDecay;
            if (FY1 > FMaxThreshold)
            {
                FMaxThreshold = FY1;
                FState = 1.0f;
            }
        }
        else if (FY1 < FY2 && FY1 < x && FY1 < 0.0f)
        {
            FMinThreshold *= FDecay;
            if (FY1 < FMinThreshold)
            {
                FMinThreshold = FY1;
                FState = -1.0f;
            }
        }
        FY2 = FY1;
        FY1 = x;
        return FState;
    }

    float State() const noexcept { return FState; }
    float Decay() const noexcept { return FDecay; }
    float MaxThreshold() const noexcept { return FMaxThreshold; }
    float MinThreshold() const noexcept { return FMinThreshold; }

private:
    float FY1 = 0.0f; // previous sample
    float FY2 = 0.0f; // the sample before it
    float FState = 0.0f;
    float FDecay;
    float FMaxThreshold = 0.0f;
    float FMinThreshold = 0.0f;
};

} // namespace quillorn
