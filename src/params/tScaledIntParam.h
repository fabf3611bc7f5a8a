#pragma once
// tScaledIntParam: an integer parameter mapped from the normalised value onto
// Min..Max with rounding (octaves, filter pole pairs). Neither direction
// clamps: values outside 0..1 give integers outside the range and SetInt
// stores any integer. Threads as tBaseParam.

#include "params/tBaseParam.h"

#include <cstdint>

namespace quillorn
{

class tScaledIntParam final : public tBaseParam
{
public:
    tScaledIntParam(std::string name, int32_t min, int32_t max);

    // [any] IntValue := round((Max - Min) x v + Min), halves to even; NaN
    // gives 0 and results beyond the 32-bit range saturate.
    void SetValue(float v) noexcept override;

    // [ui] IntValue as a signed decimal integer.
    std::string GetText() const override;

    // [any] IntValue := i; Value := (i - Min) / (Max - Min) when the range is
    // not empty, otherwise Value is left as it was.
    void SetInt(int32_t i) noexcept;

    // [any] The typed value; 0 until a value is set (possibly outside Min..Max).
    int32_t IntValue() const noexcept { return FIntValue.load(std::memory_order_relaxed); }
    int32_t Min() const noexcept { return FMin; }
    int32_t Max() const noexcept { return FMax; }

private:
    std::atomic<int32_t> FIntValue{0};
    const int32_t FMin;
    const int32_t FMax;

    static_assert(std::atomic<int32_t>::is_always_lock_free);
};

} // namespace quillorn
