/*
 * Keeps an integer and its normalised value in step from either side, SetValue deriving the
 * integer and SetInt the normalised value.
 */
#include "params/tScaledIntParam.h"

#include "platform/core/Rounding.h"

#include <cmath>
#include <utility>

namespace quillorn
{

tScaledIntParam::tScaledIntParam(std::string name, int32_t min, int32_t max)
    : tBaseParam(std::move(name)), FMin(min), FMax(max)
{
}

void tScaledIntParam::SetValue(float v) noexcept
{
    StoreValue(v);
    // Widened before subtracting, since Max - Min can overflow int32_t.
    const long double min = FMin;
    const long double max = FMax;
    // With 1..8, v = 0.5 gives 4.5, stored as 4.
    FIntValue.store(RoundToInt32((max - min) * v + min), std::memory_order_relaxed);
}

std::string tScaledIntParam::GetText() const
{
    return std::to_string(IntValue());
}

void tScaledIntParam::SetInt(int32_t i) noexcept
{
    FIntValue.store(i, std::memory_order_relaxed);
    const long double span = static_cast<long double>(FMax) - FMin;
    // An integer span is 0 or at least 1 in size, so this skips only Min == Max, avoiding division
    // by zero.
    if (std::fabs(span) > 0.000001L)
        StoreValue(ToSingle((static_cast<long double>(i) - FMin) / span));
}

} // namespace quillorn
