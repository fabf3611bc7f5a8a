#pragma once
// tWaveFormParam: an oscillator's waveform, 0 sawtooth, 1 square, 2 triangle,
// carried in the normalised value as code / 2. Codes outside 0..2 (from values
// outside 0..1) are kept as they are and have no text. Threads as tBaseParam.

#include "params/tBaseParam.h"

#include <cstdint>

namespace quillorn
{

class tWaveFormParam final : public tBaseParam
{
public:
    explicit tWaveFormParam(std::string name);

    // [any] Wave := low byte of round(v x 2), halves to even (NaN gives 0).
    void SetValue(float v) noexcept override;

    // [ui] "Sawtooth", "Square", "Triangle", or empty for other codes.
    std::string GetText() const override;

    // [any] Wave := wave; Value := wave / 2, the code read as a signed byte.
    void SetWave(uint8_t wave) noexcept;

    // [any] SetValue(index / 2), so Wave becomes the index's low byte (exact
    // while |index| <= 2^24, where index / 2 is still exact in single precision).
    void SetWaveIndex(int32_t index) noexcept;

    // [any] The typed value; 0 until a value is set.
    uint8_t Wave() const noexcept { return FWave.load(std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> FWave{0};

    static_assert(std::atomic<uint8_t>::is_always_lock_free);
};

} // namespace quillorn
