#include "dsp/TChannel.h"

#include "dsp/FrequencyAnalysis.h"
#include "platform/core/ErrorReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

constexpr int32_t S = 2048;
constexpr int32_t V = 768;
constexpr int32_t F = 128;

std::set<std::string> DrainedErrors()
{
    std::set<std::string> texts;
    DrainErrors([](const char* text, void* context)
                { static_cast<std::set<std::string>*>(context)->insert(text); },
                &texts);
    return texts;
}

float Signal(int64_t n)
{
    if (n < 0)
        return 0.0f;
    return float(0.5 * std::sin(0.0123 * double(n)) + 0.25 * std::sin(0.77 * double(n) + 1.0));
}

tSmartBuffer Block(int64_t from, int32_t length)
{
    tSmartBuffer block(false, length);
    block.SetLength(length);
    for (int32_t i = 0; i < length; ++i)
        block.Left()[i] = Signal(from + i);
    return block;
}

TEST(TChannel, SizesFollowTheFrameSize)
{
    TChannel channel(true, 0.375f, 0.0625f, S);
    EXPECT_EQ(channel.FrameSize(), S);
    EXPECT_EQ(channel.Overlap(), V);
    EXPECT_EQ(channel.FadeLength(), F);
    EXPECT_EQ(channel.Data().Capacity(), S + 4);
    EXPECT_EQ(channel.Data().Length(), S + 2);
    EXPECT_EQ(channel.History().Length(), S);
    ASSERT_NE(channel.Tail(), nullptr);
    EXPECT_EQ(channel.Tail()->Length(), S);
    EXPECT_EQ(channel.Data().Left()[S + 1], 0.0f); // starts silent

    channel.SetFrameSize(4096);
    EXPECT_EQ(channel.Overlap(), 1536);
    EXPECT_EQ(channel.FadeLength(), 256);
    EXPECT_EQ(channel.History().Left()[4095], 0.0f);

    const TChannel plain(false, 0.375f, 0.0625f, 1000);
    EXPECT_EQ(plain.Tail(), nullptr);
    EXPECT_EQ(plain.FadeLength(), 62); // 62.5 rounds to even
}

// Frames blocks of the given lengths through a channel and writes them back
// in mode 2; process turns each loaded frame back into time samples at the
// frame's gain. Returns the concatenated output.
template <typename TProcess>
std::vector<float> RoundTrip(const std::vector<int32_t>& lengths, TProcess process)
{
    TChannel channel(true, 0.375f, 0.0625f, S);
    tBufferCalculator calculator;
    std::vector<float> output;
    int64_t position = 0;
    for (int32_t L : lengths)
    {
        const tSmartBuffer input = Block(position, L);
        tSmartBuffer block(false, L);
        block.SetLength(L);
        std::fill_n(block.Left(), L, std::numeric_limits<float>::quiet_NaN());
        calculator.Calculate(L, S, V);
        for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        {
            channel.LoadFrame(calculator, k, input, true);
            process(channel);
            channel.WriteFrame(calculator, k, block, 2);
        }
        output.insert(output.end(), block.Left(), block.Left() + L);
        position += L;
    }
    return output;
}

const std::vector<int32_t> BlockLengths = {2458, 2458, 3000, 2048, 7001, 4096, 2458, 5555};

TEST(TChannel, RoundTripDelaysTheSignalByOverlapLessFade)
{
    // Without a transform the frame is already in time form: scaling by
    // 1024 / (2048 div 2) leaves it as it is.
    const std::vector<float> output =
        RoundTrip(BlockLengths, [](TChannel& channel) { channel.ScaleFrame(false, 1, 1024.0f); });
    for (size_t n = 0; n < output.size(); ++n)
        ASSERT_EQ(output[n], Signal(int64_t(n) - (V - F))) << "sample " << n;
}

TEST(TChannel, RoundTripThroughTheFft)
{
    const std::vector<float> output = RoundTrip(BlockLengths,
                                                [](TChannel& channel)
                                                {
                                                    float* data = channel.Data().Left();
                                                    RealFFT(data, S / 2, 1);
                                                    UnpackNyquist(data, S);
                                                    PackNyquist(data, S);
                                                    RealFFT(data, S / 2, -1);
                                                    channel.ScaleFrame(false, 1, 1.0f);
                                                });
    for (size_t n = 0; n < output.size(); ++n)
        ASSERT_NEAR(output[n], Signal(int64_t(n) - (V - F)), 5e-6f) << "sample " << n;
}

