// Nothing is allocated while streaming once the buffers have grown to the
// longest block.

#include "common/CountingNew.h"
#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "engine/tQuillorn.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

TEST(Allocation, NoneWhileStreamingAfterWarmUp)
{
    struct Case
    {
        const char* preset; // blend on or off
        float blend;
        float zeroCrossings;
        std::vector<int32_t> blocks;
        TPitchDetector detector = pdAsParameters;
    };
    const Case cases[] = {
        {"re-blocking, morph", 0.8f, 0.0f, {512, 64, 2000, 1, 4096}},
        {"re-blocking, zero crossings", 0.0f, 1.0f, {256, 1000}},
        {"direct, morph", 0.8f, 0.0f, {8192, 3000, 100, 8192}},
        {"re-blocking, robust detector", 0.0f, 0.0f, {512, 64, 2000}, pdRobust},
        {"direct, robust detector, morph", 0.8f, 1.0f, {8192, 3000, 100, 8192}, pdRobust},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        tQuillorn fx;
        const TWaveFormatEx format = WaveFormat(1, 2, 44100, 16);
        fx.SetInputFormat(&format);
        fx.SetParameter(14, c.blend);
        fx.SetParameter(24, c.zeroCrossings);
        fx.SetPitchDetector(c.detector);
        const std::vector<float> tone = HarmonicTone(220.0, 44100, 44100 * 4, 0.5);
        std::vector<int16_t> data(2 * 8192);
        size_t pos = 0;
        auto run = [&](int rounds)
        {
            for (int r = 0; r < rounds; ++r)
                for (int32_t n : c.blocks)
                {
                    for (int32_t i = 0; i < n; ++i)
                        data[static_cast<size_t>(2 * i)] = data[static_cast<size_t>(2 * i + 1)] =
                            static_cast<int16_t>(
                                tone[(pos + static_cast<size_t>(i)) % tone.size()] * 30000.0f);
                    pos += static_cast<size_t>(n);
                    fx.TransformInPlace(data.data(), n);
                }
        };
        run(2);
        const long before = HeapAllocations();
        run(6);
        EXPECT_EQ(HeapAllocations() - before, 0);
    }
}

} // namespace
} // namespace quillorn
