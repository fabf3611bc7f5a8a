// The fixed-latency adapter: its output is the effect's own collecting
// transform, delayed by the spectral stage's lag when the stage is off, so
// that every sample leaves exactly Latency() samples after it came in,
// whatever the host's blocks.

#include "common/Signals.h"
#include "common/WaveFormat.h"
#include "engine/tFixedLatencyEffect.h"
#include "engine/tQuillorn.h"
#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// Silence, then a tone that glides up a fifth, then silence.
std::vector<float> Voice(int32_t rate, double seconds)
{
    const auto total = static_cast<size_t>(seconds * rate);
    std::vector<float> x(total, 0.0f);
    double phase = 0.0;
    for (size_t i = total / 8; i < total - total / 8; ++i)
    {
        const double t = double(i - total / 8) / double(total);
        phase += 2.0 * Pi * 180.0 * std::pow(1.5, t) / rate;
        x[i] = static_cast<float>(
            0.4 * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase)));
    }
    return x;
}

// The effect as the library's transform runs it for a host with blocks of
// 512 mono floats: collecting, BlockLength samples late.
std::vector<float> CollectingTransform(int32_t rate, const std::vector<float>& in, float blend)
{
    ScopedFloatMode mode;
    tQuillorn fx;
    fx.SetParameter(piVcdrBlend, blend);
    const TWaveFormatEx f = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    fx.SetInputFormat(&f);
    std::vector<float> out(in);
    for (size_t pos = 0; pos < out.size(); pos += 512)
        fx.TransformInPlace(out.data() + pos,
                            static_cast<int32_t>(std::min<size_t>(512, out.size() - pos)));
    return out;
}

// The adapter's output with host blocks of the given sizes, repeated.
std::vector<float> Adapted(tFixedLatencyEffect& fx, const std::vector<float>& in,
                           const std::vector<int32_t>& blocks)
{
    std::vector<float> out(in.size());
    size_t pos = 0;
    for (size_t b = 0; pos < in.size(); ++b)
    {
        const auto n =
            std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), in.size() - pos);
        fx.Process(in.data() + pos, out.data() + pos, static_cast<int32_t>(n));
        pos += n;
    }
    return out;
}

TEST(FixedLatencyEffect, LatencyIsTheBlockLengthAndTheSpectralLagAtEveryRate)
{
    struct Case
    {
        double Rate;
        int32_t Block, Lag;
    };
    const Case cases[] = {{44100, 2458, 640},   {48000, 2458, 640},  {50000, 2458, 640},
                          {50001, 4915, 1280},  {96000, 4915, 1280}, {100000, 4915, 1280},
                          {192000, 9830, 2560}, {44099.6, 2458, 640}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Rate);
        tFixedLatencyEffect fx(c.Rate);
        EXPECT_EQ(fx.BlockLength(), c.Block);
        EXPECT_EQ(fx.SpectralLag(), c.Lag);
        EXPECT_EQ(fx.Latency(), c.Block + c.Lag);
    }
}

// Sample for sample the library's collecting transform, shifted by the
// spectral lag when the stage is off; the host's block sizes change nothing,
// a block longer than the effect's included.
TEST(FixedLatencyEffect, OutputIsTheCollectingTransformDelayedToTheFixedLatency)
{
    struct Case
    {
        int32_t Rate;
        float Blend; // 0: the spectral stage is off
    };
    const std::vector<std::vector<int32_t>> patterns = {
        {512}, {1, 7, 4096, 3, 10000, 2457}, {20000}, {64, 2458, 2459}};
    for (const Case c : {Case{44100, 0.0f}, Case{44100, 0.6f}, Case{96000, 0.0f}, Case{96000, 0.6f},
                         Case{48000, 0.0f}})
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, blend " << c.Blend);
        const std::vector<float> in = Voice(c.Rate, 1.5);
        const std::vector<float> reference = CollectingTransform(c.Rate, in, c.Blend);
        for (const auto& blocks : patterns)
        {
            SCOPED_TRACE(::testing::Message() << "first block " << blocks[0]);
            tFixedLatencyEffect fx(c.Rate);
            fx.SetParameter(piVcdrBlend, c.Blend);
            fx.Activate();
            const std::vector<float> out = Adapted(fx, in, blocks);
            const size_t shift = c.Blend > 0.0f ? 0 : static_cast<size_t>(fx.SpectralLag());
            size_t mismatches = 0;
            for (size_t i = 0; i < out.size(); ++i)
            {
                const float expected = i < shift ? 0.0f : reference[i - shift];
                mismatches += std::memcmp(&out[i], &expected, sizeof(float)) != 0;
            }
            EXPECT_EQ(mismatches, 0u);
            // Silence, but for the processing's tiny offsets.
            for (size_t i = 0; i < static_cast<size_t>(fx.Latency()); ++i)
                ASSERT_LT(std::fabs(out[i]), 1e-15f) << "sample " << i;
            EXPECT_GT(Rms(out, out.size() / 3, out.size() * 2 / 3), 0.01);
        }
    }
}

