// The effect driven by arbitrary bytes as a host could drive it: the bytes
// choose the format (float or 16-bit, the channel count, the sample rate; a
// format CheckInputFormat refuses is not set, as a host would not), the host
// block sizes, parameter values inside and far outside 0..1 (NaN and
// infinities too), stops and format changes mid-stream, and the samples
// themselves (raw bytes, a tone or silence). The property is that nothing
// crashes or trips a sanitizer; the output is not judged.

#include "engine/tQuillorn.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using namespace quillorn;

// Frames per input, so that one run stays short.
constexpr int32_t FrameBudget = 1 << 15;
constexpr int32_t LongestBlock = 20000;

void SetFormat(FuzzedDataProvider& in, tQuillorn& fx, int32_t& channels, bool& pcm16)
{
    TWaveFormatEx f{};
    const bool pcm = in.ConsumeBool();
    f.wFormatTag = pcm ? 1 : 3;
    f.wBitsPerSample = pcm ? 16 : 32;
    f.nChannels = in.ConsumeIntegralInRange<uint16_t>(0, 3);
    static constexpr uint32_t CommonRates[] = {8000,  11025, 22050, 44100,  48000,  50000,
                                               50001, 88200, 96000, 100000, 100001, 192000};
    f.nSamplesPerSec = in.ConsumeBool() ? in.PickValueInArray(CommonRates)
                                        : in.ConsumeIntegralInRange<uint32_t>(1, 400000);
    f.nBlockAlign = static_cast<uint16_t>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    if (fx.CheckInputFormat(&f) != -1)
        return;
    fx.SetInputFormat(&f);
    channels = f.nChannels;
    pcm16 = pcm;
}

float ParameterValue(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 3))
    {
    case 0:
        return in.ConsumeProbability<float>();
    case 1:
        return in.ConsumeFloatingPoint<float>();
    case 2:
        return in.ConsumeFloatingPointInRange<float>(-4.0f, 5.0f);
    default:
        return in.PickValueInArray({std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::denorm_min(), -0.0f});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    tQuillorn fx;
    int32_t channels = 1;
    bool pcm16 = false;
    if (in.ConsumeBool())
        SetFormat(in, fx, channels, pcm16);
    std::vector<uint8_t> block;
    int32_t budget = FrameBudget;
    double phase = 0.0;

    for (int op = 0; op < 64 && in.remaining_bytes() > 0 && budget > 0; ++op)
    {
        switch (in.ConsumeIntegralInRange<int>(0, 7))
        {
        case 4:
        case 5:
            fx.SetParameter(in.ConsumeIntegralInRange<int32_t>(-2, 33), ParameterValue(in));
            break;
        case 6:
            fx.StopTransform();
            fx.StartTransform();
            break;
        case 7:
            SetFormat(in, fx, channels, pcm16);
            break;
        default:
        {
            const int32_t frames =
                std::min(budget, in.ConsumeIntegralInRange<int32_t>(0, LongestBlock));
            budget -= std::max(frames, 1);
            const size_t sampleSize = pcm16 ? 2 : 4;
            const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
            block.assign(samples * sampleSize, 0);
            switch (in.ConsumeIntegralInRange<int>(0, 2))
            {
            case 0:
            {
                // Raw bytes: any float, NaN and infinities included.
                const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(block.size());
                if (!raw.empty())
                    std::memcpy(block.data(), raw.data(), raw.size());
                break;
            }
            case 1:
            {
                // A tone, so that the pitch analysis has something to find.
                const double step = in.ConsumeFloatingPointInRange<double>(0.0, 0.05);
                const double level = in.ConsumeProbability<double>() * 1.2;
                for (size_t i = 0; i < samples; ++i)
                {
                    if (i % static_cast<size_t>(channels) == 0)
                        phase += step;
                    const double v = level * std::sin(6.283185307179586 * phase);
                    if (pcm16)
                    {
                        const int16_t s = static_cast<int16_t>(
                            std::lrint(std::fmax(-32768.0, std::fmin(32767.0, v * 32767.0))));
                        std::memcpy(block.data() + 2 * i, &s, 2);
                    }
                    else
                    {
                        const float s = static_cast<float>(v);
                        std::memcpy(block.data() + 4 * i, &s, 4);
                    }
                }
                break;
            }
            default:
                break; // silence
            }
            fx.TransformInPlace(block.data(), frames);
            break;
        }
        }
    }
    return 0;
}
