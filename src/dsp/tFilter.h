#pragma once
// tFilter: one biquad section in direct form I, designed as one of eight kinds
// from a frequency in Hz, a Q and a gain in dB (the audio-equaliser cookbook
// designs, with a gain factor on every kind).
//
// Designs always use the fixed design rate of 44100 Hz; the rate passed to
// SetParams only takes part in the test for an unchanged call, so at another
// host rate every frequency is realised scaled by host rate / 44100. Every
// output of a designed kind carries a constant offset of -1e-20, which keeps
// the recursion away from denormals. Coefficients and history are 32-bit
// floats; the output sum is formed in double.
//
// Threads: SetParams, Process and Reset belong to the thread that runs the
// filter (normally the audio thread); nothing here allocates or locks.

#include "dsp/tFilterBase.h"

#include <cmath>
#include <cstdint>

namespace quillorn
{

enum TFilterKind : uint8_t
{
    ftGain = 0,
    ftLowPass,
    ftHighPass,
    ftBandPass,
    ftNotch,
    ftLowShelf,
    ftHighShelf,
    ftPeaking,
};

class tFilter final : public tFilterBase
{
public:
    // The rate every design is made for.
    static constexpr int32_t DesignRate = 44100;
    // Subtracted from every output of a designed kind.
    static constexpr double OutputOffset = 1e-20;

    tFilter() noexcept = default;

    // [audio] Designs the coefficients for kind (a TFilterKind; a code above 7
    // is stored and designs nothing) at 44100 Hz. Returns at once when all
    // five arguments equal the stored settings, the rate comparing against
    // 44100. Never touches the history, so a running filter can be redesigned.
    void SetParams(int32_t sampleRate, uint8_t kind, float frequency, float q,
                   float gainDb) noexcept
    {
        if (!Unchanged(sampleRate, kind, frequency, q, gainDb))
            SetParams(sampleRate, kind, frequency, q, gainDb, GainFactor(kind, gainDb));
    }
    // [audio] The same with the gain factor already worked out, as
    // GainFactor(kind, gainDb) gives it: for a caller that redesigns often at
    // one gain.
    void SetParams(int32_t sampleRate, uint8_t kind, float frequency, float q, float gainDb,
                   double gainFactor) noexcept;
    // [any] The amplitude factor a design of kind takes from gainDb:
    // 10^(gainDb / 20), or 10^(gainDb / 40) for the shelves and the peaking
    // kind.
    static double GainFactor(uint8_t kind, float gainDb) noexcept
    {
        const bool half = kind == ftLowShelf || kind == ftHighShelf || kind == ftPeaking;
        return std::pow(10.0, double(gainDb) / (half ? 40.0 : 20.0));
    }

    // Takes over another filter's settings and coefficients, keeping this
    // filter's history: the same as the SetParams calls that made source's
    // design, for a filter that has had the same calls so far. [audio]
    void CopyDesign(const tFilter& source) noexcept
    {
        FC0 = source.FC0;
        FA1 = source.FA1;
        FA2 = source.FA2;
        FB0 = source.FB0;
        FB1 = source.FB1;
        FB2 = source.FB2;
        FFrequency = source.FFrequency;
        FQ = source.FQ;
        FGainDb = source.FGainDb;
        FKind = source.FKind;
    }

    // [audio] One sample in, one out.
    float Process(float x) noexcept override
    {
        const double in = x;
        double y;
        switch (FKind)
        {
        case ftGain:
            y = FB0 * in - OutputOffset;
            break;
        case ftLowPass:
        case ftHighPass:
        case ftNotch:
            return ProcessSymmetric(x);
        case ftBandPass:
            // No x1 term; the third feed-forward coefficient is -b0.
            y = FB0 * in - FB0 * double(FX2) - FA1 * double(FY1) - FA2 * double(FY2) - OutputOffset;
            break;
        case ftLowShelf:
        case ftHighShelf:
            y = FB0 * in + FB1 * double(FX1) + FB2 * double(FX2) - FA1 * double(FY1) -
                FA2 * double(FY2) - OutputOffset;
            break;
        case ftPeaking:
            // The middle feed-forward coefficient equals a1.
            y = FB0 * in + FA1 * double(FX1) + FB2 * double(FX2) - FA1 * double(FY1) -
                FA2 * double(FY2) - OutputOffset;
            break;
        default:
            y = 0.0;
            break;
        }
        return Shift(x, static_cast<float>(y));
    }

