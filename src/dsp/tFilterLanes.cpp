/*
 * Runs the stepped Cascade with an identity step, which needs no stepped array.
 */
#include "dsp/tFilterLanes.h"

namespace quillorn
{

void tFilterLanes::Cascade(tFilter& first, tFilter& second, float* x, float* between,
                           int32_t n) noexcept
{
    tNoStep none;
    Cascade(first, second, x, between, nullptr, n, none);
}

} // namespace quillorn
