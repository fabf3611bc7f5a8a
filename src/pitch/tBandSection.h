#pragma once
// tBandSection: one biquad section of the pitch tracker's band-limiting, a
// tFilter's design with the history kept beside it in plain fields, so that
// the tracker can run all its sections side by side in vector lanes and
// store their histories back. Process performs tFilter::Process's arithmetic
// operation for operation for the designs the tracker uses (low-pass and
// high-pass, whose third feed-forward coefficient equals b0) and for a
// section not designed yet (a gain of 0), so both give the same bits. The
// design's own history stays unused.
//
// Thread: [audio]; a plain value object, nothing allocates.

#include "dsp/tFilter.h"

#include <cmath>
#include <cstdint>

namespace quillorn
{

class tBandSection
{
public:
    // [audio] Designs the section as tFilter::SetParams does; the history
    // stays.
    void SetParams(int32_t sampleRate, uint8_t kind, float frequency, float q,
                   float gainDb) noexcept
    {
        FDesign.SetParams(sampleRate, kind, frequency, q, gainDb);
    }

    // [any] The design: kind, settings and coefficients.
    const tFilter& Design() const noexcept { return FDesign; }

    // [any] Whether the section has the second-order form of the low- and
    // high-pass designs (otherwise it is not designed yet: a gain of 0).
    bool SecondOrder() const noexcept
    {
        const uint8_t kind = FDesign.Kind();
        return kind == ftLowPass || kind == ftHighPass || kind == ftNotch;
    }

    // [audio] One sample in, one out.
    float Process(float x) noexcept
    {
        const double in = x;
        double y;
        if (SecondOrder())
            y = FDesign.B0() * in + FDesign.B1() * double(X1) + FDesign.B0() * double(X2) -
                FDesign.A1() * double(Y1) - FDesign.A2() * double(Y2) - tFilter::OutputOffset;
        else
            y = FDesign.B0() * in - tFilter::OutputOffset;
        const float out = static_cast<float>(y);
        Y2 = Y1;
        Y1 = out;
        X2 = X1;
        X1 = x;
        return out;
    }

    // [audio] Clears the history; the design stays.
    void Reset() noexcept { X1 = X2 = Y1 = Y2 = 0.0f; }
    // [audio] Clears the history when any of it is NaN or infinite.
    void ResetIfNotFinite() noexcept
    {
        if (!Finite())
            Reset();
    }
    bool Finite() const noexcept
    {
        return std::isfinite(X1) && std::isfinite(X2) && std::isfinite(Y1) && std::isfinite(Y2);
    }

    // The history: the last two inputs and outputs.
    float X1 = 0.0f;
    float X2 = 0.0f;
    float Y1 = 0.0f;
    float Y2 = 0.0f;

private:
    tFilter FDesign;
};

} // namespace quillorn
