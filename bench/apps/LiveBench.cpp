// The time of quillorn live's audio side per JACK period, at 48000 Hz and
// 256 frames, per factory preset: the mean over all periods as a share of the
// period's 5.33 ms; the median of the periods in which a collected block is
// complete and processed (about one in ten), in microseconds and as a share;
// the median of the others; and the worst period seen (which also holds
// whatever else the machine did meanwhile). The server's own load figure is
// taken by scripts/bench-live.sh.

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
    // Each period's time, apart for the periods in which a collected block
    // is complete and processed (the heavy ones) and the others.
    const int32_t blockLength = engine.Effect().BlockLength();
    std::vector<double> heavy;
    std::vector<double> light;
    heavy.reserve(1 << 20);
    light.reserve(1 << 20);
    double total = 0.0;
    for (auto _ : state)
    {
        const int64_t before = engine.FramesProcessed();
        const auto start = std::chrono::steady_clock::now();
        period();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        total += us;
        const bool block = (before + Period) / blockLength > before / blockLength;
        (block ? heavy : light).push_back(us);
        benchmark::DoNotOptimize(left[0]);
    }
    auto median = [](std::vector<double>& v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double periodUs = 1e6 * Period / Rate;
    const double mean = total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double worst =
        std::max(heavy.empty() ? 0.0 : *std::max_element(heavy.begin(), heavy.end()),
                 light.empty() ? 0.0 : *std::max_element(light.begin(), light.end()));
    state.counters["mean_%"] = 100.0 * mean / periodUs;
    state.counters["block_us"] = median(heavy);
    state.counters["block_%"] = 100.0 * median(heavy) / periodUs;
    state.counters["other_us"] = median(light);
    state.counters["worst_us"] = worst;
    state.SetLabel(bench::PresetLabel(preset));
}

BENCHMARK(LivePeriodBench)
    ->DenseRange(1, FactoryPresetCount)
    ->ArgName("preset")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace
