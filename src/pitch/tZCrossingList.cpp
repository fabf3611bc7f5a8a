#include "pitch/tZCrossingList.h"

#include <cmath>

namespace quillorn
{

void tZCrossingList::Clear() noexcept
{
    FNewest = -1;
    FPositions.fill(-1);
    FAreas.fill(0.0f);
}

int32_t tZCrossingList::BestPosition() const noexcept
{
    // Starting below every magnitude, an empty slot 0 yields its position -1.
    float best = -1.0f;
    int32_t result = -1;
    for (std::size_t i = 0; i < FAreas.size(); ++i)
    {
        const float magnitude = std::fabs(FAreas[i]);
        if (magnitude > best)
        {
            best = magnitude;
            result = FPositions[i];
        }
    }
    return result;
}

} // namespace quillorn
