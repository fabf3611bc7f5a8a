/*
 * Maps the normalised value linearly onto a real range and keeps the result, which GetText formats
 * without recomputing it.
 */
#include "params/tScaledRealParam.h"

#include "params/ParamText.h"
#include "platform/core/Rounding.h"

#include <utility>

namespace quillorn
{

tScaledRealParam::tScaledRealParam(std::string name, float min, float max)
    : tBaseParam(std::move(name)), FMin(min), FMax(max)
{
}

void tScaledRealParam::SetValue(float v) noexcept
{
    StoreValue(v);
    const long double min = FMin;
    const long double max = FMax;
    // With 20..220, v = 0.25 gives 70; Min above Max simply reverses the direction.
    FScaled.store(ToSingle((max - min) * v + min), std::memory_order_relaxed);
}

std::string tScaledRealParam::GetText() const
{
    return RealToText(Scaled());
}

} // namespace quillorn