TEST(TChannel, LoadFrameFadesTheEdges)
{
    TChannel channel(false, 0.375f, 0.0625f, S);
    tSmartBuffer ones(false, 3000);
    ones.SetLength(3000);
    std::fill_n(ones.Left(), 3000, 1.0f);
    tBufferCalculator calculator;
    calculator.Calculate(3000, S, V);
    channel.LoadFrame(calculator, 1, ones, true); // history, silent: V zeros first
    channel.LoadFrame(calculator, 2, ones, true);
    const float* data = channel.Data().Left();
    for (int32_t i = 0; i < F; ++i)
    {
        ASSERT_EQ(data[i], float(i) / F) << i;
        ASSERT_EQ(data[S - 1 - i], float(i) / F) << i;
    }
    EXPECT_EQ(data[F], 1.0f);
    EXPECT_EQ(data[S - 1 - F], 1.0f);
    EXPECT_EQ(data[S], 0.0f); // the extra slots are not part of the frame
}

TEST(TChannel, ScaleFrameDividesByHalfTheFramesAndClips)
{
    TChannel channel(false, 0.375f, 0.0625f, S);
    float* data = channel.Data().Left();
    const float values[] = {1.0f, 1023.0f, 1100.0f, -2048.0f, 512.0f};
    for (size_t i = 0; i < 5; ++i)
        data[i] = values[i];
    data[S] = 7.0f;
    channel.ScaleFrame(true, 1, 1.0f);
    EXPECT_EQ(data[0], 1.0f / 1024.0f);
    EXPECT_EQ(data[1], 0.995f); // 1023/1024 is above the clip level
    EXPECT_EQ(data[2], 0.995f);
    EXPECT_EQ(data[3], -0.995f);
    EXPECT_EQ(data[4], 0.5f);
    EXPECT_EQ(data[S], 7.0f); // only the frame's samples

    channel.ScaleFrame(false, 3, 3072.0f); // 3072 / (3 x 2048 div 2) = 1
    EXPECT_EQ(data[2], 0.995f);
    EXPECT_EQ(data[4], 0.5f);
}

TEST(TChannel, WriteModesChooseCrossFadeAndOutput)
{
    tBufferCalculator calculator;
    calculator.Calculate(2458, S, V);
    const tSmartBuffer input = Block(0, 2458);
    for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)})
    {
        SCOPED_TRACE(int(mode));
        TChannel channel(true, 0.375f, 0.0625f, S);
        channel.LoadFrame(calculator, 1, input, true);
        tSmartBuffer output(false, 2458);
        output.SetLength(2458);
        std::fill_n(output.Left(), 2458, 9.0f);
        channel.WriteFrame(calculator, 1, output, mode);
        const bool writes = mode == 1 || mode == 2;
        const bool keepsTail = mode == 0 || mode == 2;
        EXPECT_EQ(output.Left()[1000], writes ? Signal(1000 - (V - F)) : 9.0f);
        EXPECT_EQ(output.Left()[1280], 9.0f); // beyond the frame's span
        // The tail holds the frame's last 870 samples (carried into frame 2).
        EXPECT_EQ(channel.Tail()->Left()[0], keepsTail ? Signal(1178 - V) : 0.0f);
    }

    // Without a tail there is nothing to cross-fade with; the output is
    // written all the same.
    TChannel plain(false, 0.375f, 0.0625f, S);
    plain.LoadFrame(calculator, 1, input, true);
    tSmartBuffer output(false, 2458);
    output.SetLength(2458);
    plain.WriteFrame(calculator, 1, output, 2);
    EXPECT_EQ(output.Left()[1000], Signal(1000 - (V - F)));
}

TEST(TChannel, ClearForgetsThePreviousBlock)
{
    TChannel channel(true, 0.375f, 0.0625f, S);
    tBufferCalculator calculator;
    calculator.Calculate(2458, S, V);
    const tSmartBuffer input = Block(0, 2458);
    tSmartBuffer output(false, 2458);
    output.SetLength(2458);
    for (int round = 0; round < 2; ++round)
    {
        for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        {
            channel.LoadFrame(calculator, k, input, true);
            channel.ScaleFrame(false, 1, 1024.0f);
            channel.WriteFrame(calculator, k, output, 2);
        }
        channel.Clear();
    }
    // After Clear the block starts as if from silence.
    for (int32_t n = 0; n < V - F; ++n)
        ASSERT_EQ(output.Left()[n], 0.0f) << n;
    EXPECT_EQ(output.Left()[V - F], Signal(0));
}

