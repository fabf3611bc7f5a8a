#pragma once
// An endless voice-like test signal, made sample by sample without allocating:
// syllables of 0.12 to 0.5 s, each a pitch glide towards a note between 98 and
// 440 Hz with vibrato, a sawtooth source through two formant resonators, a
// level envelope and a little breath noise; about one syllable in five is a
// pause of true silence. Deterministic for a given seed. Peak below 0.95.

#include <cmath>
#include <cstdint>
#include <random>

namespace quillorn::testing
{

class TVoiceLike
{
public:
    TVoiceLike(int32_t sampleRate, uint32_t seed) : FRate(sampleRate), FRandom(seed)
    {
        StartSyllable();
    }

    float Next() noexcept
    {
        if (--FSyllableLeft <= 0)
            StartSyllable();
        constexpr double TwoPi = 6.283185307179586;
        // Pitch: an exponential glide towards the target, with vibrato.
        FPitch += FGlide * (FTarget - FPitch);
        FVibratoPhase += 5.5 / FRate;
        if (FVibratoPhase >= 1.0)
            FVibratoPhase -= 1.0;
        const double f0 = FPitch * (1.0 + 0.02 * std::sin(TwoPi * FVibratoPhase));
        FPhase += f0 / FRate;
        if (FPhase >= 1.0)
            FPhase -= 1.0;
        const double source = 2.0 * FPhase - 1.0;
        const double noise = FNoise(FRandom);
        // Level: towards the syllable's level within about 10 ms.
        FLevel += FLevelGlide * (FLevelTarget - FLevel);
        const double excitation = FLevel * (source + 0.05 * noise);
        const double y = 1.2 * FFormant1.Process(excitation) + 0.8 * FFormant2.Process(excitation);
        // Pauses are exactly silent once the level has decayed.
        if (FLevelTarget == 0.0 && FLevel < 1e-4)
        {
            FLevel = 0.0;
            FFormant1.Clear();
            FFormant2.Clear();
            return 0.0f;
        }
        return static_cast<float>(std::fmax(-0.95, std::fmin(0.95, y)));
    }

    void Fill(float* out, int64_t count) noexcept
    {
        for (int64_t i = 0; i < count; ++i)
            out[i] = Next();
    }

private:
    // A two-pole resonator with unit gain at its centre frequency.
    struct TResonator
    {
        double A1 = 0.0, A2 = 0.0, Gain = 0.0, Y1 = 0.0, Y2 = 0.0;
        void Design(double frequency, double bandwidth, int32_t rate) noexcept
        {
            const double r = std::exp(-3.141592653589793 * bandwidth / rate);
            const double theta = 6.283185307179586 * frequency / rate;
            A1 = 2.0 * r * std::cos(theta);
            A2 = -r * r;
            Gain = (1.0 - r) * std::sqrt(1.0 - 2.0 * r * std::cos(2.0 * theta) + r * r);
        }
        double Process(double x) noexcept
        {
            const double y = Gain * x + A1 * Y1 + A2 * Y2;
            Y2 = Y1;
            Y1 = y;
            return y;
        }
        void Clear() noexcept { Y1 = Y2 = 0.0; }
    };

    double Uniform(double lo, double hi) noexcept
    {
        return lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(FRandom);
    }

    void StartSyllable() noexcept
    {
        FSyllableLeft = static_cast<int64_t>(Uniform(0.12, 0.5) * FRate);
        const bool pause = Uniform(0.0, 1.0) < 0.2;
        FLevelTarget = pause ? 0.0 : Uniform(0.3, 1.0);
        const int semitones = static_cast<int>(Uniform(0.0, 26.0));
        FTarget = 98.0 * std::exp2(semitones / 12.0);
        if (FPitch == 0.0)
            FPitch = FTarget;
        FGlide = 1.0 - std::exp(-1.0 / (0.04 * FRate));
        FLevelGlide = 1.0 - std::exp(-1.0 / (0.01 * FRate));
        // Vowels: first formant 300..800 Hz, second 900..2300 Hz.
        FFormant1.Design(Uniform(300.0, 800.0), 80.0, FRate);
        FFormant2.Design(Uniform(900.0, 2300.0), 120.0, FRate);
    }

    int32_t FRate;
    std::mt19937 FRandom;
    std::uniform_real_distribution<double> FNoise{-1.0, 1.0};
    int64_t FSyllableLeft = 0;
    double FPitch = 0.0, FTarget = 0.0, FGlide = 0.0;
    double FPhase = 0.0, FVibratoPhase = 0.0;
    double FLevel = 0.0, FLevelTarget = 0.0, FLevelGlide = 0.0;
    TResonator FFormant1, FFormant2;
};

} // namespace quillorn::testing