    // [audio] Process for a filter known to be a low-pass, high-pass or
    // notch: the same arithmetic without the choice of kind.
    float ProcessSymmetric(float x) noexcept
    {
        // The third feed-forward coefficient equals b0.
        const double in = x;
        const double y = FB0 * in + FB1 * double(FX1) + FB0 * double(FX2) - FA1 * double(FY1) -
                         FA2 * double(FY2) - OutputOffset;
        return Shift(x, static_cast<float>(y));
    }

    // [audio] Sets the history, for a caller that ran the recursion itself
    // (the same arithmetic as Process, several sections side by side).
    void SetHistory(float x1, float x2, float y1, float y2) noexcept
    {
        FX1 = x1;
        FX2 = x2;
        FY1 = y1;
        FY2 = y2;
    }

    // [audio] Clears the history; coefficients and settings stay.
    void Reset() noexcept override { FX1 = FX2 = FY1 = FY2 = 0.0f; }
    // [audio] Clears the history when any of it is NaN or infinite, which
    // the recursion would otherwise keep for good; a finite history stays as
    // it is.
    void ResetIfNotFinite() noexcept
    {
        if (!Finite())
            Reset();
    }
    // [any] Whether the whole history is finite.
    bool Finite() const noexcept
    {
        return std::isfinite(FX1) && std::isfinite(FX2) && std::isfinite(FY1) && std::isfinite(FY2);
    }

    // [any] The history.
    float X1() const noexcept { return FX1; }
    float X2() const noexcept { return FX2; }
    float Y1() const noexcept { return FY1; }
    float Y2() const noexcept { return FY2; }
    // [any] The coefficients; a1 and a2 are already divided by a0, c0 = 1/a0.
    float C0() const noexcept { return FC0; }
    float A1() const noexcept { return FA1; }
    float A2() const noexcept { return FA2; }
    float B0() const noexcept { return FB0; }
    float B1() const noexcept { return FB1; }
    float B2() const noexcept { return FB2; }
    // [any] The stored settings.
    float Frequency() const noexcept { return FFrequency; }
    float Q() const noexcept { return FQ; }
    float GainDb() const noexcept { return FGainDb; }
    uint8_t Kind() const noexcept { return FKind; }
    int32_t DesignSampleRate() const noexcept { return FDesignSampleRate; }

private:
    // Moves the histories on by one sample: x in, out out; returns out.
    float Shift(float x, float out) noexcept
    {
        FY2 = FY1;
        FY1 = out;
        FX2 = FX1;
        FX1 = x;
        return out;
    }

    bool Unchanged(int32_t sampleRate, uint8_t kind, float frequency, float q,
                   float gainDb) const noexcept
    {
        return frequency == FFrequency && q == FQ && gainDb == FGainDb && kind == FKind &&
               sampleRate == FDesignSampleRate;
    }

    float FX1 = 0.0f;
    float FX2 = 0.0f;
    float FY1 = 0.0f;
    float FY2 = 0.0f;
    float FC0 = 0.0f;
    float FA1 = 0.0f;
    float FA2 = 0.0f;
    float FB0 = 0.0f;
    float FB1 = 0.0f;
    float FB2 = 0.0f;
    float FFrequency = 0.0f;
    float FQ = 0.0f;
    float FGainDb = 0.0f;
    uint8_t FKind = ftGain;
    int32_t FDesignSampleRate = DesignRate;
};

} // namespace quillorn