TEST(TChannel, ClearNonFiniteSilencesABufferWithANonFiniteSampleAnywhere)
{
    // Positions at the ends, around the four-sample groups and the 256-sample
    // stretches of the scan, and in the tail after the last group (Data holds
    // S + 2 samples).
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t at : {0, 3, 4, 15, 16, 17, 255, 256, 257, 1000, S - 1, S, S + 1})
        for (float bad : {nan, -nan, inf, -inf, std::bit_cast<float>(0x7f800001u),
                          std::bit_cast<float>(0xffbfffffu)})
        {
            TChannel channel(false, 0.375f, 0.0625f, S);
            float* data = channel.Data().Left();
            for (int32_t i = 0; i < S + 2; ++i)
                data[i] = 0.5f;
            data[at] = bad;
            channel.ClearNonFinite();
            for (int32_t i = 0; i < S + 2; ++i)
                ASSERT_EQ(data[i], 0.0f) << "at " << at << ", sample " << i;
        }
    // Finite extremes stay as they are.
    TChannel channel(false, 0.375f, 0.0625f, S);
    float* data = channel.Data().Left();
    const float extremes[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min(), -0.0f, 1e30f};
    for (int32_t i = 0; i < S + 2; ++i)
        data[i] = extremes[i % 5];
    channel.ClearNonFinite();
    for (int32_t i = 0; i < S + 2; ++i)
        ASSERT_EQ(std::memcmp(&data[i], &extremes[i % 5], sizeof(float)), 0) << i;
}

TEST(TChannel, ClearNonFiniteScansAgainAfterAFrameIsLoadedOrScaled)
{
    // A channel left alone since a scan is not scanned again; a loaded or
    // a scaled frame brings samples in, and the next call must see them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tSmartBuffer source(false, 4 * S);
    source.SetLength(4 * S);
    std::fill_n(source.Left(), 4 * S, nan);
    tBufferCalculator calculator;
    calculator.Calculate(4 * S, S, 768);
    {
        TChannel channel(false, 0.375f, 0.0625f, S);
        channel.ClearNonFinite();
        channel.LoadFrame(calculator, 1, source, false);
        channel.ClearNonFinite();
        const TChannel& seen = channel;
        EXPECT_EQ(seen.Data().Left()[S / 2], 0.0f);
        EXPECT_EQ(seen.History().Left()[0], 0.0f);
    }
    {
        TChannel channel(false, 0.375f, 0.0625f, S);
        std::fill_n(channel.Data().Left(), S + 2, 1e30f);
        channel.ClearNonFinite();
        channel.ScaleFrame(false, 1, 1e30f);
        channel.ClearNonFinite();
        const TChannel& seen = channel;
        EXPECT_EQ(seen.Data().Left()[3], 0.0f);
    }
}

// The frame loops as plain scalar code, one sample at a time: the channel
// runs them two or four samples at a time and must give the same bits.
void PlainFade(float* data, int32_t frameSize, int32_t fade)
{
    for (int32_t i = 0; i < fade; ++i)
    {
        const double w = double(i) / fade;
        data[i] = static_cast<float>(w * data[i]);
        data[frameSize - 1 - i] = static_cast<float>(w * data[frameSize - 1 - i]);
    }
}

void PlainScale(float* data, int32_t frameSize, bool clip, int32_t k, float gain)
{
    const float factor =
        static_cast<float>(double(gain) / static_cast<int32_t>((int64_t(k) * frameSize) / 2));
    for (int32_t i = 0; i < frameSize; ++i)
    {
        float x = data[i] * factor;
        if (clip && x > 0.995f)
            x = 0.995f;
        else if (clip && x < -0.995f)
            x = -0.995f;
        data[i] = x;
    }
}

void PlainCrossFade(float* data, const float* tail, int32_t overlap, int32_t fade)
{
    const double span = double(overlap - 2 * fade);
    for (int32_t i = fade; i < overlap - fade; ++i)
    {
        const double w = double(i - fade) / span;
        data[i] = static_cast<float>(w * data[i] + (1.0 - w) * tail[i]);
    }
}

