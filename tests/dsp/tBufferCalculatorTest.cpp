/*
 * Checks how a block of samples is split into overlapping frames, each with a run of new samples
 * and a run carried on to the frame after it. Calculate takes the block length, frame size and
 * overlap; the getters then read the layout by frame number, counted from 1. Layout gathers those
 * getters into rows for ExpectLayout to compare, while the tiling test checks relations between
 * neighbouring frames instead of fixed rows. The last tests cover table growth, index bounds and a
 * hop of zero.
 */
#include "dsp/tBufferCalculator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quillorn
{
namespace
{

// Both starts are sample positions counted from the start of the block. The carry is what this
// frame hands to the next one, not what it received.
struct TFrame
{
    int32_t Start, Length, CarryStart, CarryLength;
};

std::vector<TFrame> Layout(const tBufferCalculator& calculator)
{
    std::vector<TFrame> frames;
    for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        frames.push_back({calculator.FrameStart(k), calculator.FrameLength(k),
                          calculator.CarryStart(k), calculator.CarryLength(k)});
    return frames;
}

void ExpectLayout(const tBufferCalculator& calculator, const std::vector<TFrame>& expected)
{
    const std::vector<TFrame> frames = Layout(calculator);
    // A wrong count leaves this helper before the loop can index past the shorter vector; the
    // calling test still goes on to its next case.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "frame " << i + 1);
        EXPECT_EQ(frames[i].Start, expected[i].Start);
        EXPECT_EQ(frames[i].Length, expected[i].Length);
        EXPECT_EQ(frames[i].CarryStart, expected[i].CarryStart);
        EXPECT_EQ(frames[i].CarryLength, expected[i].CarryLength);
    }
}

TEST(tBufferCalculator, ConstructionLaysOutThePlaceholderBlock)
{
    const tBufferCalculator calculator;
    EXPECT_EQ(calculator.BlockLength(), 200);
    EXPECT_EQ(calculator.FrameSize(), 128);
    EXPECT_EQ(calculator.Overlap(), 32);
    EXPECT_EQ(calculator.TableCapacity(), 20);
    // The hop is 128 - 32 = 96. The third frame has only 200 - 192 = 8 new samples, so the second
    // carries 128 - 8 = 120 instead of 32.
    ExpectLayout(calculator, {{0, 96, 64, 32}, {96, 96, 72, 120}, {192, 8, 168, 32}});
}

TEST(tBufferCalculator, WorkedLayouts)
{
    const struct
    {
        int32_t L;
        int32_t Shortage;
        std::vector<TFrame> Frames;
    } cases[] = {
        // Two frames of 2048; the last one carries the final 768 samples on.
        {2458, 0, {{0, 1280, 410, 870}, {1280, 1178, 1690, 768}}},
        // Shorter than a frame: the carry is cut at the block's start.
        {2000, 48, {{0, 1280, 0, 1280}, {1280, 720, 1232, 768}}},
        // One sample more than two hops: the last sample is in no frame.
        {2561, 0, {{0, 1280, 512, 768}, {1280, 1280, 1793, 768}}},
        {500, 1548, {{0, 500, 0, 500}}},
    };
    // One calculator serves the cases in turn, so a longer layout must not show through in a
    // shorter one: 500 samples give one frame right after 2561 gave two.
    tBufferCalculator calculator;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.L);
        calculator.Calculate(c.L, 2048, 768);
        EXPECT_EQ(calculator.Shortage(), c.Shortage);
        ExpectLayout(calculator, c.Frames);
    }
}

TEST(tBufferCalculator, FullFramesTileTheBlock)
{
    tBufferCalculator calculator;
    // Each length is at least one frame. A shorter block would fail the fill check below: 2000
    // samples carry 1280 and add 720, which is short of 2048.
    for (int32_t L : {2048, 2560, 4096, 9999, 48000})
    {
        SCOPED_TRACE(L);
        calculator.Calculate(L, 2048, 768);
        const std::vector<TFrame> frames = Layout(calculator);
        int32_t next = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].Start, next);
            next += frames[i].Length;
            if (i + 1 < frames.size())
            {
                // The carried samples end where the next frame's new ones start
                // and fill that frame up to 2048.
                EXPECT_EQ(frames[i].CarryStart + frames[i].CarryLength, next);
                EXPECT_EQ(frames[i].CarryLength + frames[i + 1].Length, 2048);
            }
        }
        EXPECT_EQ(next, L);
        EXPECT_EQ(frames.back().CarryStart, L - 768);
    }
}

TEST(tBufferCalculator, TablesGrowByTwentyAndKeepTheirEntries)
{
    tBufferCalculator calculator;
    calculator.Calculate(18 * 1280, 2048, 768);
    EXPECT_EQ(calculator.FrameCount(), 18);
    EXPECT_EQ(calculator.TableCapacity(), 20);
    // The tables grow at 19 frames, although index 19 is still inside a table of 20.
    calculator.Calculate(19 * 1280, 2048, 768);
    EXPECT_EQ(calculator.FrameCount(), 19);
    EXPECT_EQ(calculator.TableCapacity(), 40);
    calculator.Calculate(50 * 1280, 2048, 768);
    EXPECT_EQ(calculator.FrameCount(), 50);
    EXPECT_EQ(calculator.TableCapacity(), 60);
    for (int32_t k = 1; k <= 50; ++k)
        ASSERT_EQ(calculator.FrameStart(k), (k - 1) * 1280);
}

TEST(tBufferCalculator, IndexOutsideTheTablesThrows)
{
    // The valid range follows the capacity of 20, not the three frames laid out, and index 0 is
    // readable although frames count from 1.
    const tBufferCalculator calculator;
    EXPECT_NO_THROW(calculator.FrameStart(0));
    EXPECT_NO_THROW(calculator.CarryLength(19));
    EXPECT_THROW(calculator.FrameStart(-1), std::out_of_range);
    EXPECT_THROW(calculator.FrameLength(20), std::out_of_range);
    EXPECT_THROW(calculator.CarryStart(1000), std::out_of_range);
}

TEST(tBufferCalculator, OverlapOfAWholeFrameEndsTheLayout)
{
    tBufferCalculator calculator;
    // The hop is 512 - 512 = 0, so the frame start could never advance; the layout has to stop
    // after one empty frame.
    calculator.Calculate(5000, 512, 512);
    EXPECT_EQ(calculator.FrameCount(), 1);
    EXPECT_EQ(calculator.FrameLength(1), 0);
}

} // namespace
} // namespace quillorn
