#pragma once
// Sung-like test tones with an exact pitch truth: a melody of notes, each
// with a timbre (vowel formants or a strong second harmonic), an optional
// scoop up into the note and vibrato, joined legato or separated by rests
// that may hold breath noise. Every harmonic's phase follows the very pitch
// curve that the generator writes as truth, sample by sample, so the truth is
// the pitch the tone has, not an approximation of it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillorn::testing
{

// Spectral shapes of the voice.
enum TSungTimbre : int32_t
{
    stAh = 0,    // open vowel: formants at 700, 1220 and 2600 Hz
    stOo = 1,    // rounded vowel: 300, 870, 2240 Hz; strong fundamental
    stEe = 2,    // front vowel: 270, 2290, 3010 Hz; weak middle harmonics
    stNasal = 3, // a second harmonic twice as strong as the fundamental
    stTimbreCount = 4,
};

struct TMelodyNote
{
    double Note = 60.0;     // MIDI note number (from 440 Hz), the written pitch
    double Start = 0.0;     // seconds
    double Length = 0.5;    // seconds
    double Amplitude = 0.3; // peak of the tone
    TSungTimbre Timbre = stAh;
    double VibratoDepth = 0.0; // semitones either way
    double VibratoRate = 5.5;  // Hz
    double Scoop = 0.0;        // semitones below the note at its start
    double ScoopTime = 0.04;   // seconds for the scoop to fall to 1/e
};

struct TMelodyTake
{
    std::vector<float> Samples;
    std::vector<double> Pitch; // Hz per sample, 0 where no note sounds
};

// Pitch in Hz of MIDI note number note.
inline double NoteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The written pitch of note at t seconds (inside the note), as a MIDI note
// number: scoop and vibrato included. The vibrato fades in over its first
// 150 ms.
inline double MelodyPitch(const TMelodyNote& n, double t)
{
    const double u = t - n.Start;
    double pitch = n.Note;
    if (n.Scoop != 0.0)
        pitch -= n.Scoop * std::exp(-u / n.ScoopTime);
    if (n.VibratoDepth != 0.0)
        pitch += n.VibratoDepth * std::min(1.0, u / 0.15) *
                 std::sin(2.0 * 3.14159265358979323846 * n.VibratoRate * u);
    return pitch;
}

// Sings the notes (in time order, not overlapping) into seconds of audio at
// sampleRate. breath is the RMS of the noise in the rests (breathing in,
// mostly above 1 kHz, swelling in and out); seed makes the noise.
inline TMelodyTake SingMelody(const std::vector<TMelodyNote>& notes, int32_t sampleRate,
                              double seconds, double breath = 0.0, uint32_t seed = 1)
{
    constexpr double HalfTurn = 3.14159265358979323846;
    const size_t length = static_cast<size_t>(seconds * sampleRate);
    const double fs = sampleRate;
    TMelodyTake take;
    take.Samples.assign(length, 0.0f);
    take.Pitch.assign(length, 0.0);

    struct TFormants
    {
        double F[3];
        double B[3];
        double G[3];
    };
    static constexpr TFormants Shapes[stTimbreCount] = {
        {{700, 1220, 2600}, {130, 70, 160}, {1.0, 0.5, 0.25}},
        {{300, 870, 2240}, {70, 100, 120}, {1.0, 0.3, 0.1}},
        {{270, 2290, 3010}, {60, 100, 120}, {1.0, 0.3, 0.2}},
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    };
    constexpr int MaxHarmonics = 24;
    const double attack = 0.04, release = 0.06;

    for (const TMelodyNote& n : notes)
    {
        const size_t begin = static_cast<size_t>(n.Start * fs);
        const size_t end = std::min(length, static_cast<size_t>((n.Start + n.Length) * fs));
        double phase[MaxHarmonics + 1] = {};
        double amp[MaxHarmonics + 1] = {};
        for (size_t i = begin; i < end; ++i)
        {
            const double t = double(i) / fs;
            const double f = NoteHz(MelodyPitch(n, t));
            take.Pitch[i] = f;
            // Harmonic amplitudes from the formants, renewed every 64 samples.
            if ((i - begin) % 64 == 0)
            {
                double sum = 0.0;
                for (int h = 1; h <= MaxHarmonics; ++h)
                {
                    const double fh = h * f;
                    double a = 0.0;
                    if (fh < 0.45 * fs && fh < 5000.0)
                    {
                        if (n.Timbre == stNasal)
                            a = h == 2 ? 1.0 : (h == 1 ? 0.5 : 0.6 / h);
                        else
                        {
                            const TFormants& s = Shapes[n.Timbre];
                            for (int k = 0; k < 3; ++k)
                            {
                                const double d = (fh - s.F[k]) / (0.5 * s.B[k]);
                                a += s.G[k] / std::sqrt(1.0 + d * d);
                            }
                            a *= 1.0 / std::sqrt(double(h)); // glottal tilt
                            if (h == 1)
                                a = std::max(a, 0.4);
                        }
                    }
                    amp[h] = a;
                    sum += a;
                }
                for (int h = 1; h <= MaxHarmonics; ++h)
                    amp[h] /= sum > 0.0 ? sum : 1.0;
            }
            const double u = t - n.Start;
            const double left = n.Start + n.Length - t;
            double env = 1.0;
            if (u < attack)
                env = 0.5 - 0.5 * std::cos(HalfTurn * u / attack);
            if (left < release)
                env *= 0.5 - 0.5 * std::cos(HalfTurn * std::max(0.0, left) / release);
            double v = 0.0;
            for (int h = 1; h <= MaxHarmonics; ++h)
            {
                phase[h] += 2.0 * HalfTurn * h * f / fs;
                if (phase[h] > 2.0 * HalfTurn)
                    phase[h] -= 2.0 * HalfTurn * std::floor(phase[h] / (2.0 * HalfTurn));
                v += amp[h] * std::sin(phase[h]);
            }
            take.Samples[i] = static_cast<float>(n.Amplitude * env * v * 1.6);
        }
    }

    if (breath > 0.0)
    {
        // White noise through a high-pass near 1 kHz and a gentle low-pass,
        // scaled to the RMS asked for, swelling over each rest.
        uint32_t state = seed * 2654435761u + 12345u;
        double hp = 0.0, lpIn = 0.0, lp = 0.0;
        const double aHp = std::exp(-2.0 * HalfTurn * 1000.0 / fs);
        const double aLp = std::exp(-2.0 * HalfTurn * 4000.0 / fs);
        std::vector<double> noise(length);
        double power = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const double w = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
            hp = aHp * (hp + w - lpIn);
            lpIn = w;
            lp = (1.0 - aLp) * hp + aLp * lp;
            noise[i] = lp;
            power += lp * lp;
        }
        const double scale = breath / std::sqrt(power / double(std::max<size_t>(1, length)));
        // Rests: the gaps between notes, also before the first and after the last.
        double restStart = 0.0;
        for (size_t k = 0; k <= notes.size(); ++k)
        {
            const double restEnd = k < notes.size() ? notes[k].Start : seconds;
            const double gap = restEnd - restStart;
            if (gap > 0.2)
            {
                const size_t b = static_cast<size_t>((restStart + 0.05) * fs);
                const size_t e = std::min(length, static_cast<size_t>((restEnd - 0.05) * fs));
                for (size_t i = b; i < e; ++i)
                {
                    const double u = (double(i) - double(b)) / double(e - b);
                    const double swell = std::sin(HalfTurn * u);
                    take.Samples[i] += static_cast<float>(scale * swell * noise[i]);
                }
            }
            if (k < notes.size())
                restStart = notes[k].Start + notes[k].Length;
        }
    }
    return take;
}

