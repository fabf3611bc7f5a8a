#pragma once
// The instruction sets the frequency-domain routines (and the other vector
// paths that follow the same choice) may run on, chosen once at run time from
// what the processor offers. Every kernel performs the very operations of the
// scalar code in the same order, lane by lane, so all of them give identical
// bits; tests pin each one in turn to check that. (Where a divisor is a power
// of two and no quotient can come near the doubles' subnormals, a kernel
// multiplies by the reciprocal, which gives the same double; the period search
// picks the first of the largest values instead of keeping a running best,
// which chooses the same lag.)

#include <cstdint>

namespace quillorn::dsp
{

enum TFrequencyKernel : int32_t
{
    fkScalar,
    fkSse2, // SSE2 doubles, two at a time
    fkAvx,  // AVX doubles, four at a time (64-bit builds)
};

// [any] The kernel in use.
TFrequencyKernel FrequencyKernel() noexcept;
// [any] Whether this build and processor can run the kernel.
bool FrequencyKernelAvailable(TFrequencyKernel kernel) noexcept;
// [ui] Uses the kernel from now on (for tests and benchmarks; an unavailable
// one is ignored).
void UseFrequencyKernel(TFrequencyKernel kernel) noexcept;

} // namespace quillorn::dsp
