// Drawing the whole artwork set, as the first editor of a process does.

#include "controls/TArtwork.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_DrawArtwork(benchmark::State& state)
{
    for (auto _ : state)
    {
        const quillorn::TArtwork artwork;
        benchmark::DoNotOptimize(artwork.Find("iKnob"));
    }
}
BENCHMARK(BM_DrawArtwork)->Unit(benchmark::kMillisecond);

} // namespace