bool SameBits(const float* a, const float* b, int32_t n)
{
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0;
}

TEST(TChannel, FrameLoopsGiveTheBitsOfOneSampleAtATime)
{
    // Ordinary samples between 1e30 spikes, subnormals, -0, infinities and
    // NaN, at positions that do not repeat with the frame.
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {
        1e30f, -1e30f, 0x1p-140f, -std::numeric_limits<float>::denorm_min(), -0.0f,
        0.0f,  inf,    -inf,      std::numeric_limits<float>::quiet_NaN(),   0.9999f,
        -1.7f};
    auto input = [&specials](int64_t n)
    {
        const uint64_t h = uint64_t(n) * 2654435761u;
        return h % 97 < 11 ? specials[h % 11] : 3.0f * Signal(n);
    };

    struct TLayout
    {
        int32_t FrameSize;
        float Overlap, Fade;
    };
    // The engine's frames, an odd fade, a short cross-fade, and fades that
    // meet in the middle of the frame (one sample at a time throughout).
    const TLayout layouts[] = {
        {2048, 0.375f, 0.0625f}, {4096, 0.375f, 0.0625f}, {100, 0.375f, 0.07f},
        {64, 0.75f, 0.3f},       {40, 0.375f, 0.6f},
    };
    for (const TLayout& l : layouts)
        for (const bool clear : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "frame " << l.FrameSize << ", fade " << l.Fade
                                              << (clear ? ", clear" : ""));
            TChannel channel(true, l.Overlap, l.Fade, l.FrameSize);
            // The same frames unfaded, as the reference's starting point.
            TChannel unfaded(false, l.Overlap, 0.0f, l.FrameSize);
            const int32_t frame = l.FrameSize;
            const int32_t fade = channel.FadeLength();
            const int32_t overlap = channel.Overlap();
            const int32_t length = 2 * frame + 37;
            tBufferCalculator calculator;
            calculator.Calculate(length, frame, overlap);
            tSmartBuffer output(false, length);
            output.SetLength(length);
            std::vector<float> expected(static_cast<size_t>(frame) + 2);
            std::vector<float> tail(static_cast<size_t>(frame));
            for (int64_t block = 0; block < 3; ++block)
            {
                tSmartBuffer source(false, length);
                source.SetLength(length);
                for (int32_t i = 0; i < length; ++i)
                    source.Left()[i] = input(block * length + i);
                for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
                {
                    // Samples a short frame leaves alone keep what they held.
                    std::copy_n(channel.Data().Left(), frame + 2, unfaded.Data().Left());
                    channel.LoadFrame(calculator, k, source, clear);
                    unfaded.LoadFrame(calculator, k, source, clear);
                    std::copy_n(unfaded.Data().Left(), frame + 2, expected.begin());
                    PlainFade(expected.data(), frame, fade);
                    ASSERT_TRUE(SameBits(channel.Data().Left(), expected.data(), frame + 2))
                        << "loaded frame " << k << " of block " << block;

                    const float gain = block == 1 ? 3000.0f : 1024.0f;
                    channel.ScaleFrame(clear, k, gain);
                    PlainScale(expected.data(), frame, clear, k, gain);
                    ASSERT_TRUE(SameBits(channel.Data().Left(), expected.data(), frame + 2))
                        << "scaled frame " << k << " of block " << block;

                    std::copy_n(channel.Tail()->Left(), frame, tail.begin());
                    channel.WriteFrame(calculator, k, output, 2);
                    PlainCrossFade(expected.data(), tail.data(), overlap, fade);
                    ASSERT_TRUE(SameBits(channel.Data().Left(), expected.data(), frame))
                        << "cross-faded frame " << k << " of block " << block;
                    const int32_t at = k == 1 ? 0 : calculator.CarryStart(k - 1) + overlap;
                    // Fades longer than the frame leave fewer samples to write.
                    const int32_t count =
                        std::min({frame - overlap, length - at, frame + 2 - fade});
                    ASSERT_TRUE(SameBits(output.Left() + at, expected.data() + fade, count))
                        << "written frame " << k << " of block " << block;
                }
            }
        }
    DrainedErrors(); // those of the overlapping fades
}

