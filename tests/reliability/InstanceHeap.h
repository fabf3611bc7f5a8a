#pragma once
// The heap one effect instance takes: the most bytes in use, above what was in
// use before, while one instance is made as the library's CreateEffect makes
// it, given its format and a factory preset, streams seconds of a voice-like
// signal in stereo float blocks of the given length, and is freed. Needs
// HeapBytes.cpp in the program. What a process builds once for all
// instances (the FFT tables, the preset table) is built by a first instance
// beforehand and not counted.

#include "common/HeapBytes.h"
#include "common/WaveFormat.h"
#include "engine/TPitchDetector.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "reliability/VoiceLike.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillorn::testing
{

inline size_t InstanceHeapBytes(int32_t rate, int32_t preset, int32_t block,
                                TPitchDetector detector, double seconds)
{
    const TWaveFormatEx format = WaveFormat(3, 2, static_cast<uint32_t>(rate), 32);
    std::vector<float> data(2 * static_cast<size_t>(block));
    auto stream = [&](tQuillorn& fx, double length)
    {
        TVoiceLike voice(rate, 7);
        const auto blocks = static_cast<int64_t>(length * rate / block) + 1;
        for (int64_t b = 0; b < blocks; ++b)
        {
            for (size_t i = 0; i < data.size(); i += 2)
                data[i] = data[i + 1] = voice.Next();
            fx.TransformInPlace(data.data(), block);
        }
    };
    {
        tQuillorn first;
        first.SetInputFormat(&format);
        first.LoadSettings(FactoryPresetText(preset));
        first.SetPitchDetector(detector);
        stream(first, 0.5);
    }
    const size_t before = HeapBytesInUse();
    RestartHeapPeak();
    {
        std::unique_ptr<TDelphiDirectXPluginBase> instance(tQuillorn::CreateInstance());
        auto& fx = static_cast<tQuillorn&>(*instance);
        fx.SetInputFormat(&format);
        fx.LoadSettings(FactoryPresetText(preset));
        fx.SetPitchDetector(detector);
        fx.StartTransform();
        stream(fx, seconds);
        fx.StopTransform();
    }
    return HeapBytesPeak() - before;
}

} // namespace quillorn::testing
