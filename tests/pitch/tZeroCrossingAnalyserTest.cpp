#include "pitch/tZeroCrossingAnalyser.h"

#include "pitch/PitchTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace quillorn
{
namespace
{

using pitchtest::Sine;

TEST(tZCrossingList, PicksTheLargestMagnitudeLowestSlotFirst)
{
    struct Case
    {
        const char* Name;
        std::vector<std::pair<int32_t, float>> Added;
        int32_t Best;
    };
    std::vector<Case> cases = {
        {"empty", {}, -1},
        {"largest magnitude", {{10, -1.0f}, {20, -5.0f}, {30, -2.0f}}, 20},
        {"absolute value", {{10, 4.0f}, {20, -3.0f}}, 10},
        {"tie in slots 2 and 5",
         {{10, -1.0f}, {20, -1.0f}, {30, -3.0f}, {40, -1.0f}, {50, -1.0f}, {60, -3.0f}},
         30},
    };
    // 17 equal areas: the 17th lands in slot 0 and wins the tie.
    Case wrap{"17th in slot 0", {}, 116};
    for (int32_t i = 0; i < 17; ++i)
    {
        wrap.Added.push_back({100 + i, -3.0f});
    }
    cases.push_back(wrap);
    // The 17th overwrites the largest, the oldest entry.
    Case overwrite{"oldest overwritten", {{100, -9.0f}}, 101};
    for (int32_t i = 1; i < 16; ++i)
    {
        overwrite.Added.push_back({100 + i, -2.0f});
    }
    overwrite.Added.push_back({116, -1.0f});
    cases.push_back(overwrite);

    tZCrossingList list;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        list.Clear();
        for (const auto& [position, area] : c.Added)
        {
            list.Add(position, area);
        }
        EXPECT_EQ(list.BestPosition(), c.Best);
    }
    list.Clear();
    EXPECT_EQ(list.Newest(), -1);
    EXPECT_EQ(list.BestPosition(), -1);
}

// A 100 Hz sine: one stored crossing per cycle, at the raw signal's upward
// crossing, carrying the area of the low-passed negative half-wave.
TEST(tZeroCrossingAnalyser, StoresRawUpwardCrossingsWithTheirHalfWaveArea)
{
    const double fs = 44100.0;
    const double f = 100.0;
    const double amplitude = 0.5;
    const int count = 44100;
    const std::vector<float> x = Sine(f, fs, count, amplitude, 0.3);
    tZeroCrossingAnalyser analyser;
    analyser.SetSampleRate(44100);

    // Sum of one half-wave of the sine; the 1000 Hz low-pass keeps most of it
    // and delays it by its phase delay (second-order prototype, Q 0.25).
    const double halfWaveArea = amplitude * (fs / f) / std::numbers::pi;
    const double ratio = f / 1000.0;
    const double delay =
        std::atan2(ratio / 0.25, 1.0 - ratio * ratio) / (2.0 * std::numbers::pi * f) * fs;
    int32_t rawUp = -1;
    int stored = 0;
    int32_t newest = analyser.Crossings().Newest();
    for (int n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        if (x[i] > 0.0f && (n == 0 || x[i - 1] <= 0.0f))
        {
            rawUp = n;
        }
        analyser.Process(n, x[i]);
        if (analyser.Crossings().Newest() == newest)
        {
            continue;
        }
        newest = analyser.Crossings().Newest();
        ++stored;
        SCOPED_TRACE(n);
        ASSERT_EQ(analyser.Crossings().Position(newest), rawUp);
        if (stored > 1) // the first half-wave is cut by the start
        {
            EXPECT_NEAR(n - rawUp, delay, 1.5);
            const float area = analyser.Crossings().Area(newest);
            EXPECT_LT(area, -0.85 * halfWaveArea);
            EXPECT_GT(area, -1.0 * halfWaveArea);
        }
    }
    EXPECT_NEAR(stored, f * count / fs, 1.0);
}

TEST(tZeroCrossingAnalyser, SilenceStoresNothing)
{
    tZeroCrossingAnalyser analyser;
    analyser.SetSampleRate(44100);
    for (int n = 0; n < 10000; ++n)
    {
        analyser.Process(n, 0.0f);
    }
    EXPECT_EQ(analyser.Crossings().Newest(), -1);
    EXPECT_EQ(analyser.BestPosition(), -1);
}

TEST(tZeroCrossingAnalyser, ClearCrossingsKeepsOrResetsTheState)
{
    const std::vector<float> x = Sine(100.0, 44100.0, 4000);
    const int split = 1654; // inside the fourth negative half-wave
    tZeroCrossingAnalyser analyser;
    analyser.SetSampleRate(44100);
    for (int n = 0; n < split; ++n)
    {
        analyser.Process(n, x[static_cast<std::size_t>(n)]);
    }
    ASSERT_LT(analyser.RunningArea(), 0.0f);
    const int32_t storedBefore = analyser.Crossings().Newest() + 1;
    ASSERT_GT(storedBefore, 0);

    tZeroCrossingAnalyser kept = analyser;
    kept.ClearCrossings(false);
    EXPECT_EQ(kept.BestPosition(), -1);
    EXPECT_EQ(kept.RunningArea(), analyser.RunningArea());
    EXPECT_EQ(kept.LatestRawUp(), analyser.LatestRawUp());
    EXPECT_EQ(kept.LatestRawDown(), analyser.LatestRawDown());

    tZeroCrossingAnalyser reset = analyser;
    reset.ClearCrossings(true);
    EXPECT_EQ(reset.BestPosition(), -1);
    EXPECT_EQ(reset.RunningArea(), 0.0f);
    EXPECT_EQ(reset.LatestRawUp(), -1);
    EXPECT_EQ(reset.LatestRawDown(), -1);

    // Through the next upward crossing: the kept state stores exactly what the
    // uncleared analyser stores; the reset one only the area since the call.
    for (int n = split; n < split + 300; ++n)
    {
        const float v = x[static_cast<std::size_t>(n)];
        analyser.Process(n, v);
        kept.Process(n, v);
        reset.Process(n, v);
    }
    ASSERT_EQ(kept.Crossings().Newest(), 0);
    ASSERT_EQ(reset.Crossings().Newest(), 0);
    ASSERT_EQ(analyser.Crossings().Newest(), storedBefore);
    EXPECT_EQ(kept.Crossings().Position(0), analyser.Crossings().Position(storedBefore));
    EXPECT_EQ(kept.Crossings().Area(0), analyser.Crossings().Area(storedBefore));
    EXPECT_EQ(reset.Crossings().Position(0), kept.Crossings().Position(0));
    EXPECT_GT(reset.Crossings().Area(0), 0.9f * kept.Crossings().Area(0));
    EXPECT_LT(reset.Crossings().Area(0), 0.0f);
}

TEST(tZeroCrossingAnalyser, SetSampleRateDesignsTheSmoothingFilter)
{
    tZeroCrossingAnalyser analyser;
    EXPECT_EQ(analyser.Filter().Frequency(), 0.0f); // construction defaults
    analyser.SetSampleRate(48000);
    EXPECT_EQ(analyser.Filter().Kind(), ftLowPass);
    EXPECT_EQ(analyser.Filter().Frequency(), 1000.0f);
    EXPECT_EQ(analyser.Filter().Q(), 0.25f);
    EXPECT_EQ(analyser.Filter().GainDb(), 0.0f);
}

} // namespace
} // namespace quillorn
