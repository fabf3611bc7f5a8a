// Speed of the pitch analysis on the audio path: the zero-crossing tracker per
// sample, the scale quantiser per snap, and the two frame detectors per
// analysis frame (the autocorrelation detector on a 2048-sample frame, the
// robust one on the same frame without its faded edges).

#include "dsp/FrequencyAnalysis.h"
#include "pitch/tPitchTrackerB.h"
#include "pitch/tScaleQuantiser.h"
#include "pitch/tYinDetector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace
{

using quillorn::tPitchTrackerB;
using quillorn::tScaleQuantiser;
using quillorn::tYinDetector;

// A voiced block: a 180 Hz tone with two harmonics.
std::vector<float> Voice(int count)
{
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * 180.0 * n / 44100.0;
        x[static_cast<std::size_t>(n)] = static_cast<float>(
            0.5 * std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase));
    }
    return x;
}

void BM_PitchTrackerProcess(benchmark::State& state)
{
    const std::vector<float> x = Voice(4096);
    tPitchTrackerB tracker(44100);
    for (auto _ : state)
    {
        for (const float v : x)
        {
            tracker.Process(v);
        }
        benchmark::DoNotOptimize(tracker.Frequency());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_PitchTrackerProcess);

// The same samples a block at a time (argument: the block length).
void BM_PitchTrackerProcessBlock(benchmark::State& state)
{
    const std::vector<float> x = Voice(4096);
    const int32_t length = static_cast<int32_t>(state.range(0));
    tPitchTrackerB tracker(44100);
    for (auto _ : state)
    {
        for (int32_t start = 0; start < static_cast<int32_t>(x.size()); start += length)
        {
            tracker.ProcessBlock(x.data() + start,
                                 std::min(length, static_cast<int32_t>(x.size()) - start));
        }
        benchmark::DoNotOptimize(tracker.Frequency());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_PitchTrackerProcessBlock)->Arg(64)->Arg(512);

// Argument: the note set; a sparse set scans further before its early stop.
void BM_SnapToScale(benchmark::State& state)
{
    tScaleQuantiser quantiser;
    quantiser.SetScale(static_cast<uint16_t>(state.range(0)), 440.0f, 80.0f, 1000.0f);
    std::vector<float> inputs;
    for (int i = 0; i < 1024; ++i)
    {
        inputs.push_back(60.0f + 1000.0f * static_cast<float>(i) / 1024.0f);
    }
    for (auto _ : state)
    {
        for (const float f : inputs)
        {
            benchmark::DoNotOptimize(quantiser.SnapToScale(f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_SnapToScale)->Arg(0x0FFF)->Arg(0x0AB5)->Arg(0x0001);

// One analysis frame at 44100 Hz, as the processing loop analyses it.
void BM_AutocorrelationFrame(benchmark::State& state)
{
    const std::vector<float> x = Voice(2048);
    std::vector<float> frame(2048 + 2);
    for (auto _ : state)
    {
        std::copy(x.begin(), x.end(), frame.begin());
        quillorn::ConditionFrame(frame.data(), 2048);
        quillorn::AutoCorrelate(frame.data(), 2048);
        benchmark::DoNotOptimize(quillorn::FindPeriod(frame.data(), 2048, 44100, 80, 1000));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutocorrelationFrame);

void BM_RobustFrame(benchmark::State& state)
{
    const std::vector<float> x = Voice(2048);
    tYinDetector detector;
    detector.SetUp(2048 - 2 * 128, 44100);
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.FindPeriod(x.data() + 128, 2048 - 2 * 128));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RobustFrame);

} // namespace
