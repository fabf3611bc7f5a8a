#pragma once
// Runs signals through an effect created by the built library's exports.

#include "common/LoadedLibrary.h"
#include "params/ParamIndex.h"

#include <algorithm>
#include <vector>

namespace quillorn::testing
{

class TEffectRun
{
public:
    explicit TEffectRun(int32_t sampleRate, uint16_t channels = 1, bool pcm16 = false)
        : FApi(Api()), FEffect(FApi.CreateEffect()), FChannels(channels)
    {
        const TWaveFormatEx format =
            pcm16 ? WaveFormat(1, channels, static_cast<uint32_t>(sampleRate), 16)
                  : WaveFormat(3, channels, static_cast<uint32_t>(sampleRate), 32);
        FApi.SetInputFormat(FEffect, &format);
        FApi.StartTransform(FEffect);
    }
    ~TEffectRun()
    {
        FApi.StopTransform(FEffect);
        FApi.FreeEffect(FEffect);
    }
    TEffectRun(const TEffectRun&) = delete;
    TEffectRun& operator=(const TEffectRun&) = delete;

    void Set(int32_t index, float value) { FApi.SetParameter(FEffect, index, value); }
    QuillornEffect Handle() const { return FEffect; }

    // Mono float samples in host blocks whose sizes cycle through blocks.
    std::vector<float> Process(std::vector<float> x, const std::vector<int32_t>& blocks)
    {
        size_t pos = 0;
        for (size_t b = 0; pos < x.size(); ++b)
        {
            const int32_t n = static_cast<int32_t>(
                std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), x.size() - pos));
            FApi.TransformInPlace(FEffect, x.data() + pos, n);
            pos += static_cast<size_t>(n);
        }
        return x;
    }

private:
    const TQuillornExports& FApi;
    QuillornEffect FEffect;
    uint16_t FChannels;
};

// A plain voice: oscillator 1 alone, open filter without envelope, steady
// amplitude while voiced.
inline void PlainVoice(TEffectRun& run)
{
    run.Set(piOsc2Vol, 0.0f);
    run.Set(piFiltAmt, 1.0f);
    run.Set(piFiltRes, 0.0f);
    run.Set(piFiltFollow, 0.0f);
    run.Set(piFiltPTrack, 0.0f);
    run.Set(piAmpFollow, 0.0f);
    run.Set(piVcdrBlend, 0.0f);
}

} // namespace quillorn::testing
