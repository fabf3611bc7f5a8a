#pragma once
// One oscillator of the synthesiser: waveform, octave, detune, level and the
// running phase. The phase runs on across blocks; the rest is refreshed from
// the parameters at every block. Thread: [audio].

#include <cstdint>

namespace quillorn
{

enum TWaveForm : uint8_t
{
    wfSawtooth = 0,
    wfSquare = 1,
    wfTriangle = 2,
};

enum TOscCombination : uint8_t
{
    ocMixer = 0,
    ocFrequencyModulation = 1, // oscillator 1 modulated by oscillator 2
    ocRingModulation = 2,
};

struct tOscillator
{
    uint8_t Wave = 0;
    int32_t Octave = 0;
    float OctaveFactor = 0.0f; // 2^Octave
    float Detune = 0.0f;       // -1..1, +-3 %
    float Level = 0.0f;
    float Phase = 0.0f;     // position in the cycle, normally 0..1
    float Increment = 0.0f; // phase step per sample
    float Ratio = 0.0f;     // frequency relative to the tracked pitch
};

// The waveform's value at phase ph; 0 for an unknown waveform code.
inline float WaveValue(uint8_t wave, float ph) noexcept
{
    switch (wave)
    {
    case wfSawtooth:
        return 2.0f * ph - 1.0f;
    case wfSquare:
        return ph > 0.5f ? 1.0f : -1.0f;
    case wfTriangle:
        return ph > 0.5f ? 1.0f - 4.0f * (ph - 0.5f) : 4.0f * ph - 1.0f;
    default:
        return 0.0f;
    }
}

} // namespace quillorn