// The lag at which b best matches a, within +-range samples: the peak of
// their cross-correlation.
int64_t BestLag(const std::vector<float>& a, const std::vector<float>& b, int64_t range)
{
    int64_t best = 0;
    double bestScore = -1e300;
    const auto n = static_cast<int64_t>(a.size());
    for (int64_t lag = -range; lag <= range; ++lag)
    {
        double s = 0.0;
        for (int64_t i = std::max<int64_t>(0, -lag); i < n && i + lag < n; ++i)
            s += double(a[static_cast<size_t>(i)]) * b[static_cast<size_t>(i + lag)];
        if (s > bestScore)
        {
            bestScore = s;
            best = lag;
        }
    }
    return best;
}

// The sound comes out at the same time with and without the spectral stage:
// the adapter makes up the stage's delay when it is off.
TEST(FixedLatencyEffect, SoundIsAsLateWithAndWithoutTheSpectralStage)
{
    for (int32_t rate : {44100, 96000})
    {
        SCOPED_TRACE(rate);
        const std::vector<float> in = Voice(rate, 1.0);
        auto render = [&](float blend)
        {
            tFixedLatencyEffect fx(rate);
            fx.SetParameter(piVcdrBlend, blend);
            fx.Activate();
            return Adapted(fx, in, {256});
        };
        // A small blend runs the stage and leaves most of the oscillator
        // signal as it is.
        EXPECT_EQ(BestLag(render(0.0f), render(0.05f), 3 * 640), 0);
    }
}

TEST(FixedLatencyEffect, ReportsPitchLevelAndStatusOfTheLastAnalysedFrame)
{
    const int32_t rate = 44100;
    tFixedLatencyEffect fx(rate);
    fx.Activate();
    EXPECT_FALSE(fx.Collecting());
    std::vector<float> out(8192);
    const std::vector<float> silence(8192, 0.0f);
    fx.Process(silence.data(), out.data(), 8192);
    EXPECT_TRUE(fx.Collecting());
    EXPECT_EQ(fx.ShortBlockLength(), 0);
    EXPECT_EQ(fx.PitchHz(), 0.0f);
    EXPECT_LT(fx.InputLevel(), 1e-6f);

    const std::vector<float> tone = HarmonicTone(220.0, rate, 8192, 0.5);
    fx.Process(tone.data(), out.data(), 8192);
    EXPECT_NEAR(Cents(fx.PitchHz(), 220.0), 0.0, 20.0);
    EXPECT_GT(fx.InputLevel(), 0.2f);

    // Below the tracking threshold the pitch reads 0 again.
    fx.Process(silence.data(), out.data(), 8192);
    EXPECT_EQ(fx.PitchHz(), 0.0f);
}

// A stop and a new start: the next stream is the effect's after its own stop
// transform, with the same fixed latency from its first sample on.
TEST(FixedLatencyEffect, DeactivateEndsTheStreamAsTheHostsStopDoes)
{
    const int32_t rate = 48000;
    const std::vector<float> in = Voice(rate, 1.0);
    tFixedLatencyEffect fx(rate);
    fx.Activate();
    Adapted(fx, in, {300});
    fx.Deactivate();
    fx.Activate();
    const std::vector<float> second = Adapted(fx, in, {300});

    // The same two streams through the library's transform, with its stop.
    ScopedFloatMode mode;
    tQuillorn reference;
    const TWaveFormatEx f = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    reference.SetInputFormat(&f);
    std::vector<float> expected;
    for (int pass = 0; pass < 2; ++pass)
    {
        expected = in;
        for (size_t pos = 0; pos < expected.size(); pos += 300)
            reference.TransformInPlace(expected.data() + pos, static_cast<int32_t>(std::min<size_t>(
                                                                  300, expected.size() - pos)));
        reference.StopTransform();
    }
    const size_t lag = static_cast<size_t>(fx.SpectralLag());
    for (size_t i = 0; i < second.size(); ++i)
        ASSERT_EQ(second[i], i < lag ? 0.0f : expected[i - lag]) << "sample " << i;
}

} // namespace
} // namespace quillorn
