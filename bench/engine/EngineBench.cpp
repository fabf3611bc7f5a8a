// Real-time factor of the effect per factory preset and sample rate: seconds
// of audio processed per second of CPU time, on one thread.

#include "common/Signals.h"
#include "dsp/tSmartBuffer.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"

#include "PresetArguments.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

using namespace quillorn;

// A voice-like input: a gliding harmonic tone with a slow level envelope.
std::vector<float> VoiceLike(int32_t rate, int32_t samples)
{
    // Built before the timed loops start, so the cost of the sines stays out of the figures.
    std::vector<float> x(static_cast<size_t>(samples));
    double phase = 0.0;
    for (int32_t i = 0; i < samples; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        // Swings between 120 and 240 Hz, one full glide in about 3.3 s.
        const double f = 180.0 + 60.0 * std::sin(2.0 * testing::Pi * 0.3 * t);
        // The phase, in cycles, is summed step by step because the frequency moves; computing it
        // as f * t would bend the pitch away from f.
        phase += f / rate;
        double v = 0.0;
        // Six harmonics at 1/h reach at most 6 * 240 = 1440 Hz, far below half of either sample
        // rate used here, so nothing aliases.
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * testing::Pi * h * phase) / h;
        // Stays between 0.05 and 0.55, so the input never falls silent. The harmonics sum to at
        // most 2.45, which keeps the peak under 0.4 * 0.55 * 2.45 = 0.54.
        const double envelope = 0.3 + 0.25 * std::sin(2.0 * testing::Pi * 0.7 * t);
        x[static_cast<size_t>(i)] = static_cast<float>(0.4 * envelope * v);
    }
    return x;
}

// Describes mono 32-bit float; the stereo benchmarks change nChannels before they pass it on.
// Fields not set here stay zero.
TWaveFormatEx Format(int32_t rate)
{
    TWaveFormatEx f{};
    f.wFormatTag = 3;
    f.nChannels = 1;
    f.nSamplesPerSec = static_cast<uint32_t>(rate);
    f.wBitsPerSample = 32;
    return f;
}

// ProcessBlock on fixed blocks of BlockLength samples.
void ProcessBlockBench(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    const int32_t rate = static_cast<int32_t>(state.range(1));
    tQuillorn fx;
    const TWaveFormatEx format = Format(rate);
    fx.SetInputFormat(&format);
    fx.LoadSettings(FactoryPresetText(preset));
    const int32_t L = fx.BlockLength();
    const std::vector<float> input = VoiceLike(rate, rate * 4);
    tSmartBuffer block(false, L);
    size_t pos = 0;
    for (auto _ : state)
    {
        // Starts over when less than a whole block is left, so the tail is skipped and the signal
        // jumps at the wrap.
        if (pos + static_cast<size_t>(L) > input.size())
            pos = 0;
        block.SetLength(L);
        // Copies fresh input each time, so that no pass works on what the previous one left in the
        // block. The copy is part of the measured time.
        std::memcpy(block.Left(), input.data() + pos, sizeof(float) * static_cast<size_t>(L));
        fx.ProcessBlock(block);
        benchmark::DoNotOptimize(block.Left()[0]);
        pos += static_cast<size_t>(L);
    }
    // The value is seconds of audio, and kIsRate divides it by the measured CPU time: 1000 blocks
    // of 441 samples at 44100 Hz are 10 s, which in 0.1 s of CPU time gives 100.
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * L / rate, benchmark::Counter::kIsRate);
    state.SetLabel(bench::PresetLabel(preset));
}

// Streams a voice-like signal through the effect in stereo host blocks of 512
// frames and reports the real-time factor.
void StreamVoice(benchmark::State& state, tQuillorn& fx, int32_t rate, int preset)
{
    const std::vector<float> mono = VoiceLike(rate, rate * 4);
    constexpr int32_t Frames = 512;
    std::vector<float> data(2 * Frames);
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + Frames > mono.size())
            pos = 0;
        // Interleaves the mono voice into two equal channels; the effect must therefore already be
        // set to a stereo format.
        for (int32_t i = 0; i < Frames; ++i)
            data[static_cast<size_t>(2 * i)] = data[static_cast<size_t>(2 * i + 1)] =
                mono[pos + static_cast<size_t>(i)];
        // The length counts frames, not floats: 512 here for 1024 values.
        fx.TransformInPlace(data.data(), Frames);
        benchmark::DoNotOptimize(data[0]);
        pos += Frames;
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Frames / rate, benchmark::Counter::kIsRate);
    state.SetLabel(bench::PresetLabel(preset));
}

// The transform as a host drives it: 512-frame stereo float blocks.
void TransformBench(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    const int32_t rate = static_cast<int32_t>(state.range(1));
    tQuillorn fx;
    TWaveFormatEx format = Format(rate);
    format.nChannels = 2;
    fx.SetInputFormat(&format);
    fx.LoadSettings(FactoryPresetText(preset));
    StreamVoice(state, fx, rate, preset);
}

// TransformBench with the detector chosen, whatever the preset's ZCrossings
// says: 0 the autocorrelation mode, 1 the robust detector.
void DetectorBench(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    const int32_t rate = static_cast<int32_t>(state.range(1));
    const bool robust = state.range(2) == 1;
    tQuillorn fx;
    TWaveFormatEx format = Format(rate);
    format.nChannels = 2;
    fx.SetInputFormat(&format);
    fx.LoadSettings(FactoryPresetText(preset));
    // Follows LoadSettings, so that the preset's own value cannot replace it. With the parameter
    // at zero, pdAsParameters gives the autocorrelation mode.
    fx.SetParameter(piZeroCrossing, 0.0f);
    fx.SetPitchDetector(robust ? pdRobust : pdAsParameters);
    StreamVoice(state, fx, rate, preset);
}

void Presets(benchmark::internal::Benchmark* b)
{
    bench::EveryPresetAtTwoRates(b);
    b->MeasureProcessCPUTime();
}

void PresetsAndDetectors(benchmark::internal::Benchmark* b)
{
    // Gives 2 * 10 * 2 = 40 runs. The order within Args must match the state.range indices in
    // DetectorBench: preset 0, rate 1, detector 2.
    for (int64_t rate : {44100, 96000})
        for (int64_t preset = 1; preset <= 10; ++preset)
            for (int64_t detector : {0, 1})
                b->Args({preset, rate, detector});
    b->ArgNames({"preset", "rate", "detector"});
    b->Unit(benchmark::kMicrosecond);
    b->MeasureProcessCPUTime();
}

BENCHMARK(ProcessBlockBench)->Apply(Presets);
BENCHMARK(TransformBench)->Apply(Presets);
BENCHMARK(DetectorBench)->Apply(PresetsAndDetectors);

} // namespace
