#include "dsp/tBufferCalculator.h"

#include <algorithm>

namespace quillorn
{

tBufferCalculator::tBufferCalculator()
{
    Grow();
    Calculate(200, 128, 32);
}

void tBufferCalculator::Grow()
{
    FCapacity += TableStep;
    const auto size = static_cast<size_t>(FCapacity);
    FFrameStart.resize(size);
    FFrameLength.resize(size);
    FCarryStart.resize(size);
    FCarryLength.resize(size);
}

void tBufferCalculator::Calculate(int32_t blockLength, int32_t frameSize, int32_t overlap)
{
    const int32_t L = blockLength;
    const int32_t S = frameSize;
    const int32_t V = overlap;
    if (L == FBlockLength && S == FFrameSize && V == FOverlap)
        return;
    FBlockLength = L;
    FFrameSize = S;
    FOverlap = V;
    FShortage = std::max(0, S - L);
    FFrameCount = 0;
    int32_t pos = 0;
    int32_t k;
    do
    {
        k = ++FFrameCount;
        if (k >= FCapacity - 1)
            Grow();
        FFrameStart[k] = pos;
        FFrameLength[k] = S - V;
        const int32_t e = FFrameStart[k] + FFrameLength[k] - L;
        if (e > 0)
            FFrameLength[k] -= e;
        if (k > 1)
        {
            // The samples just before this frame's new ones fill it up to S.
            FCarryLength[k - 1] = S - FFrameLength[k];
            FCarryStart[k - 1] = FFrameStart[k] - FCarryLength[k - 1];
            if (FCarryStart[k - 1] < 0)
            {
                FCarryLength[k - 1] += FCarryStart[k - 1];
                FCarryStart[k - 1] = 0;
            }
        }
        pos += FFrameLength[k];
        // A frame without new samples would repeat for ever (an overlap of a
        // whole frame or more); the layout ends with it.
    } while (pos < L - 1 && FFrameLength[k] > 0);
    FCarryLength[k] = V;
    FCarryStart[k] = L - V;
    if (FCarryStart[k] < 0)
    {
        FCarryLength[k] += FCarryStart[k];
        FCarryStart[k] = 0;
    }
}

} // namespace quillorn
