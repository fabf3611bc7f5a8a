#pragma once
// The parameter values one block works with, read once at its start so that a
// change from another thread takes effect from the next block as a whole.

#include <cstdint>

namespace quillorn
{

struct tBlockSnapshot
{
    float Threshold = 0.0f; // level threshold: the follow threshold / 15
    bool ZeroCrossingMode = false;
    float Tuning = 0.0f;
    uint8_t Combination = 0; // 0 mixer, 1 FM, 2 ring
    float Drive = 0.0f;
    int32_t Poles = 0;
    float Cutoff = 0.0f;
    float Resonance = 0.0f;
    float FilterFollow = 0.0f;
    float PitchTrack = 0.0f;
    float AmpFollow = 0.0f;
    float Blend = 0.0f;
    bool BlendOn = false;
    float OutputGain = 0.0f;
    float FilterQ = 0.0f;
    float FilterGainDb = 0.0f;
    float AmpSmear = 0.0f;
    float FiltSmear = 0.0f;
    uint8_t Osc1Wave = 0;
    int32_t Osc1Octave = 0;
    uint8_t Osc2Wave = 0;
    int32_t Osc2Octave = 0;
    float Osc2Detune = 0.0f;
    float Osc2Level = 0.0f;
};

} // namespace quillorn
