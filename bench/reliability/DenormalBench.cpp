// Processing cost of silence that follows loud input, against the loud input
// itself: filter and limiter states that decay towards zero must not fall into
// slow subnormal arithmetic. Each iteration transforms one 512-frame host
// block of loud voice-like input on one effect and one block of silence on
// another that has already been silent for 30 s after 4 s of loud input;
// silence_over_loud is the ratio of their CPU times (about 1 when nothing
// slows down).

#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "reliability/VoiceLike.h"

#include "PresetArguments.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace
{

using namespace quillorn;

constexpr int32_t Frames = 512;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void SetUp(tQuillorn& fx, int preset, int32_t rate)
{
    const TWaveFormatEx format = testing::WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    fx.SetInputFormat(&format);
    fx.LoadSettings(FactoryPresetText(preset));
}

void Feed(tQuillorn& fx, testing::TVoiceLike* voice, double seconds, int32_t rate,
          std::vector<float>& block)
{
    const int64_t blocks = static_cast<int64_t>(seconds * rate / Frames);
    for (int64_t b = 0; b < blocks; ++b)
    {
        for (float& x : block)
            x = voice != nullptr ? voice->Next() : 0.0f;
        fx.TransformInPlace(block.data(), Frames);
    }
}

void SilenceAfterLoud(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    const int32_t rate = static_cast<int32_t>(state.range(1));
    tQuillorn loud, silent;
    SetUp(loud, preset, rate);
    SetUp(silent, preset, rate);
    testing::TVoiceLike loudVoice(rate, 1), silentVoice(rate, 1);
    std::vector<float> block(Frames);
    Feed(loud, &loudVoice, 4.0, rate, block);
    Feed(silent, &silentVoice, 4.0, rate, block);
    Feed(silent, nullptr, 30.0, rate, block);

    double loudSeconds = 0.0, silentSeconds = 0.0;
    for (auto _ : state)
    {
        for (float& x : block)
            x = loudVoice.Next();
        const double t0 = ThreadSeconds();
        loud.TransformInPlace(block.data(), Frames);
        const double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(block[0]);
        std::fill(block.begin(), block.end(), 0.0f);
        const double t2 = ThreadSeconds();
        silent.TransformInPlace(block.data(), Frames);
        const double t3 = ThreadSeconds();
        benchmark::DoNotOptimize(block[0]);
        loudSeconds += t1 - t0;
        silentSeconds += t3 - t2;
        state.SetIterationTime(t3 - t2 + t1 - t0);
    }
    const double audio = static_cast<double>(state.iterations()) * Frames / rate;
    state.counters["loud_realtime_x"] = audio / loudSeconds;
    state.counters["silence_realtime_x"] = audio / silentSeconds;
    state.counters["silence_over_loud"] = silentSeconds / loudSeconds;
    state.SetLabel(bench::PresetLabel(preset));
}

void Presets(benchmark::internal::Benchmark* b)
{
    bench::EveryPresetAtTwoRates(b);
    b->UseManualTime();
}

BENCHMARK(SilenceAfterLoud)->Apply(Presets);

} // namespace
