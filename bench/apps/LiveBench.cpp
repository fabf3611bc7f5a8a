// The CPU time of quillorn live's audio side per JACK period, at 48000 Hz
// and 256 frames, per factory preset: the mean period, and the worst one (a
// period in which a whole collected block is processed; about one period in
// ten), each also as a share of the period's 5.33 ms. The server's own load
// figure is taken by scripts/bench-live.sh.

#include "PresetArguments.h"
#include "TLiveEngine.h"
#include "params/FactoryPresets.h"
#include "params/tParams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

using namespace quillorn;

constexpr int32_t Rate = 48000;
constexpr int32_t Period = 256;

// A sung line: a gliding harmonic tone with a slow level envelope.
std::vector<float> Voice(int32_t samples)
{
    std::vector<float> x(static_cast<size_t>(samples));
    double phase = 0.0;
    for (int32_t i = 0; i < samples; ++i)
    {
        const double t = static_cast<double>(i) / Rate;
        const double f = 180.0 + 60.0 * std::sin(2.0 * M_PI * 0.3 * t);
        phase += f / Rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * h * phase) / h;
        x[static_cast<size_t>(i)] =
            static_cast<float>(0.4 * (0.3 + 0.25 * std::sin(2.0 * M_PI * 0.7 * t)) * v);
    }
    return x;
}

void LivePeriodBench(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    TLiveEngine engine(Rate, Period);
    tParams params;
    params.LoadFromText(FactoryPresetText(preset));
    for (int32_t i = 0; i < ParamCount; ++i)
        engine.Effect().SetParameter(i, params.Items(i).Value());
    const std::vector<float> input = Voice(Rate * 8);
    std::vector<float> left(Period), right(Period);
    size_t pos = 0;
    auto period = [&]
    {
        if (pos + Period > input.size())
            pos = 0;
        engine.Process(input.data() + pos, left.data(), right.data(), Period);
        pos += Period;
    };
    // Past the silent start, into steady singing.
    for (int i = 0; i < 2 * Rate / Period; ++i)
        period();
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        period();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        worst = std::max(worst, us);
        total += us;
        benchmark::DoNotOptimize(left[0]);
    }
    const double periodUs = 1e6 * Period / Rate;
    const double mean = total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["mean_us"] = mean;
    state.counters["mean_load_%"] = 100.0 * mean / periodUs;
    state.counters["worst_us"] = worst;
    state.counters["worst_load_%"] = 100.0 * worst / periodUs;
    state.SetLabel(bench::PresetLabel(preset));
}

BENCHMARK(LivePeriodBench)
    ->DenseRange(1, FactoryPresetCount)
    ->ArgName("preset")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace
