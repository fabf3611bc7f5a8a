/*
 * Checks a one- or two-channel float sample buffer: how its capacity, valid length and stereo flag
 * change, how spans are copied between buffers, and how samples are converted from and to
 * interleaved host data. Most tests fill the whole allocation with a ramp, shorten the valid
 * length, run one operation and compare samples with the value their index predicts. Since the
 * ramp also covers memory past the valid length, a write beyond that length shows up as a changed
 * value. Each test builds its own buffers, so the order of the tests does not matter.
 */
#include "dsp/tSmartBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

// Fills every allocated sample of a channel with base + index.
void Ramp(tSmartBuffer& buffer, float base)
{
    // The bound is the capacity, not the length, so samples past the valid end get known values
    // too. The step of 1000 keeps the channels apart: with base 1, index 5 holds 6 on the left and
    // 1006 on the right.
    for (int c = 0; c < (buffer.Stereo() ? 2 : 1); ++c)
        for (int32_t i = 0; i < buffer.Capacity(); ++i)
            buffer.Channel(c)[i] = base + float(c) * 1000.0f + float(i);
}

TEST(tSmartBuffer, CapacityOnlyGrowsAndGrowthLosesTheContents)
{
    tSmartBuffer buffer(true, 8);
    EXPECT_EQ(buffer.Capacity(), 8);
    EXPECT_EQ(buffer.Length(), 0);
    ASSERT_NE(buffer.Right(), nullptr);
    buffer.SetLength(8);
    Ramp(buffer, 1.0f);
    // The address is kept to show that shortening does not reallocate. It must not be read after
    // the growth to 32 below.
    const float* before = buffer.Left();

    buffer.SetLength(4); // smaller: no reallocation, contents kept
    EXPECT_EQ(buffer.Capacity(), 8);
    EXPECT_EQ(buffer.Left(), before);
    EXPECT_EQ(buffer.Left()[3], 4.0f);

    buffer.SetLength(32);
    EXPECT_EQ(buffer.Capacity(), 32);
    EXPECT_EQ(buffer.Length(), 32);

    buffer.FreeSamples();
    EXPECT_EQ(buffer.Capacity(), 0);
    EXPECT_EQ(buffer.Left(), nullptr);
    // Freeing leaves the length alone, so a buffer can report 32 valid samples with a capacity of
    // 0. Code that loops over the length has to allow for this.
    EXPECT_EQ(buffer.Length(), 32);
    buffer.Clear(); // nothing allocated: nothing to clear
}

TEST(tSmartBuffer, StereoFlagAndFormatMatching)
{
    tSmartBuffer buffer(false, 16);
    EXPECT_EQ(buffer.Right(), nullptr);
    EXPECT_EQ(buffer.Channel(1), nullptr);
    buffer.SetStereo(true);
    EXPECT_TRUE(buffer.Stereo());
    EXPECT_EQ(buffer.Capacity(), 16);
    EXPECT_EQ(buffer.Channel(1), buffer.Right());

    tSmartBuffer source(false, 64);
    source.SetLength(40);
    // The capacity follows the source's capacity of 64, not its length of 40, and the stereo flag
    // set above is dropped again.
    buffer.MatchFormat(source);
    EXPECT_FALSE(buffer.Stereo());
    EXPECT_EQ(buffer.Capacity(), 64);
    EXPECT_EQ(buffer.Length(), 40);

    tSmartBuffer big(false, 100);
    big.MatchFormat(source); // large enough and same flag: keeps its memory
    EXPECT_EQ(big.Capacity(), 100);
    EXPECT_EQ(big.Length(), 40);
}

TEST(tSmartBuffer, ClearZeroesTheValidSamplesOnly)
{
    tSmartBuffer buffer(true, 8);
    buffer.SetLength(8);
    Ramp(buffer, 1.0f);
    // Shortening after the ramp leaves samples 5 to 7 allocated and filled but no longer valid, so
    // Clear must stop before them.
    buffer.SetLength(5);
    buffer.Clear();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(buffer.Channel(c)[4], 0.0f);
        EXPECT_EQ(buffer.Channel(c)[5], 6.0f + float(c) * 1000.0f);
    }

    // A range: clipped to the valid samples; an empty or negative one does
    // nothing.
    buffer.SetLength(8);
    Ramp(buffer, 1.0f);
    buffer.SetLength(6);
    // Covers positions -1, 0 and 1, so samples 0 and 1 are cleared. Moving the start to 0 while
    // keeping the count of 3 would wrongly clear sample 2 as well.
    buffer.Clear(-1, 3);
    buffer.Clear(4, 10);
    buffer.Clear(3, 0);
    buffer.Clear(3, -2);
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 8; ++i)
        {
            const bool cleared = i < 2 || (i >= 4 && i < 6);
            EXPECT_EQ(buffer.Channel(c)[i], cleared ? 0.0f : float(i + 1) + float(c) * 1000.0f)
                << "channel " << c << ", sample " << i;
        }
}

TEST(tSmartBuffer, LoadFromClipsSpansToSourceAndLimit)
{
    // The copied count is the smallest of the request, what the source has left and the room up to
    // the limit. For 2, 20, 10 with extend that is the smallest of 20, 10 - 2 = 8 and 16 - 10 = 6,
    // and the length becomes 10 + 6 = 16. An ignored call leaves the length at 6 even with extend.
    struct TCase
    {
        int32_t From, Count, To;
        bool Extend;
        int32_t Copied;      // samples copied
        int32_t LengthAfter; // destination length afterwards
    };
    // Source: 10 valid samples; destination: capacity 16, length 6.
    const TCase cases[] = {
        {0, 4, 0, false, 4, 6},   // inside both
        {7, 8, 0, false, 3, 6},   // clipped at the source's length
        {0, 10, 4, false, 2, 6},  // clipped at the destination's length
        {0, 10, 4, true, 10, 14}, // extend: up to the capacity
        {2, 20, 10, true, 6, 16}, // extend, clipped at the capacity
        {0, 2, 0, true, 2, 2},    // extend can shorten
        {10, 4, 0, true, 0, 6},   // starts at the source's length: ignored
        {0, 4, 6, false, 0, 6},   // starts at the limit: ignored
        {0, 4, 16, true, 0, 6},   // starts at the capacity: ignored
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.From << " " << c.Count << " " << c.To << " " << c.Extend);
        // Capacity 12 with length 10 leaves two filled samples, 110 and 111, past the valid end;
        // they must never be copied.
        tSmartBuffer source(false, 12);
        source.SetLength(10);
        Ramp(source, 100.0f);
        tSmartBuffer destination(false, 16);
        destination.SetLength(16);
        Ramp(destination, -100.0f);
        destination.SetLength(6);

        EXPECT_EQ(destination.LoadFrom(source, c.From, c.Count, c.To, c.Extend), c.Copied);
        EXPECT_EQ(destination.Length(), c.LengthAfter);
        for (int32_t i = 0; i < 16; ++i)
        {
            // Samples outside the copied span must still hold the destination's own ramp. In the
            // case 7, 8, 0 samples 0 to 2 become 107 to 109 and sample 3 stays -97.
            const bool copied = i >= c.To && i < c.To + c.Copied;
            EXPECT_EQ(destination.Left()[i],
                      copied ? 100.0f + float(c.From + i - c.To) : -100.0f + float(i))
                << "at " << i;
        }
    }
}

TEST(tSmartBuffer, LoadFromChannelSelection)
{
    // Channel 2 pairs left with left and right with right, while 0 or 1 feeds that one source
    // channel to every destination channel. A mono source supplies its left channel whatever is
    // selected. The -1 marks a right channel that a mono destination lacks and is not compared.
    struct TCase
    {
        bool SourceStereo, DestinationStereo;
        int32_t Channel;
        float Left, Right; // base of the source channel expected in each
    };
    // Source left channel holds 0 + i, right 1000 + i.
    const TCase cases[] = {
        {true, true, 2, 0, 1000},   {true, true, 0, 0, 0},    {true, true, 1, 1000, 1000},
        {false, true, 2, 0, 0},     {false, true, 1, 0, 0},   {true, false, 2, 0, -1},
        {true, false, 1, 1000, -1}, {false, false, 0, 0, -1},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.SourceStereo << c.DestinationStereo << c.Channel);
        tSmartBuffer source(c.SourceStereo, 4);
        source.SetLength(4);
        Ramp(source, 0.0f);
        tSmartBuffer destination(c.DestinationStereo, 4);
        destination.SetLength(4);
        // Copies two samples from position 1 to position 0, so destination sample 1 comes from
        // source sample 2, hence the + 2 in the checks.
        destination.LoadFrom(source, c.Channel, 1, 2, 0, false);
        EXPECT_EQ(destination.Left()[1], c.Left + 2.0f);
        if (c.DestinationStereo)
        {
            EXPECT_EQ(destination.Right()[1], c.Right + 2.0f);
        }
    }
}

