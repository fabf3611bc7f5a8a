/*
 * Holds a waveform code and its normalised value, half the code; SetWaveIndex goes through
 * SetValue, while SetWave stores the byte directly.
 */
#include "params/tWaveFormParam.h"

#include "params/ParamText.h"
#include "platform/core/Rounding.h"

#include <utility>

namespace quillorn
{

tWaveFormParam::tWaveFormParam(std::string name) : tBaseParam(std::move(name)) {}

void tWaveFormParam::SetValue(float v) noexcept
{
    StoreValue(v);
    // 0.75 gives 1.5, a tie that rounds to 2.
    FWave.store(LowByteOfRound(static_cast<long double>(v) * 2.0L), std::memory_order_relaxed);
}

std::string tWaveFormParam::GetText() const
{
    return WaveToText(Wave());
}

void tWaveFormParam::SetWave(uint8_t wave) noexcept
{
    FWave.store(wave, std::memory_order_relaxed);
    // Code 255 reads as -1 and gives -0.5, which SetValue turns back into 255.
    StoreValue(static_cast<float>(static_cast<int8_t>(wave)) / 2.0f);
}

void tWaveFormParam::SetWaveIndex(int32_t index) noexcept
{
    SetValue(ToSingle(static_cast<long double>(index) / 2.0L));
}

} // namespace quillorn
