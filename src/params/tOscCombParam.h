#pragma once
// tOscCombParam: how the two oscillators combine, 0 mixer, 1 frequency
// modulation of oscillator 1 by oscillator 2, 2 ring modulation, carried in
// the normalised value as mode / 2. Codes outside 0..2 are kept as they are
// and have no text. Threads as tBaseParam.

#include "params/tBaseParam.h"

#include <cstdint>

namespace quillorn
{

class tOscCombParam final : public tBaseParam
{
public:
    explicit tOscCombParam(std::string name);

    // [any] Mode := low byte of round(v x 2), halves to even (NaN gives 0).
    void SetValue(float v) noexcept override;

    // [ui] "Mixer", "FM 1<-2", "Ring mod", or empty for other codes.
    std::string GetText() const override;

    // [any] Mode := mode; Value := mode / 2, the code read as a signed byte.
    void SetMode(uint8_t mode) noexcept;

    // [any] The typed value; 0 until a value is set.
    uint8_t Mode() const noexcept { return FMode.load(std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> FMode{0};
};

} // namespace quillorn
