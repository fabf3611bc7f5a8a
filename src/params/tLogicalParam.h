#pragma once
// tLogicalParam: a switch, on when the normalised value is strictly above 0.5.
// Threads as tBaseParam.

#include "params/tBaseParam.h"

namespace quillorn
{

class tLogicalParam final : public tBaseParam
{
public:
    explicit tLogicalParam(std::string name);

    // [any] Flag := v > 0.5 (NaN gives false).
    void SetValue(float v) noexcept override;

    // [ui] "Yes" or "No".
    std::string GetText() const override;

    // [any] Flag := flag; Value := 1 or 0.
    void SetFlag(bool flag) noexcept;

    // [any] The typed value; false until a value is set.
    bool Flag() const noexcept { return FFlag.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> FFlag{false};

    static_assert(std::atomic<bool>::is_always_lock_free);
};

} // namespace quillorn
