// The render command's streaming, with an effect of known behaviour in place
// of the real one: files are read and written in chunks far longer than a
// host block, yet the effect sees exactly the host blocks asked for, in order,
// and every channel of the output holds exactly what it put out, with the
// latency --align removes, across the chunks' edges. Also what the effect
// hears of an input (non-finite samples replaced, one channel or the mix) and
// the level meter's block sums.

#include "CliHarness.h"
#include "EffectFacts.h"
#include "TAudioReader.h"
#include "TEffectInput.h"
#include "TLevelMeter.h"
#include "TRenderer.h"
#include "TStreamedEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillorn::testing
{
namespace
{

// Output sample k (counted over the whole stream) is a plain function of
// input sample k and of k itself, so that a sample lost, repeated or moved
// shows; it notes every block's length.
class TKnownEffect : public TStreamedEffect
{
public:
    void SetParameter(int32_t, float) override {}
    float GetParameter(int32_t) const override { return 0.0f; } // no spectral stage
    void SetFormat(const TWaveFormatEx& format) override { FFloat = format.wBitsPerSample == 32; }
    void Start() override {}
    void Stop() override {}
    void Transform(void* data, int32_t frames) override
    {
        Blocks.push_back(frames);
        for (int32_t i = 0; i < frames; ++i, ++FPosition)
            if (FFloat)
                static_cast<float*>(data)[i] = Output(static_cast<float*>(data)[i], FPosition);
            else
                static_cast<int16_t*>(data)[i] = Output(static_cast<int16_t*>(data)[i], FPosition);
    }

    static float Output(float x, int64_t k)
    {
        return 0.5f * x + static_cast<float>(k % 1000) / 4096.0f;
    }
    static int16_t Output(int16_t x, int64_t k)
    {
        return static_cast<int16_t>(x / 2 + static_cast<int16_t>(k % 100));
    }

    std::vector<int32_t> Blocks;

private:
    bool FFloat = true;
    int64_t FPosition = 0;
};

TEST_F(CliTest, TheEffectSeesTheHostBlocksAcrossTheFilesChunks)
{
    struct Case
    {
        int32_t Channels;
        int64_t Frames;
        int32_t Block;
        bool Align;
        bool Pcm16;
        int32_t Channel; // 1-based; 0: the mix
    };
    constexpr int64_t Chunk = TAudioReader::ChunkFrames;
    const Case cases[] = {
        {1, 2 * Chunk + 4321, 512, false, false, 1},
        {1, 2 * Chunk + 4321, 777, true, false, 1},
        {1, Chunk, 1, false, false, 1},
        {1, Chunk - 1, 65536, true, false, 1},
        {2, 3 * Chunk + 1, 4096, true, true, 2},
        {3, 2 * Chunk + 99, 999, false, false, 0},
        {3, 2 * Chunk + 99, 32768, true, true, 0},
        // So many channels that a chunk holds fewer frames.
        {9, Chunk + 17, 1000, true, false, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.Channels << " channels, " << c.Frames << " frames in blocks of "
                     << c.Block << (c.Align ? ", aligned" : "") << (c.Pcm16 ? ", 16-bit" : ""));
        const int32_t rate = 44100;
        TAudio made;
        made.SampleRate = rate;
        made.Channels = c.Channels;
        made.Format = SF_FORMAT_WAV | (c.Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
        made.Samples.resize(static_cast<size_t>(c.Frames * c.Channels));
        for (size_t i = 0; i < made.Samples.size(); ++i)
        {
            const auto v = static_cast<int32_t>((i * 7919 + i / 3 * 104729) % 50000) - 25000;
            made.Samples[i] = static_cast<float>(v) / 32768.0f;
        }
        WriteAudio(File("in.wav"), made);
        // The samples as the file holds them (16-bit files scale on the way).
        const TAudio in = ReadAudio(File("in.wav"));

        TOptions options;
        options.Input = File("in.wav");
        options.Output = File("out.wav");
        options.Quiet = true;
        options.BlockFrames = c.Block;
        options.Align = c.Align;
        options.SampleFormat = c.Pcm16 ? smpPCM16 : smpFloat32;
        options.Channel = c.Channel;
        options.Mix = c.Channel == 0;
        TKnownEffect effect;
        const TRenderResult result = TRenderer(effect, options, {}).Run();
        const TAudio out = ReadAudio(File("out.wav"));
        ASSERT_EQ(out.Channels, c.Channels);
        ASSERT_EQ(out.Frames(), c.Frames);
        ASSERT_EQ(result.Frames, c.Frames);

        // What the effect heard, and the latency it is aligned by.
        const int64_t latency =
            c.Align ? EffectLatency(
                          rate, static_cast<int32_t>(std::min<int64_t>(c.Block, c.Frames)), false)
                    : 0;
        std::vector<float> heard(static_cast<size_t>(c.Frames + latency), 0.0f);
        for (int64_t i = 0; i < c.Frames; ++i)
        {
            float sum = 0.0f;
            for (int32_t ch = 0; ch < c.Channels; ++ch)
                sum += in.At(i, ch);
            heard[static_cast<size_t>(i)] =
                c.Channel == 0 ? sum / static_cast<float>(c.Channels) : in.At(i, c.Channel - 1);
        }
        int64_t mismatches = 0;
        for (int64_t n = 0; n < c.Frames; ++n)
        {
            const float x = heard[static_cast<size_t>(n + latency)];
            const float expected =
                c.Pcm16 ? static_cast<float>(TKnownEffect::Output(
                              static_cast<int16_t>(std::lrint(x * 32768.0f)), n + latency)) /
                              32768.0f
                        : TKnownEffect::Output(x, n + latency);
            for (int32_t ch = 0; ch < c.Channels; ++ch)
                mismatches +=
                    std::memcmp(&expected, &out.Samples[static_cast<size_t>(n * c.Channels + ch)],
                                sizeof(float)) != 0;
        }
        EXPECT_EQ(mismatches, 0);

        // Full host blocks, the file's rest, then the latency's blocks of silence.
        std::vector<int32_t> blocks;
        for (int64_t left = c.Frames; left > 0; left -= c.Block)
            blocks.push_back(static_cast<int32_t>(std::min<int64_t>(left, c.Block)));
        for (int64_t left = latency; left > 0; left -= c.Block)
            blocks.push_back(static_cast<int32_t>(std::min<int64_t>(left, c.Block)));
        EXPECT_EQ(effect.Blocks, blocks);
    }
}

// Non-finite samples of any channel become 0 and are counted, whatever their
// place in a block; the rest pass bit for bit (-0, subnormals, extremes), and
// the mix is the channels' float sum over their count; each channel's peak
// is its largest magnitude after the replacement.
TEST(EffectInput, ReplacesNonFiniteSamplesAndHearsTheChannelOrTheMix)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> special = {-0.0f, 0.0f, tiny,    -tiny, 1e30f, -1e30f, inf, -inf,
                                        nan,   -nan, 3.4e38f, 0.25f, -1.0f, 1e-39f, 2.0f};
    for (const int32_t channels : {1, 2, 5, 17})
        for (const int32_t channel : {0, 1, channels})
        {
            SCOPED_TRACE(::testing::Message() << channels << " channels, hearing " << channel);
            TOptions options;
            options.Channel = channel;
            options.Mix = channel == 0;
            TEffectInput input(options, channels);
            const size_t frames = 37;
            std::vector<float> data(frames * static_cast<size_t>(channels));
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = special[(i * 5 + i / 7) % special.size()];
            std::vector<float> expected = data;
            int64_t nonFinite = 0;
            for (float& x : expected)
                if (!std::isfinite(x))
                {
                    x = 0.0f;
                    ++nonFinite;
                }
            std::vector<float> mono(frames);
            // In two blocks of uneven length, as a render hands them over.
            input.Take(data.data(), 10, mono.data());
            input.Take(data.data() + 10 * static_cast<size_t>(channels), frames - 10,
                       mono.data() + 10);
            EXPECT_EQ(std::memcmp(data.data(), expected.data(), data.size() * sizeof(float)), 0);
            EXPECT_EQ(input.NonFiniteSamples(), nonFinite);
            for (int32_t c = 0; c < channels; ++c)
            {
                float peak = 0.0f;
                for (size_t i = static_cast<size_t>(c); i < expected.size();
                     i += static_cast<size_t>(channels))
                    peak = std::max(peak, std::fabs(expected[i]));
                EXPECT_EQ(std::bit_cast<uint32_t>(input.Peak(c)), std::bit_cast<uint32_t>(peak))
                    << "channel " << c;
            }
            for (size_t i = 0; i < frames; ++i)
            {
                const float* frame = expected.data() + i * static_cast<size_t>(channels);
                float sum = 0.0f;
                for (int32_t c = 0; c < channels; ++c)
                    sum += frame[c];
                const float heard =
                    channel == 0 ? sum / static_cast<float>(channels) : frame[channel - 1];
                EXPECT_EQ(std::memcmp(&mono[i], &heard, sizeof(float)), 0) << "frame " << i;
            }
        }
}

// The channel heard is silent while another is not: the hint names the loud one,
// from peaks kept over every block.
TEST(EffectInput, PointsFromASilentChannelToALoudOne)
{
    for (const int32_t channels : {2, 20})
    {
        TOptions options;
        TEffectInput input(options, channels);
        std::vector<float> data(100 * static_cast<size_t>(channels), 0.0f);
        input.Take(data.data(), 100, std::vector<float>(100).data());
        EXPECT_EQ(input.SilenceHint(), "");
        data[50 * static_cast<size_t>(channels) + static_cast<size_t>(channels) - 1] = -0.5f;
        input.Take(data.data(), 100, std::vector<float>(100).data());
        std::fill(data.begin(), data.end(), 0.0f);
        input.Take(data.data(), 100, std::vector<float>(100).data());
        EXPECT_NE(input.SilenceHint().find("channel " + std::to_string(channels) + " is not"),
                  std::string::npos)
            << input.SilenceHint();
    }
}

// The meter adds blocks as the file holds them, one term per channel, in
// order: its readings equal those of summing sample by sample; a NaN makes
// the peak NaN for good.
TEST(LevelMeter, ReadsBlocksAsTheSumsOfTheirSamples)
{
    // Blocks shorter and longer than the four samples the mono path takes at
    // a time; the peak is exact, the sum of squares exact up to its order.
    std::vector<float> x = {0.5f, -0.25f, 1e-39f, -0.0f, 0.75f, -0.9f, 0.1f, 0.3f};
    for (int i = 0; i < 1001; ++i)
        x.push_back(0.001f * static_cast<float>(i % 37) - 0.01f);
    x[500] = -0.95f;
    for (const size_t channels : {size_t{1}, size_t{3}})
    {
        TLevelMeter meter;
        meter.Add(x.data(), 3, channels);
        meter.Add(x.data() + 3, 0, channels);
        meter.Add(x.data() + 3, 5, channels);
        meter.Add(x.data() + 8, x.size() - 8, channels);
        double peak = 0.0, sum = 0.0;
        for (const float v : x)
            for (size_t c = 0; c < channels; ++c)
            {
                peak = std::max(peak, std::fabs(double{v}));
                sum += double{v} * double{v};
            }
        EXPECT_EQ(meter.Peak(), 0.95f);
        EXPECT_EQ(meter.Peak(), peak);
        const double rms = std::sqrt(sum / static_cast<double>(x.size() * channels));
        EXPECT_NEAR(meter.Rms(), rms, 1e-12 * rms);
        // A NaN anywhere in a block, in the four-at-a-time part or after it,
        // leaves the peak NaN for good.
        for (const size_t at : {size_t{1}, size_t{6}, size_t{13}})
        {
            TLevelMeter bad;
            std::vector<float> y(x.begin(), x.begin() + 14);
            y[at] = std::numeric_limits<float>::quiet_NaN();
            bad.Add(y.data(), y.size(), channels);
            bad.Add(x.data(), 8, channels);
            EXPECT_TRUE(std::isnan(bad.Peak())) << at;
        }
    }
    TLevelMeter pcm;
    const int16_t s[] = {-32768, 16384, 0};
    pcm.Add(s, 3, 2);
    EXPECT_EQ(pcm.Peak(), 1.0);
    EXPECT_EQ(pcm.Rms(), std::sqrt((2.0 * 1.0 + 2.0 * 0.25) / 6.0));
}

} // namespace
} // namespace quillorn::testing
