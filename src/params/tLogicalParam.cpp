/*
 * Keeps a switch and its normalised value in step, whichever is set.
 */
#include "params/tLogicalParam.h"

#include <utility>

namespace quillorn
{

tLogicalParam::tLogicalParam(std::string name) : tBaseParam(std::move(name)) {}

void tLogicalParam::SetValue(float v) noexcept
{
    // Kept as given: 0.7 stays 0.7, whereas SetFlag leaves exactly 1 or 0.
    StoreValue(v);
    FFlag.store(v > 0.5f, std::memory_order_relaxed);
}

std::string tLogicalParam::GetText() const
{
    return Flag() ? "Yes" : "No";
}

void tLogicalParam::SetFlag(bool flag) noexcept
{
    FFlag.store(flag, std::memory_order_relaxed);
    StoreValue(flag ? 1.0f : 0.0f);
}

} // namespace quillorn
