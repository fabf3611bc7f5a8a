#pragma once
// tBaseParam: one parameter of the effect, seen by the host as a normalised
// single-precision value (nominally 0..1, never clamped) and kept by each kind
// beside a typed value that the signal processing reads.
//
// Threads: the user-interface thread (or the host's parameter thread) sets
// values while the streaming thread reads them, so the normalised value and
// every typed value are relaxed atomics of at most 32 bits; SetValue writes
// the normalised value first and the typed value after it. Names and ranges
// never change after construction.

#include <atomic>
#include <string>

namespace quillorn
{

class tBaseParam
{
public:
    explicit tBaseParam(std::string name);
    virtual ~tBaseParam() = default;

    tBaseParam(const tBaseParam&) = delete;
    tBaseParam& operator=(const tBaseParam&) = delete;

    // [any] Stores the normalised value and derives the typed value from it.
    virtual void SetValue(float v) noexcept;

    // [ui] The typed value as display text.
    virtual std::string GetText() const = 0;

    // [any] The normalised value as last set; 0 after construction.
    float Value() const noexcept { return FValue.load(std::memory_order_relaxed); }

    // [any] The stored name (12 characters, blank-padded, for this effect's set).
    const std::string& Name() const noexcept { return FName; }

protected:
    void StoreValue(float v) noexcept { FValue.store(v, std::memory_order_relaxed); }

private:
    std::atomic<float> FValue{0.0f};
    const std::string FName;

    static_assert(std::atomic<float>::is_always_lock_free);
};

} // namespace quillorn
