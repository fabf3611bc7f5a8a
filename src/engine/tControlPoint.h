#pragma once
// One analysis frame's result: where in the block its pitch and levels are
// reached, the pitch period and the levels. The interface between analysis
// and synthesis.

#include <cstdint>

namespace quillorn
{

struct tControlPoint
{
    int32_t Position = 0;     // sample index in the current block
    float Period = 0.0f;      // pitch period in samples; 0 = no pitch known
    float Level = 0.0f;       // the frame's level, 0..1
    float AmpLevel = 0.0f;    // Level smoothed for the amplitude envelope
    float FilterLevel = 0.0f; // Level smoothed for the filter envelope
};

} // namespace quillorn
