#pragma once
// The benchmarks' common arguments: every factory preset at 44100 and 96000 Hz.

#include "params/FactoryPresets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quillorn::bench
{

inline void EveryPresetAtTwoRates(benchmark::internal::Benchmark* b)
{
    for (int64_t rate : {44100, 96000})
        for (int64_t preset = 1; preset <= 10; ++preset)
            b->Args({preset, rate});
    b->ArgNames({"preset", "rate"});
    b->Unit(benchmark::kMicrosecond);
}

// The preset's name, for the benchmark's label.
inline std::string PresetLabel(int preset)
{
    const std::string& text = FactoryPresetText(preset);
    return text.substr(0, text.find('|'));
}

} // namespace quillorn::bench
