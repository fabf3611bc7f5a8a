#pragma once
// Runs signals through an effect created by the built library's exports.

#include "common/LoadedLibrary.h"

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

// Host parameter indexes.
enum : int32_t
{
    hpFollowThrsh = 0,
    hpTuning = 1,
    hpMiddleA = 2,
    hpScale = 3,
    hpOsc1Wave = 4,
    hpOsc1Oct = 5,
    hpOsc2Wave = 6,
    hpOsc2Oct = 7,
    hpOsc2Det = 8,
    hpOsc2Vol = 9,
    hpMorphDrive = 10,
    hpMorphPosition = 11,
    hpMorphWidth = 12,
    hpMorphShift = 13,
    hpBlend = 14,
    hpPoles = 15,
    hpCutoff = 16,
    hpResonance = 17,
    hpFiltFollow = 18,
    hpFiltAttack = 19,
    hpPitchTrack = 20,
    hpAmpFollow = 21,
    hpAmpAttack = 22,
    hpOscComb = 23,
    hpZeroCrossing = 24,
    hpGain = 25,
};

// A plain voice: oscillator 1 alone, open filter without envelope, steady
// amplitude while voiced.
inline void PlainVoice(TEffectRun& run)
{
    run.Set(hpOsc2Vol, 0.0f);
    run.Set(hpCutoff, 1.0f);
    run.Set(hpResonance, 0.0f);
    run.Set(hpFiltFollow, 0.0f);
    run.Set(hpPitchTrack, 0.0f);
    run.Set(hpAmpFollow, 0.0f);
    run.Set(hpBlend, 0.0f);
}

} // namespace quillorn::testing
