// Nothing is allocated while streaming once the buffers have grown to the
// longest block.

#include "common/HeapBytes.h"
#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "engine/tFixedLatencyEffect.h"
#include "engine/tQuillorn.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// Streams test tones and expects HeapAllocations() to read the same before and after. The first
// test feeds tQuillorn 16-bit stereo in place and takes its baseline after a warm-up in which
// buffers may grow. The second runs tFixedLatencyEffect from one buffer to another with its
// baseline right after Activate(), so there is no warm-up. Both make their own vectors before the
// baseline, or those would be counted too.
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
    // The first block picks the mode for the whole run: at 44100 Hz up to 2458 frames re-block, so
    // 512 and 256 do, while 8192 runs direct.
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
        // Two channels of the longest block in the cases, 8192 frames; a longer block there needs
        // a larger buffer here.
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
        // Each length has to pass before the baseline, including the longest, which comes last in
        // some cases.
        run(2);
        const long before = HeapAllocations();
        run(6);
        EXPECT_EQ(HeapAllocations() - before, 0);
    }
}

// The fixed-latency adapter sizes everything when it is made: not even its
// first blocks allocate, at any rate factor, with host blocks of any length.
TEST(Allocation, NoneFromTheFirstBlockOfTheFixedLatencyAdapter)
{
    // These rates give the rate factors 1, 2 and 4.
    for (const int32_t rate : {44100, 96000, 192000})
        for (const float blend : {0.0f, 0.8f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, blend " << blend);
            tFixedLatencyEffect fx(rate);
            fx.SetParameter(14, blend);
            fx.SetParameter(24, blend > 0.0f ? 0.0f : 1.0f);
            // The robust detector with the spectral stage, the default without.
            fx.Effect().SetPitchDetector(blend > 0.0f ? pdRobust : pdAsParameters);
            fx.Activate();
            const std::vector<float> tone = HarmonicTone(220.0, rate, rate, 0.5);
            std::vector<float> out(tone.size());
            const long before = HeapAllocations();
            // The longest block, 30000, follows short ones, so a buffer sized by the blocks seen
            // so far would have to grow here. All lengths stay below the tone's one second.
            for (const int32_t n : {1, 512, 30000, 4096, 20000})
                fx.Process(tone.data(), out.data(), std::min<int32_t>(n, rate));
            fx.SetParameter(3, 0.25f); // the scale, rebuilt on the audio thread
            fx.Process(tone.data(), out.data(), rate);
            // Stopping and restarting falls inside the counted span, so it may not allocate
            // either.
            fx.Deactivate();
            fx.Activate();
            fx.Process(tone.data(), out.data(), rate);
            EXPECT_EQ(HeapAllocations() - before, 0);
        }
}

} // namespace
} // namespace quillorn
