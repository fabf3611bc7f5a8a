/*
 * Keeps a mode code and its normalised value together.
 */
#include "params/tOscCombParam.h"

#include "params/ParamText.h"
#include "platform/core/Rounding.h"

#include <utility>

namespace quillorn
{

tOscCombParam::tOscCombParam(std::string name) : tBaseParam(std::move(name)) {}

void tOscCombParam::SetValue(float v) noexcept
{
    StoreValue(v);
    // 0.5 gives 1 and 0.75 gives 2, but 0.25 is a half and goes to 0.
    FMode.store(LowByteOfRound(static_cast<long double>(v) * 2.0L), std::memory_order_relaxed);
}

std::string tOscCombParam::GetText() const
{
    return OscCombToText(Mode());
}

void tOscCombParam::SetMode(uint8_t mode) noexcept
{
    FMode.store(mode, std::memory_order_relaxed);
    // Code 255 reads as -1 and gives -0.5, which SetValue turns back into 255.
    StoreValue(static_cast<float>(static_cast<int8_t>(mode)) / 2.0f);
}

} // namespace quillorn
