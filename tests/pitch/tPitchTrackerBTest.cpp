#include "pitch/tPitchTrackerB.h"
#include "common/Signals.h"

#include "pitch/PitchTestSignals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace quillorn
{
namespace
{

using pitchtest::Sine;

struct Pick
{
    int Sample;       // index of the input sample at which the pick happened
    int32_t Position; // the picked crossing's counter value
    float Frequency;  // the estimate after it
};

// Feeds x and records every pick that moved the last picked position.
std::vector<Pick> Track(tPitchTrackerB& tracker, const std::vector<float>& x)
{
    std::vector<Pick> picks;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const int32_t before = tracker.LastPicked();
        tracker.Process(x[n]);
        if (tracker.LastPicked() != before)
        {
            picks.push_back({static_cast<int>(n), tracker.LastPicked(), tracker.Frequency()});
        }
    }
    return picks;
}

TEST(tPitchTrackerB, MeasuresA220HzSineInWholeSamples)
{
    tPitchTrackerB tracker(44100);
    const int count = 44100;
    const std::vector<Pick> picks = Track(tracker, Sine(220.0, 44100.0, count));
    // One pick per cycle; the first is measured against position 0.
    ASSERT_NEAR(static_cast<double>(picks.size()), 220.0 * count / 44100.0, 3.0);
    EXPECT_EQ(picks[0].Frequency, 44100.0f / static_cast<float>(picks[0].Position));
    for (std::size_t i = 1; i < picks.size(); ++i)
    {
        SCOPED_TRACE(i);
        const int32_t d = picks[i].Position - picks[i - 1].Position;
        ASSERT_TRUE(d == 200 || d == 201) << d;
        EXPECT_EQ(picks[i].Frequency, 44100.0f / static_cast<float>(d));
    }
}

TEST(tPitchTrackerB, HoldsTheEstimateThroughSilence)
{
    tPitchTrackerB tracker(44100);
    Track(tracker, Sine(220.0, 44100.0, 22050));
    const float held = tracker.Frequency();
    ASSERT_GT(held, 219.0f);
    ASSERT_LT(held, 221.0f);
    const std::vector<Pick> picks = Track(tracker, std::vector<float>(88200, 0.0f));
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(tracker.Frequency(), held);
}

TEST(tPitchTrackerB, ResetIfNotFiniteForgetsANanSampleAndKeepsFiniteState)
{
    tPitchTrackerB tracker(44100);
    Track(tracker, Sine(220.0, 44100.0, 22050));
    // On finite state it changes nothing: both go on alike.
    tPitchTrackerB same = tracker;
    same.ResetIfNotFinite();
    const std::vector<float> more = Sine(220.0, 44100.0, 4410);
    for (float x : more)
    {
        tracker.Process(x);
        same.Process(x);
        ASSERT_EQ(same.Frequency(), tracker.Frequency());
        ASSERT_EQ(same.Keeper().LastBandLimited(), tracker.Keeper().LastBandLimited());
        ASSERT_EQ(same.Analyser().CurrentFiltered(), tracker.Analyser().CurrentFiltered());
    }

    // A NaN sample stays in the band-limiting filters, and the tracker hears
    // no new pitch, until ResetIfNotFinite.
    tPitchTrackerB stuck = tracker;
    for (tPitchTrackerB* t : {&tracker, &stuck})
        t->Process(std::numeric_limits<float>::quiet_NaN());
    tracker.ResetIfNotFinite();
    const std::vector<float> next = Sine(330.0, 44100.0, 22050);
    Track(tracker, next);
    Track(stuck, next);
    EXPECT_NEAR(tracker.Frequency(), 330.0f, 2.0f);
    EXPECT_NEAR(stuck.Frequency(), 220.0f, 2.0f);
}

// A sine of period 46 with an upward crossing at counter value 65500: the
// next one, at 65546, is counter value 10 after the wrap.
TEST(tPitchTrackerB, MeasuresPeriodsAcrossTheCounterWrap)
{
    tPitchTrackerB tracker(44100);
    const double phase = -2.0 * std::numbers::pi * (65500.0 - 0.5) / 46.0;
    const std::vector<Pick> picks =
        Track(tracker, Sine(44100.0 / 46.0, 44100.0, 66000, 0.5, phase));
    bool sawWrap = false;
    for (std::size_t i = 1; i < picks.size(); ++i)
    {
        if (picks[i - 1].Position == 65500 && picks[i].Position == 10)
        {
            sawWrap = true;
            EXPECT_EQ(picks[i].Frequency, 44100.0f / 46.0f);
        }
    }
    EXPECT_TRUE(sawWrap);
    EXPECT_EQ(tracker.Counter(), 66000 % 65536);
}

TEST(tPitchTrackerB, SetSampleRateResetsOnlyOnANewRate)
{
    tPitchTrackerB tracker(0);
    EXPECT_EQ(tracker.SampleRate(), 0);
    EXPECT_EQ(tracker.Analyser().Filter().Frequency(), 0.0f); // not designed yet

    tracker.SetSampleRate(44100);
    EXPECT_EQ(tracker.Analyser().Filter().Frequency(), 1000.0f);
    Track(tracker, Sine(220.0, 44100.0, 10000));
    const float frequency = tracker.Frequency();
    ASSERT_GT(frequency, 0.0f);

    tracker.SetSampleRate(44100);
    EXPECT_EQ(tracker.Frequency(), frequency);
    EXPECT_EQ(tracker.Counter(), 10000);

    tracker.SetSampleRate(48000);
    EXPECT_EQ(tracker.SampleRate(), 48000);
    EXPECT_EQ(tracker.Frequency(), 0.0f);
    EXPECT_EQ(tracker.Counter(), 0);
    EXPECT_EQ(tracker.LastPicked(), 0);
    EXPECT_EQ(tracker.Keeper().SampleRate(), 0); // the keeper keeps its rate

    // The estimate now divides the new rate.
    const std::vector<Pick> picks = Track(tracker, Sine(220.0, 48000.0, 10000));
    ASSERT_GT(picks.size(), 2u);
    const int32_t d = picks.back().Position - picks[picks.size() - 2].Position;
    EXPECT_EQ(picks.back().Frequency, 48000.0f / static_cast<float>(d));
}

// ProcessBlock against Process, sample for sample, bit for bit: on a voice
// with 1e30 spikes, subnormals and negative zeros, and on one with
// infinities and NaNs as well (only where Process gives a NaN may
// ProcessBlock give one), in blocks of lengths that end the wide loops
// every way (shorter than the wavefront, one chunk, a chunk and a sample).
TEST(tPitchTrackerB, ProcessBlockGivesTheBitsOfProcess)
{
    std::vector<float> voice = pitchtest::HarmonicTone(180.0, 44100.0, 30000, {0.5, 0.3, 0.2}, 0.3);
    const auto& specials = testing::SpecialSamples;
    // NaNs made the same: which NaN comes out of two is not the point.
    const auto bits = [](float v)
    { return std::isnan(v) ? 0x7fc00000u : std::bit_cast<uint32_t>(v); };
    for (const size_t kinds : {5u, 7u})
    {
        std::vector<float> x = voice;
        for (size_t i = 997; i < x.size(); i += 1499)
            x[i] = specials[(i / 1499) % kinds];
        for (size_t i = 5000; i < 5200; ++i)
            x[i] = std::numeric_limits<float>::denorm_min() * float(i % 7) * (i % 2 ? -1.0f : 1.0f);
        const std::vector<int32_t> lengths = {1, 2, 3, 4, 7, 255, 256, 257, 512, 1023};
        tPitchTrackerB single(44100);
        tPitchTrackerB block(44100);
        size_t start = 0;
        for (size_t k = 0; start < x.size(); ++k)
        {
            const int32_t n =
                std::min(lengths[k % lengths.size()], static_cast<int32_t>(x.size() - start));
            SCOPED_TRACE(::testing::Message()
                         << "kinds " << kinds << " start " << start << " n " << n);
            for (int32_t i = 0; i < n; ++i)
                single.Process(x[start + size_t(i)]);
            block.ProcessBlock(x.data() + start, n);
            start += size_t(n);
            ASSERT_EQ(bits(block.Frequency()), bits(single.Frequency()));
            ASSERT_EQ(block.LastPicked(), single.LastPicked());
            ASSERT_EQ(block.Counter(), single.Counter());
            ASSERT_EQ(bits(block.Keeper().LastBandLimited()),
                      bits(single.Keeper().LastBandLimited()));
            ASSERT_EQ(bits(block.Keeper().Detector().MaxThreshold()),
                      bits(single.Keeper().Detector().MaxThreshold()));
            ASSERT_EQ(bits(block.Analyser().CurrentFiltered()),
                      bits(single.Analyser().CurrentFiltered()));
            ASSERT_EQ(bits(block.Analyser().RunningArea()), bits(single.Analyser().RunningArea()));
            ASSERT_EQ(block.Analyser().BestPosition(), single.Analyser().BestPosition());
            // The sections' histories, which the lanes stored back.
            const auto sameHistory = [&](const tFilter& f, const tFilter& g)
            {
                return bits(f.X1()) == bits(g.X1()) && bits(f.X2()) == bits(g.X2()) &&
                       bits(f.Y1()) == bits(g.Y1()) && bits(f.Y2()) == bits(g.Y2());
            };
            ASSERT_TRUE(sameHistory(block.Keeper().SectionA(), single.Keeper().SectionA()));
            ASSERT_TRUE(sameHistory(block.Keeper().SectionB(), single.Keeper().SectionB()));
            ASSERT_TRUE(sameHistory(block.Keeper().SectionC(), single.Keeper().SectionC()));
            ASSERT_TRUE(sameHistory(block.Analyser().Filter(), single.Analyser().Filter()));
            // The trackers recover alike: a NaN stays until this clears it.
            block.ResetIfNotFinite();
            single.ResetIfNotFinite();
        }
    }
}

} // namespace
} // namespace quillorn