// The test melody: twelve notes over ten seconds in four timbres, from
// A2 to E5, with vibrato, scoops, legato steps, a fast run and rests with
// breath noise.
inline std::vector<TMelodyNote> TestMelody()
{
    std::vector<TMelodyNote> m;
    auto add = [&m](double note, double start, double length, TSungTimbre timbre,
                    double vibrato = 0.0, double scoop = 0.0, double amplitude = 0.3)
    {
        TMelodyNote n;
        n.Note = note;
        n.Start = start;
        n.Length = length;
        n.Timbre = timbre;
        n.VibratoDepth = vibrato;
        n.Scoop = scoop;
        n.Amplitude = amplitude;
        m.push_back(n);
    };
    add(57, 0.50, 0.70, stAh);                 // A3, plain
    add(60, 1.20, 0.50, stAh, 0.0, 1.5);       // C4 legato, scooped
    add(64, 1.70, 0.90, stOo, 0.4);            // E4 legato, vibrato
    add(62, 3.00, 0.60, stEe, 0.0, 2.0);       // D4 after a rest, scooped
    add(67, 3.90, 1.10, stAh, 0.5);            // G4 with wide vibrato
    add(65, 5.30, 0.30, stNasal);              // F4, strong second harmonic
    add(64, 5.60, 0.25, stNasal);              // E4 }
    add(62, 5.85, 0.25, stAh);                 // D4 } a run
    add(60, 6.10, 0.60, stOo, 0.3, 0.0, 0.15); // C4, soft
    add(69, 7.10, 0.80, stAh, 0.3, 1.0, 0.4);  // A4, loud
    add(76, 8.10, 0.70, stEe, 0.3);            // E5
    add(52, 9.10, 0.60, stOo);                 // E3, low
    return m;
}

} // namespace quillorn::testing