TEST(TChannel, ClearSilencesWhatAShortFrameLeavesOut)
{
    // A block shorter than a frame: the frame holds V carried and L new
    // samples; with clear the rest of Data is silent, without it keeps what
    // it held.
    const int32_t length = 1000;
    tBufferCalculator calculator;
    calculator.Calculate(length, S, V);
    ASSERT_EQ(calculator.FrameCount(), 1);
    const tSmartBuffer input = Block(0, length);
    for (const bool clear : {false, true})
    {
        TChannel channel(false, 0.375f, 0.0625f, S);
        std::fill_n(channel.Data().Left(), S + 2, 7.0f);
        channel.LoadFrame(calculator, 1, input, clear);
        const float* data = channel.Data().Left();
        for (int32_t i = F; i < V; ++i)
            ASSERT_EQ(data[i], 0.0f) << i; // the silent history
        for (int32_t i = V; i < V + length; ++i)
            ASSERT_EQ(data[i], Signal(i - V)) << i;
        for (int32_t i = V + length; i < S + 2; ++i)
        {
            // The fade's end is inside this stretch.
            const float held = i >= S - F && i < S ? float(double(S - 1 - i) / F * 7.0) : 7.0f;
            ASSERT_EQ(data[i], clear ? 0.0f : held) << i;
        }
    }
}

TEST(TChannel, CarriedFramesLeaveWhatLoadedFramesWould)
{
    // One channel loads every frame, the other only carries the frames of
    // some blocks; at each block it loads again (with clear), both frames
    // and both histories are the same to the bit. Blocks shorter than a
    // frame and blocks of several frames.
    const int32_t lengths[] = {1229, 1229, 5555, 700, 2458, 1229, 7001, 3000};
    const bool carried[] = {false, true, true, false, true, false, true, false};
    TChannel loaded(false, 0.375f, 0.0625f, S);
    TChannel skipping(false, 0.375f, 0.0625f, S);
    tBufferCalculator calculator;
    int64_t at = 0;
    for (size_t b = 0; b < std::size(lengths); ++b)
    {
        const tSmartBuffer input = Block(at, lengths[b]);
        at += lengths[b];
        calculator.Calculate(lengths[b], S, V);
        for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        {
            loaded.LoadFrame(calculator, k, input, true);
            if (carried[b])
            {
                skipping.CarryFrame(calculator, k, input);
                continue;
            }
            skipping.LoadFrame(calculator, k, input, true);
            const TChannel& a = loaded;
            const TChannel& c = skipping;
            ASSERT_EQ(std::memcmp(a.Data().Left(), c.Data().Left(), (S + 2) * sizeof(float)), 0)
                << "block " << b << ", frame " << k;
            ASSERT_EQ(std::memcmp(a.History().Left(), c.History().Left(), S * sizeof(float)), 0)
                << "block " << b << ", frame " << k;
        }
    }
}

TEST(TChannel, FailedSizeChecksAreReportedAndSkipped)
{
    DrainedErrors();
    // A layout made for frames far larger than the channel's.
    tBufferCalculator calculator;
    calculator.Calculate(1000, 512, 192);
    const tSmartBuffer input = Block(0, 1000);
    TChannel small(true, 0.375f, 0.0625f, 64);
    small.LoadFrame(calculator, 1, input, true);
    small.LoadFrame(calculator, 2, input, true);
    EXPECT_EQ(DrainedErrors(), (std::set<std::string>{"error 1", "error 2"}));

    // Fades longer than the frame reach outside Data.
    TChannel faded(true, 0.375f, 2.0f, 64);
    calculator.Calculate(256, 64, 24);
    const tSmartBuffer shortInput = Block(0, 256);
    faded.LoadFrame(calculator, 1, shortInput, true);
    EXPECT_EQ(DrainedErrors(), (std::set<std::string>{"error 5", "error 6"}));
    tSmartBuffer output(false, 256);
    output.SetLength(256);
    faded.WriteFrame(calculator, 1, output, 1);
    EXPECT_EQ(DrainedErrors(), (std::set<std::string>{"error 4"}));
    // So does a cross-fade over an overlap longer than the frame.
    TChannel wide(true, 3.0f, 0.0625f, 64);
    wide.WriteFrame(calculator, 1, output, 0);
    EXPECT_EQ(DrainedErrors(), (std::set<std::string>{"error 8"}));
}

} // namespace
} // namespace quillorn
