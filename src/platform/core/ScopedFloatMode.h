#pragma once
// The floating-point environment the library computes in: every exception
// masked, round to nearest with ties to even, x87 at extended (64-bit mantissa)
// precision, SSE without flush-to-zero or denormals-are-zero. The tiny offsets
// in the DSP code are its denormal policy, so no flush modes are used.
//
// ScopedFloatMode sets that environment on construction and restores the
// caller's x87 control word and MXCSR on destruction, so that a host's own
// arithmetic is never changed by a call into the library. Thread: [any]; the
// modes are per thread.

#include <cstdint>

namespace quillorn
{

struct FloatControl
{
    uint16_t X87 = 0; // x87 control word
    uint32_t Sse = 0; // MXCSR, exception flags included
};

// The library's mode: x87 0x037F (all masked, 64-bit precision, nearest),
// MXCSR 0x1F80 (all masked, nearest, FTZ and DAZ off).
constexpr uint16_t LibraryX87Control = 0x037F;
constexpr uint32_t LibrarySseControl = 0x1F80;

FloatControl ReadFloatControl() noexcept;
void WriteFloatControl(const FloatControl& control) noexcept;

class ScopedFloatMode
{
public:
    ScopedFloatMode() noexcept;
    ~ScopedFloatMode();
    ScopedFloatMode(const ScopedFloatMode&) = delete;
    ScopedFloatMode& operator=(const ScopedFloatMode&) = delete;

private:
    FloatControl FSaved;
};

} // namespace quillorn
