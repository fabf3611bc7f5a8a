#pragma once
// Mixing of two colours channel by channel, used by the knob's tick shading and
// the painted panel's gradient. [any], no allocation.

#include "platform/ui/TColour.h"

namespace quillorn
{

// The colour a fraction t = (v - lo) / (hi - lo) of the way from c1 to c2
// (t = 0 when hi = lo): each 8-bit channel becomes c1 + trunc((c2 - c1) * t),
// truncated toward zero and kept to 8 bits, so a t outside 0..1 wraps within
// its own channel and never reaches a neighbouring one.
TColour BlendColour(TColour c1, TColour c2, double lo, double hi, double v) noexcept;

} // namespace quillorn
