// Costs of the signal-processing building blocks at the effect's sizes.

#include "dsp/FrequencyAnalysis.h"
#include "dsp/TChannel.h"
#include "dsp/tBufferCalculator.h"
#include "dsp/tFilter.h"
#include "dsp/tSmartBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using namespace quillorn;

// The fixed seed gives the same samples on every run, so timings stay comparable.
std::vector<float> Noise(size_t n)
{
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> samples(n);
    for (float& x : samples)
        x = uniform(engine);
    return samples;
}

// One biquad, per sample.
void BM_FilterProcess(benchmark::State& state)
{
    // Built once outside the timed loop, so the filter's state carries over from one pass to the
    // next.
    tFilter filter;
    filter.SetParams(44100, uint8_t(state.range(0)), 1000.0f, 0.7f, 0.0f);
    const std::vector<float> input = Noise(4096);
    for (auto _ : state)
    {
        for (float x : input)
            benchmark::DoNotOptimize(filter.Process(x));
    }
    // Each iteration filters the whole input, so items are samples: 4096 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_FilterProcess)->Arg(ftLowPass)->Arg(ftBandPass)->Arg(ftPeaking);

// A real frame there and back.
void BM_RealFftRoundTrip(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    std::vector<float> data = Noise(size_t(n) + 2);
    for (auto _ : state)
    {
        RealFFT(data.data(), n / 2, 1);
        RealFFT(data.data(), n / 2, -1);
        // Undoes the gain of n / 2 that a round trip leaves. Without it the data would grow by
        // 1024 per iteration at n = 2048 and overflow a float after about 13.
        for (int32_t i = 0; i < n; ++i)
            data[size_t(i)] *= 2.0f / float(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RealFftRoundTrip)->Arg(2048)->Arg(4096)->Arg(8192);

// The autocorrelation pitch detector on one frame of a voiced signal.
void BM_PeriodOfFrame(benchmark::State& state)
{
    const int32_t n = 2048;
    std::vector<float> voice(size_t(n) + 2, 0.0f);
    // The lower sine advances 0.05 radians a sample, a period of about 125.7 samples or 351 Hz at
    // 44100, inside the 80 to 1000 given to FindPeriod.
    for (int32_t i = 0; i < n; ++i)
        voice[size_t(i)] = float(0.3 * std::sin(i * 0.05) + 0.2 * std::sin(i * 0.1 + 1.0));
    std::vector<float> data(voice.size());
    for (auto _ : state)
    {
        // The steps below work in place, so each iteration needs a fresh copy. The copy is part of
        // the measured time, but with equal sizes it allocates nothing.
        data = voice;
        ConditionFrame(data.data(), n);
        AutoCorrelate(data.data(), n);
        benchmark::DoNotOptimize(FindPeriod(data.data(), n, 44100, 80, 1000));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PeriodOfFrame);

// A channel framing blocks of 2458 samples: load, scale and write, per frame.
void BM_ChannelFrame(benchmark::State& state)
{
    const int32_t L = 2458;
    TChannel channel(true, 0.375f, 0.0625f, 2048);
    tBufferCalculator calculator;
    calculator.Calculate(L, 2048, 768);
    const std::vector<float> samples = Noise(size_t(L));
    tSmartBuffer input(false, L);
    input.SetLength(L);
    std::copy(samples.begin(), samples.end(), input.Left());
    tSmartBuffer output(false, L);
    output.SetLength(L);
    int64_t frames = 0;
    for (auto _ : state)
    {
        // Frames count from 1 to FrameCount() inclusive. The order matters: the channel holds the
        // frame between the calls, so it is loaded, then scaled, then written.
        for (int32_t k = 1; k <= calculator.FrameCount(); ++k)
        {
            channel.LoadFrame(calculator, k, input, true);
            channel.ScaleFrame(true, 1, 1024.0f);
            channel.WriteFrame(calculator, k, output, 2);
        }
        // Counts frames rather than iterations, so the reported rate is per frame however many
        // frames a block has.
        frames += calculator.FrameCount();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_ChannelFrame);

} // namespace
