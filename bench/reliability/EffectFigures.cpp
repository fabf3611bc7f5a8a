// Figures of the effect that are not speeds, printed as tab-separated lines:
//   memory RATE INSTANCES KIB_PER_INSTANCE
//     growth of the process's peak resident memory (VmHWM) per effect, over
//     INSTANCES effects that each streamed 5 s of 512-frame stereo blocks
//     (so that every buffer has grown to its working size);
//   latency RATE PRESET BLOCK_SAMPLES SPECTRAL_SAMPLES
//     the delay of the output behind the input in re-blocking mode, and the
//     spectral stage's further lag where the preset uses that stage.
//   heap RATE BLOCK PRESET BYTES
//     the most heap one instance holds (reliability/InstanceHeap.h: counted
//     by this program's operator new, the instance itself included), per
//     factory preset, the larger of the two pitch detectors, streaming stereo
//     float host blocks of BLOCK frames.
// Usage: effect_figures memory RATE [INSTANCES] | heap RATE BLOCK | latency
// (one rate per process: the peak of an earlier measurement would hide the
// next).

#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "reliability/InstanceHeap.h"
#include "reliability/VoiceLike.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace quillorn;

// The spectral stage's output lags the oscillator signal by this many samples
// per rate factor.
constexpr int32_t SpectralLag = 640;

// Peak resident memory of this process, in KiB.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void Stream(tQuillorn& fx, int32_t rate, double seconds)
{
    testing::TVoiceLike voice(rate, 3);
    std::vector<float> block(2 * 512);
    for (int64_t b = 0; b < static_cast<int64_t>(seconds * rate / 512); ++b)
    {
        for (size_t i = 0; i < block.size(); i += 2)
            block[i] = block[i + 1] = voice.Next();
        fx.TransformInPlace(block.data(), 512);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "memory" && argc > 2)
    {
        const int32_t rate = std::atoi(argv[2]);
        const int instances = argc > 3 ? std::atoi(argv[3]) : 8;
        const TWaveFormatEx format = testing::WaveFormat(3, 2, static_cast<uint32_t>(rate), 32);
        // One effect first, so that what every process pays once (the preset
        // table, the allocator's arenas) is not counted.
        {
            tQuillorn first;
            first.SetInputFormat(&format);
            Stream(first, rate, 1.0);
        }
        const long before = PeakResidentKiB();
        std::vector<std::unique_ptr<tQuillorn>> effects;
        for (int i = 0; i < instances; ++i)
        {
            effects.push_back(std::make_unique<tQuillorn>());
            effects.back()->SetInputFormat(&format);
            Stream(*effects.back(), rate, 5.0);
        }
        const long after = PeakResidentKiB();
        std::printf("memory\t%d\t%d\t%.0f\n", rate, instances,
                    static_cast<double>(after - before) / instances);
        return 0;
    }
    if (what == "heap" && argc > 3)
    {
        const int32_t rate = std::atoi(argv[2]);
        const int32_t block = std::atoi(argv[3]);
        for (int preset = 1; preset <= FactoryPresetCount; ++preset)
        {
            size_t most = 0;
            for (const TPitchDetector detector : {pdAsParameters, pdRobust})
                most =
                    std::max(most, testing::InstanceHeapBytes(rate, preset, block, detector, 1.0));
            std::printf("heap\t%d\t%d\t%d\t%zu\n", rate, block, preset, most);
        }
        return 0;
    }
    if (what != "latency")
    {
        std::fprintf(stderr, "usage: effect_figures memory RATE [INSTANCES] | heap RATE BLOCK | "
                             "latency\n");
        return 2;
    }

    // Latency: the re-blocking delay, BlockLength (exact, as the soak test
    // checks), and in presets with the spectral stage on, that stage's lag of
    // 640 samples per rate factor on top.
    for (const int32_t rate : {44100, 96000})
        for (int preset = 1; preset <= FactoryPresetCount; ++preset)
        {
            const TWaveFormatEx format = testing::WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
            tQuillorn fx;
            fx.SetInputFormat(&format);
            fx.LoadSettings(FactoryPresetText(preset));
            const bool spectral = fx.Params().VcdrBlend().Value() > 1e-20f;
            std::printf("latency\t%d\t%d\t%d\t%d\n", rate, preset, fx.BlockLength(),
                        spectral ? SpectralLag * fx.RateFactor() : 0);
        }
    return 0;
}
