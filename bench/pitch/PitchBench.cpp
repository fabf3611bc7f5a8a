// Speed of the pitch analysis on the audio path: the zero-crossing tracker per
// sample and the scale quantiser per snap.

#include "pitch/tPitchTrackerB.h"
#include "pitch/tScaleQuantiser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace
{

using quillorn::tPitchTrackerB;
using quillorn::tScaleQuantiser;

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

} // namespace