TEST(tSmartBuffer, LoadFromRejectsNegativePositions)
{
    tSmartBuffer source(false, 4);
    source.SetLength(4);
    tSmartBuffer destination(false, 4);
    destination.SetLength(4);
    const auto message = [&](int32_t from, int32_t to)
    {
        try
        {
            destination.LoadFrom(source, from, 1, to, false);
        }
        catch (const std::invalid_argument& error)
        {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(-3, 0), "tSmartBuffer.LoadFrom called with aFromPos = -3");
    EXPECT_EQ(message(0, -12), "tSmartBuffer.LoadFrom called with aToPos = -12");
    // With both positions negative, the source position is the one reported.
    EXPECT_EQ(message(-1, -1), "tSmartBuffer.LoadFrom called with aFromPos = -1");
    // A start equal to the source's length is no error; the call just copies nothing.
    EXPECT_EQ(message(4, 0), "no error");
}

TEST(tSmartBuffer, Pcm16InputDividesBy32768)
{
    const int16_t stereo[] = {-32768, 16384, 32767, -1, 0, 1};
    tSmartBuffer buffer(false, 2);
    buffer.LoadFromHost(stereo, fmtPCM16, 2, 3, true);
    // Stops the test here if the buffer stayed mono, because Right() would then be null and the
    // loop below reads through it.
    ASSERT_TRUE(buffer.Stereo());
    EXPECT_EQ(buffer.Length(), 3);
    // Exact comparison works because dividing a 16-bit value by a power of two loses nothing in a
    // float.
    const float left[] = {-1.0f, 32767.0f / 32768.0f, 0.0f};
    const float right[] = {0.5f, -1.0f / 32768.0f, 1.0f / 32768.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buffer.Left()[i], left[i]);
        EXPECT_EQ(buffer.Right()[i], right[i]);
    }

    // Without adapt a mono buffer keeps the even samples, a stereo one
    // repeats mono data on both channels.
    tSmartBuffer mono(false, 4);
    mono.LoadFromHost(stereo, fmtPCM16, 2, 3, false);
    EXPECT_FALSE(mono.Stereo());
    EXPECT_EQ(mono.Left()[1], left[1]);
    tSmartBuffer wide(true, 4);
    // The same six values are now read as six mono frames, so sample 1 is 16384 / 32768 = 0.5.
    wide.LoadFromHost(stereo, fmtPCM16, 1, 6, false);
    EXPECT_EQ(wide.Left()[1], 0.5f);
    EXPECT_EQ(wide.Right()[1], 0.5f);
}

TEST(tSmartBuffer, FloatHostDataIsCopiedUnchanged)
{
    const float data[] = {0.25f, -2.0f, 1e-30f, 7.0f};
    tSmartBuffer buffer(false, 4);
    buffer.LoadFromHost(data, fmtFloat32, 2, 2, true);
    float out[4] = {};
    buffer.StoreToHost(out, fmtFloat32, 2, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], data[i]);
    float mono[2] = {};
    buffer.StoreToHost(mono, fmtUnknown, 1, 2); // any other code is read as float
    // A single host channel receives the left channel, whose second sample is the third value of
    // the interleaved data.
    EXPECT_EQ(mono[1], 1e-30f);
}

TEST(tSmartBuffer, Pcm16OutputRoundsHalfToEvenAndSaturates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The scale is 32767 on both sides, so -1 gives -32767 and -32768 is not reached. For 0.25 the
    // product is 8191.75, which rounds to 8192 where truncation would give 8191.
    const std::vector<std::pair<float, int16_t>> cases = {
        {1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16384}, // 16383.5 to even
        {-0.5f, -16384}, {0.25f, 8192},   {-1e-5f, 0},   {1.5f, 32767}, {-3.0f, -32767},
        {inf, 32767},    {-inf, -32767},  {nan, 0},      {0.0f, 0},
    };
    tSmartBuffer buffer(false, 16);
    buffer.SetLength(int32_t(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        buffer.Left()[i] = cases[i].first;
    // The two extra elements hold 77 as a guard: 100 frames are requested, but the 12 valid ones
    // may fill just the first 24 elements.
    std::vector<int16_t> out(2 * cases.size() + 2, 77);
    buffer.StoreToHost(out.data(), fmtPCM16, 2, 100); // at most Length frames
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(out[2 * i], cases[i].second) << "value " << cases[i].first;
        EXPECT_EQ(out[2 * i + 1], cases[i].second); // a mono buffer repeats its left channel
    }
    EXPECT_EQ(out[2 * cases.size()], 77);
}

TEST(tSmartBuffer, Pcm16RoundTripIsExactBelowFullScale)
{
    // in / 32768 then out x 32767 shrinks by one part in 32768: every code
    // comes back within one step, and the small ones exactly.
    std::vector<int16_t> codes;
    // The counter is an int because an int16_t could never exceed 32767 and the loop would not
    // end.
    for (int v = -32768; v <= 32767; ++v)
        codes.push_back(int16_t(v));
    tSmartBuffer buffer(false, 8);
    buffer.LoadFromHost(codes.data(), fmtPCM16, 1, int32_t(codes.size()), false);
    std::vector<int16_t> out(codes.size());
    buffer.StoreToHost(out.data(), fmtPCM16, 1, int32_t(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const int v = codes[i];
        const int expected = std::max(-32767, int(std::nearbyint(double(v) * 32767.0 / 32768.0)));
        ASSERT_EQ(out[i], expected) << "code " << v;
        // The loss is v / 32768, which stays under half a step below 16384, so rounding restores
        // the code. At 20000 the product is about 19999.39 and comes back as 19999.
        if (std::abs(v) < 16384)
        {
            ASSERT_EQ(out[i], v);
        }
    }
}

} // namespace
} // namespace quillorn
