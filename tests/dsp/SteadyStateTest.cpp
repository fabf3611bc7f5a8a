// Once sized, the building blocks process block after block without touching
// the heap.

#include "common/HeapBytes.h"
#include "dsp/FrequencyAnalysis.h"
#include "dsp/TChannel.h"
#include "dsp/tBufferCalculator.h"
#include "dsp/tFilter.h"
#include "dsp/tLimiter.h"
#include "dsp/tSmartBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quillorn
{
namespace
{

// Counts heap allocations around a whole processing chain: load, filter and limit, frame, detect
// the period, transform there and back, write, store. One block may allocate while the buffers
// grow; the twenty after it must leave the count unchanged.
TEST(SteadyState, ProcessingBlocksDoesNotAllocate)
{
    const int32_t L = 2458;
    const int32_t S = 2048;
    std::vector<int16_t> host(2 * size_t(L));
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = int16_t(8000.0 * std::sin(0.01 * double(i)));
    // Built far smaller than a block, so the first block has to grow them.
    tSmartBuffer input(false, 8);
    tSmartBuffer output(false, 8);
    TChannel channel(true, 0.375f, 0.0625f, S);
    tBufferCalculator calculator;
    tFilter filter;
    tLimiter limiter(44100, 0.7f, 0.025f, 40.0f, 1.0f, true);
    std::vector<float> frame(size_t(S) + 2);

    // Every call uses the same L and S, since a longer block could rightly need more memory. The
    // result goes back into host and is the next block's input.
    const auto block = [&]
    {
        input.LoadFromHost(host.data(), fmtPCM16, 2, L, false);
        output.SetLength(L);
        filter.SetParams(44100, ftHighPass, 60.0f, 0.7f, 0.0f);
        for (int32_t i = 0; i < L; ++i)
            input.Left()[i] = limiter.Process(filter.Process(input.Left()[i]));
        calculator.Calculate(L, S, 768);
        for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        {
            channel.LoadFrame(calculator, k, input, true);
            // ConditionFrame and AutoCorrelate overwrite their input, so the period is sought in a
            // copy and the channel's frame stays intact for the transform.
            std::copy_n(channel.Data().Left(), S, frame.begin());
            ConditionFrame(frame.data(), S);
            AutoCorrelate(frame.data(), S);
            FindPeriod(frame.data(), S, 44100, 80, 1000);
            float* data = channel.Data().Left();
            RealFFT(data, S / 2, 1);
            UnpackNyquist(data, S);
            PackNyquist(data, S);
            RealFFT(data, S / 2, -1);
            // The forward and inverse transforms together multiply by S / 2 = 1024, which this
            // call divides out again.
            channel.ScaleFrame(true, 1, 1.0f);
            channel.WriteFrame(calculator, k, output, 2);
        }
        output.StoreToHost(host.data(), fmtPCM16, 2, L);
    };
    const long start = testing::HeapAllocations();
    block(); // the first block sizes the buffers
    const long before = testing::HeapAllocations();
    // Without this check, a counter that never moved would let the final comparison with 0 pass.
    EXPECT_GT(before - start, 0); // the counter sees them
    for (int n = 0; n < 20; ++n)
        block();
    EXPECT_EQ(testing::HeapAllocations() - before, 0);
}

} // namespace
} // namespace quillorn
