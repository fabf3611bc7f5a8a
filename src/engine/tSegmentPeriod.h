#pragma once
// The period, in whole samples, at a sample of one segment between two
// control points a and b: round(a.Period + t x (b.Period - a.Period)) with
// t = (s - a.Position) / (b.Position - a.Position), or t = 0 without glide,
// halves to even. t and the sum are formed in extended precision, as the
// oscillators and the swept filter need them: in single or double precision
// a sum just off a half can land on it and round the other way.
//
// Thread: [audio]; a value object made per segment, nothing allocates.

#include "engine/tControlPoint.h"
#include "platform/core/Rounding.h"

#include <cmath>
#include <cstdint>

namespace quillorn
{

// Position of sample s within the segment [p0, p1), 0..1 (0 for a segment of
// no length).
inline float SegmentFraction(int32_t s, int32_t p0, int32_t p1) noexcept
{
    return p1 != p0 ? static_cast<float>(s - p0) / static_cast<float>(p1 - p0) : 0.0f;
}

class tSegmentPeriod
{
public:
    tSegmentPeriod(const tControlPoint& a, const tControlPoint& b, bool glide) noexcept
        : FStart(a.Period), FDelta(static_cast<long double>(b.Period) - a.Period),
          FFirst(a.Position), FLength(static_cast<long double>(b.Position) - a.Position)
    {
        // A segment without glide, of equal periods or of no length has one
        // period throughout (t x 0 is 0 for every t of the segment).
        FConstant = !glide || FDelta == 0.0L || b.Position == a.Position;
        FConstantPeriod = RoundToInt32(FStart + 0.0L * FDelta);
        if (!FConstant)
            FSlope = static_cast<double>(FDelta / FLength);
        FStartDouble = static_cast<double>(FStart);
    }

    // The rounded period at sample s of the segment.
    int32_t At(int32_t s) const noexcept
    {
        if (FConstant)
            return FConstantPeriod;
        // The sum in double, a + (s - p0) x (d / L), lies within 2^-49 x
        // (|a| + |q| + 1) of the extended one. Farther than 2^-40 x that from
        // a half, both round to the same whole number, so only sums near a
        // half need the extended arithmetic.
        const double a = FStartDouble;
        const double q = static_cast<double>(s - FFirst) * FSlope;
        const double v = a + q;
        if (std::fabs(v) < 1073741824.0)
        {
            const int32_t whole = static_cast<int32_t>(v); // toward zero
            const double fraction = v - static_cast<double>(whole);
            const double margin = (std::fabs(a) + std::fabs(q) + 1.0) * 0x1p-40;
            const double fromHalf = std::fabs(fraction) - 0.5;
            if (std::fabs(fromHalf) > margin)
                return fromHalf < 0.0 ? whole : (v < 0.0 ? whole - 1 : whole + 1);
        }
        const long double t = static_cast<long double>(s - FFirst) / FLength;
        return RoundToInt32(FStart + t * FDelta);
    }

private:
    long double FStart;
    long double FDelta;
    int32_t FFirst;
    long double FLength;
    double FSlope = 0.0;
    double FStartDouble = 0.0;
    bool FConstant = false;
    int32_t FConstantPeriod = 0;
};

} // namespace quillorn
