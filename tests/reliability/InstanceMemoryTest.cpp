// One effect instance stays under 512 KiB of heap: made as the library makes
// it, at 44100 and 96000 Hz, through every factory preset with either pitch
// detector, streaming stereo float host blocks up to 8192 frames (the longest
// hosts commonly send). The bytes are counted by this program's operator new
// (HeapBytes.cpp): every allocation, the instance itself included. Longer
// host blocks take more, as the effect keeps copies of a whole host block.

#include "reliability/InstanceHeap.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

constexpr size_t Limit = 512 * 1024;

TEST(InstanceMemory, StaysUnderTheLimitAtEveryPresetRateAndDetector)
{
    for (const int32_t rate : {44100, 96000})
        for (const int32_t block : {512, 4096, 8192})
            for (const TPitchDetector detector : {pdAsParameters, pdRobust})
                for (int32_t preset = 1; preset <= FactoryPresetCount; ++preset)
                {
                    const size_t bytes = InstanceHeapBytes(rate, preset, block, detector, 0.5);
                    EXPECT_LT(bytes, Limit) << rate << " Hz, blocks of " << block << ", preset "
                                            << preset << ", " << PitchDetectorName(detector);
                }
}

// The count itself: what an instance holds shows in full, and is given back
// (after a first instance has built what the process keeps for all).
TEST(InstanceMemory, TheCountSeesAnInstanceAndItsRelease)
{
    delete new tQuillorn();
    const size_t before = HeapBytesInUse();
    RestartHeapPeak();
    auto* fx = new tQuillorn();
    EXPECT_GE(HeapBytesPeak() - before, sizeof(tQuillorn));
    delete fx;
    EXPECT_EQ(HeapBytesInUse(), before);
}

} // namespace
} // namespace quillorn
