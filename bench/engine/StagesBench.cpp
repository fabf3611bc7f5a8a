// The synthesis stages alone, per sample: the oscillator section in each
// combination mode and the output chain with one to three sections, over
// segments of one hop (1280 samples at 44100 Hz) with a gliding period.

#include "dsp/tFilterLanes.h"
#include "dsp/tLimiter.h"
#include "engine/tOscillatorPair.h"
#include "engine/tOutputChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace quillorn;

constexpr int32_t Hop = 1280;

tControlPoint Point(int32_t position, float period, float level)
{
    tControlPoint p;
    p.Position = position;
    p.Period = period;
    p.Level = level;
    p.AmpLevel = level;
    p.FilterLevel = level;
    return p;
}

// Segment k of a gliding pitch, 100 to 300 Hz and back, with a varying level.
tControlPoint PointAt(int32_t k)
{
    const float period = 44100.0f / (200.0f + 100.0f * std::sin(0.3f * static_cast<float>(k)));
    return Point(k * Hop, period, 0.4f + 0.3f * std::cos(0.7f * static_cast<float>(k)));
}

void OscillatorPairBench(benchmark::State& state)
{
    tBlockSnapshot s;
    s.Combination = static_cast<uint8_t>(state.range(0));
    s.Osc1Wave = wfSawtooth;
    s.Osc2Wave = wfSquare;
    s.Osc2Octave = 1;
    s.Osc2Detune = 0.2f;
    s.Osc2Level = 0.7f;
    s.Tuning = 0.5f; // glide: the period changes at every sample
    s.AmpFollow = 0.8f;
    s.Threshold = 0.01f;
    tOscillatorPair pair;
    pair.SetUp(s);
    std::vector<float> out(Hop);
    int32_t k = 0;
    for (auto _ : state)
    {
        // Each segment is written at the start of the buffer.
        tControlPoint a = PointAt(k), b = PointAt(k + 1);
        a.Position = 0;
        b.Position = Hop;
        pair.Process(out.data(), a, b, 0, Hop);
        benchmark::DoNotOptimize(out.data());
        k = (k + 1) % 64;
    }
    state.SetItemsProcessed(state.iterations() * Hop);
    state.SetLabel(s.Combination == ocMixer                 ? "mixer"
                   : s.Combination == ocFrequencyModulation ? "FM"
                                                            : "ring");
}
BENCHMARK(OscillatorPairBench)->ArgName("mode")->DenseRange(0, 2);

void OutputChainBench(benchmark::State& state)
{
    tBlockSnapshot s;
    s.Poles = static_cast<int32_t>(state.range(0));
    s.Cutoff = 0.4f;
    s.PitchTrack = 0.5f;
    s.FilterFollow = 0.6f;
    s.FilterQ = 6.0f;
    s.FilterGainDb = -3.0f;
    // Loud enough for the limiter to work, or quiet enough for it to rest.
    s.OutputGain = state.range(1) != 0 ? 1.2f : 0.2f;
    tOutputChain chain(44100);
    chain.SetSampleRate(44100);
    chain.SetUp(44100, s);
    std::vector<float> x(Hop), input(Hop);
    for (int32_t i = 0; i < Hop; ++i)
        input[static_cast<size_t>(i)] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    int32_t k = 0;
    for (auto _ : state)
    {
        x = input;
        tControlPoint a = PointAt(k), b = PointAt(k + 1);
        a.Position = 0;
        b.Position = Hop;
        chain.Process(x.data(), a, b, 0, Hop);
        benchmark::DoNotOptimize(x.data());
        k = (k + 1) % 64;
    }
    state.SetItemsProcessed(state.iterations() * Hop);
}
BENCHMARK(OutputChainBench)->ArgNames({"sections", "loud"})->ArgsProduct({{1, 2, 3}, {0, 1}});

// The output chain (three sections, quiet, a steady pitch) of one hop and the
// input filters (high-pass at 100 Hz, low-pass at 800 Hz) of another, one
// after the other or with the filters as the chain's side job, without or
// with the vocoder limiter on the high-passed signal in a pass of its own.
void ChainAndInputFiltersBench(benchmark::State& state)
{
    const bool fused = state.range(0) != 0;
    const bool limited = state.range(1) != 0;
    tBlockSnapshot s;
    s.Poles = 3;
    s.Cutoff = 0.4f;
    s.PitchTrack = 0.5f;
    s.FilterFollow = 0.6f;
    s.FilterQ = 6.0f;
    s.FilterGainDb = -3.0f;
    s.OutputGain = 0.2f;
    tOutputChain chain(44100);
    chain.SetSampleRate(44100);
    chain.SetUp(44100, s);
    tFilter highPass, lowPass;
    highPass.SetParams(44100, ftHighPass, 100.0f, 1.0f, 0.0f);
    lowPass.SetParams(44100, ftLowPass, 800.0f, 1.0f, 0.0f);
    tLimiter limiter(44100, 0.4f, 0.05f, 100.0f, 0.5f, true);
    std::vector<float> synth(Hop), out(Hop), voice(Hop), low(Hop), high(Hop), lim(Hop);
    for (int32_t i = 0; i < Hop; ++i)
    {
        synth[static_cast<size_t>(i)] = 0.3f * std::sin(0.05f * static_cast<float>(i));
        voice[static_cast<size_t>(i)] = 0.4f * std::sin(0.031f * static_cast<float>(i)) +
                                        0.1f * std::sin(0.17f * static_cast<float>(i));
    }
    tFilterLanes::tNoStep none;
    for (auto _ : state)
    {
        // A steady pitch, as in a held note: one design per ten samples.
        tControlPoint a = Point(0, 220.0f, 0.5f), b = Point(Hop, 220.0f, 0.5f);
        tCascadeRun<tFilterLanes::tNoStep> side(highPass, lowPass, voice.data(), low.data(),
                                                high.data(), nullptr, Hop, none);
        side.Begin();
        if (fused)
            chain.Process(synth.data(), out.data(), a, b, 0, Hop, side);
        else
        {
            tOutputChain::tNoSide alone;
            chain.Process(synth.data(), out.data(), a, b, 0, Hop, alone);
        }
        side.Finish(none);
        if (limited)
        {
            lim = high;
            limiter.Process(lim.data(), Hop, 2.0f);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(low.data());
        benchmark::DoNotOptimize(lim.data());
    }
    state.SetItemsProcessed(state.iterations() * Hop);
}
BENCHMARK(ChainAndInputFiltersBench)->ArgNames({"fused", "limited"})->ArgsProduct({{0, 1}, {0, 1}});

} // namespace
