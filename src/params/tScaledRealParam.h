#pragma once
// tScaledRealParam: a real parameter mapped linearly from the normalised value
// onto Min..Max (a frequency in Hz, a detune, a base-10 log gain). Values
// outside 0..1 extrapolate beyond the range. Threads as tBaseParam.

#include "params/tBaseParam.h"

namespace quillorn
{

class tScaledRealParam final : public tBaseParam
{
public:
    tScaledRealParam(std::string name, float min, float max);

    // [any] Scaled := (Max - Min) x v + Min, in extended precision, stored as single.
    void SetValue(float v) noexcept override;

    // [ui] The scaled value as decimal text, "." as the decimal point.
    std::string GetText() const override;

    // [any] The typed value; 0 until a value is set.
    float Scaled() const noexcept { return FScaled.load(std::memory_order_relaxed); }
    float Min() const noexcept { return FMin; }
    float Max() const noexcept { return FMax; }

private:
    std::atomic<float> FScaled{0.0f};
    const float FMin;
    const float FMax;
};

} // namespace quillorn
