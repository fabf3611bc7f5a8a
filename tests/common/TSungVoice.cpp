/*
 * Synthesises singing together with the pitch it has at each sample. A voice is a singer's
 * settings and a list of notes, made by Phrase from a seed or written out in Melody. Render walks
 * through the notes once, builds the pitch from note, scoop, vibrato and drift, and sums harmonics
 * weighted by HarmonicAmplitude over a bed of filtered noise. Its random draws come from one
 * engine in a fixed order, so adding, removing or moving a draw changes what a seed yields from
 * there on.
 */
#include "common/TSungVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace quillorn::testing
{

namespace
{

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Draws from the standard engine by our own rules, so that a seed gives the
// same take with every standard library.
class TDraw
{
public:
    explicit TDraw(uint32_t seed) : FEngine(seed) {}
    // Uniform in [lo, hi).
    double Uniform(double lo, double hi)
    {
        // The top 24 bits over 2^24 give a fraction from 0 up to but not including 1, which a
        // double holds exactly.
        return lo + (hi - lo) * static_cast<double>(FEngine() >> 8) / 16777216.0;
    }
    // Standard normal (Box-Muller).
    double Gauss()
    {
        // The half step keeps u above 0, where the logarithm would be infinite; the largest value
        // that can come out is about 5.9. u and v are drawn in separate statements because their
        // order is part of the result.
        const double u = (static_cast<double>(FEngine() >> 8) + 0.5) / 16777216.0;
        const double v = static_cast<double>(FEngine() >> 8) / 16777216.0;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(TwoPi * v);
    }

private:
    std::mt19937 FEngine;
};

double SmoothStep(double u)
{
    // Outside 0..1 the curve holds its end value, so callers may pass times before or after the
    // ramp. Its slope is zero at both ends, which keeps pitch and level from bending sharply
    // there.
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

struct TFormant
{
    double Frequency;
    double Bandwidth;
};

// The vowel's formants (averages of adult voices) with bandwidths.
void Formants(TTimbre timbre, TFormant (&f)[3])
{
    switch (timbre)
    {
    case tmCloseVowel:
        f[0] = {270.0, 60.0};
        f[1] = {2290.0, 100.0};
        f[2] = {3010.0, 140.0};
        break;
    case tmRoundVowel:
        f[0] = {300.0, 60.0};
        f[1] = {870.0, 90.0};
        f[2] = {2240.0, 140.0};
        break;
    case tmOpenVowel:
    case tmWeakFundamental:
    // tmStrongSecond comes here too and has the open vowel's formants.
    default:
        f[0] = {730.0, 80.0};
        f[1] = {1090.0, 100.0};
        f[2] = {2440.0, 140.0};
        break;
    }
}

// Amplitude of harmonic k of f0: a source falling 6 dB per octave through a
// cascade of formant resonances (each with unit gain at 0 Hz).
double HarmonicAmplitude(TTimbre timbre, int k, double f0)
{
    TFormant formants[3];
    Formants(timbre, formants);
    const double f = k * f0;
    double a = 1.0 / k;
    for (const TFormant& formant : formants)
    {
        const double r = f / formant.Frequency;
        const double q = formant.Frequency / formant.Bandwidth;
        // At the formant itself r is 1 and the gain is q, for example 730 / 80, about 9.1 for the
        // open vowel's first.
        a /= std::sqrt((1.0 - r * r) * (1.0 - r * r) + (r / q) * (r / q));
    }
    if (timbre == tmWeakFundamental && k == 1)
        a *= 0.1;
    // The second harmonic has the open vowel's amplitude, so half of it here puts the fundamental
    // 6 dB below. The call passes tmOpenVowel, which ends the recursion after one step.
    if (timbre == tmStrongSecond && k == 1)
        a = 0.5 * HarmonicAmplitude(tmOpenVowel, 2, f0);
    return a;
}

} // namespace

const char* TimbreName(TTimbre timbre)
{
    switch (timbre)
    {
    case tmOpenVowel:
        return "ah";
    case tmCloseVowel:
        return "ee";
    case tmRoundVowel:
        return "oo";
    case tmWeakFundamental:
        return "ah, fundamental -20 dB";
    case tmStrongSecond:
        return "ah, second harmonic +6 dB";
    }
    return "?";
}

TSungVoice::TSungVoice(std::string name, TSinger singer, std::vector<TSungNote> notes)
    : FName(std::move(name)), FSinger(singer), FNotes(std::move(notes))
{
    // Render moves through the notes in one direction and takes the one before as the start of a
    // legato glide, so it needs them in order of time.
    std::sort(FNotes.begin(), FNotes.end(),
              [](const TSungNote& a, const TSungNote& b) { return a.Start < b.Start; });
}

double TSungVoice::LowestNote() const
{
    // Without notes this stays at 1e9, and HighestNote at 0. Both look at the written notes, not
    // at scoop, vibrato or drift.
    double f = 1e9;
    for (const TSungNote& n : FNotes)
        f = std::min(f, n.Frequency);
    return f;
}

double TSungVoice::HighestNote() const
{
    double f = 0.0;
    for (const TSungNote& n : FNotes)
        f = std::max(f, n.Frequency);
    return f;
}

double TSungVoice::NoteFrequency(double midiNote)
{
    return 440.0 * std::exp2((midiNote - 69.0) / 12.0);
}

double TSungVoice::NoteNumber(double frequency)
{
    return 69.0 + 12.0 * std::log2(frequency / 440.0);
}

std::vector<TSungNote> TSungVoice::Phrase(double lowest, double highest, int32_t count,
                                          uint32_t seed)
{
    TDraw draw(seed);
    // The limits become the semitones inside them: 110 to 330 Hz gives 45 to 64. The 1e-9 keeps a
    // limit that lies on a semitone from being lost to rounding.
    const int lo = static_cast<int>(std::ceil(69.0 + 12.0 * std::log2(lowest / 440.0) - 1e-9));
    const int hi = static_cast<int>(std::floor(69.0 + 12.0 * std::log2(highest / 440.0) + 1e-9));
    std::vector<TSungNote> notes;
    double t = 0.3;
    int previous = -1;
    bool joined = false;
    for (int32_t i = 0; i < count; ++i)
    {
        TSungNote note;
        int midi = lo + static_cast<int>(draw.Uniform(0.0, hi - lo + 1.0));
        // If no semitone lies between the limits, hi is lo - 1 and is the note taken.
        midi = std::min(midi, hi);
        // A repeated note moves by one semitone, down from the top and up elsewhere, so neighbours
        // differ and stay within lo..hi.
        if (midi == previous && hi > lo)
            midi = midi == hi ? midi - 1 : midi + 1;
        note.Frequency = NoteFrequency(midi);
        note.Start = t;
        note.Length = draw.Uniform(0.35, 0.8);
        note.Legato = joined;
        if (note.Legato)
        {
            // Only the glide's time is set: Render takes its depth from the note before.
            note.ScoopSeconds = draw.Uniform(0.06, 0.12);
        }
        else if (draw.Uniform(0.0, 1.0) < 0.6)
        {
            note.ScoopCents = -draw.Uniform(60.0, 250.0);
            note.ScoopSeconds = draw.Uniform(0.06, 0.15);
        }
        notes.push_back(note);
        previous = midi;
        t += note.Length;
        // The next note is joined to this one or follows a breath.
        joined = draw.Uniform(0.0, 1.0) < 0.3;
        if (!joined)
            t += draw.Uniform(0.08, 0.25);
    }
    return notes;
}

TSungTake TSungVoice::Render(int32_t sampleRate) const
{
    TSungTake take;
    take.SampleRate = sampleRate;
    const double fs = sampleRate;
    // The take runs one second past the last note, and lasts one second when there are no notes.
    const double end = FNotes.empty() ? 1.0 : FNotes.back().Start + FNotes.back().Length + 1.0;
    const size_t count = static_cast<size_t>(std::ceil(end * fs));
    take.Samples.assign(count, 0.0f);
    take.Pitch.assign(count, 0.0f);

    TDraw draw(FSinger.Seed);
    // Drawn before the breath, whose number of draws depends on the sample rate, so the drift is
    // the same at every rate.
    const double drift1 = draw.Uniform(0.0, TwoPi);
    const double drift2 = draw.Uniform(0.0, TwoPi);

    // Breath: white noise through a high-pass at 300 Hz and a low-pass at
    // 5 kHz (one pole each), scaled to unit RMS.
    std::vector<double> breath(count);
    {
        const double hp = std::exp(-TwoPi * 300.0 / fs);
        const double lp = std::exp(-TwoPi * std::min(5000.0, 0.4 * fs) / fs);
        double x1 = 0.0, h = 0.0, l = 0.0, sum = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            const double x = draw.Gauss();
            h = hp * (h + x - x1);
            x1 = x;
            l = (1.0 - lp) * h + lp * l;
            breath[i] = l;
            sum += l * l;
        }
        // Measured over the whole take, so that breathLevel below is the RMS of the breath before
        // any swell.
        const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(count, 1)));
        for (double& b : breath)
            b /= rms > 0.0 ? rms : 1.0;
    }
    const double breathLevel = FSinger.Level * std::pow(10.0, FSinger.BreathDb / 20.0);

    constexpr int MaxHarmonics = 400;
    std::vector<double> amplitude(MaxHarmonics + 1, 0.0);
    int harmonics = 0;
    // Harmonics stop below half the sample rate, where they would fold back: 7200 Hz at a rate of
    // 16000, 8000 Hz at 44100.
    const double limit = std::min(8000.0, 0.45 * fs);
    // Smoothing with a time constant of 150 ms: depth covers about 63 % of the way to its target
    // in that time.
    const double depthStep = 1.0 - std::exp(-1.0 / (0.15 * fs));
    double depth = 0.0;
    double phase = 0.0; // cycles
    size_t current = 0;
    // The note whose timbre and level the harmonic weights have.
    size_t weighted = SIZE_MAX;
    double gapStart = 0.0;

    for (size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / fs;
        // Passes every note that has ended, also several at once. A note that overlaps the one
        // before is heard only from that one's end.
        while (current < FNotes.size() && t >= FNotes[current].Start + FNotes[current].Length)
        {
            gapStart = FNotes[current].Start + FNotes[current].Length;
            ++current;
        }
        const bool inNote = current < FNotes.size() && t >= FNotes[current].Start;
        double voice = 0.0;
        double f0 = 0.0;
        double swell = 1.0;
        if (inNote)
        {
            const TSungNote& note = FNotes[current];
            const double u = t - note.Start;
            // A legato note skips its fade-in and the note before it skips its fade-out, so the
            // level holds across the join.
            const bool joinedNext = current + 1 < FNotes.size() && FNotes[current + 1].Legato;
            double scoop = note.ScoopCents;
            // The glide starts at the written pitch of the note before: from 440 to 330 Hz it
            // begins at +498 cents and falls to 0. A legato note that comes first has nothing to
            // glide from and keeps its own scoop.
            if (note.Legato && current > 0)
                scoop = 1200.0 * std::log2(FNotes[current - 1].Frequency / note.Frequency);
            // A scoop of -150 cents over 0.07 s stands at -75 after 0.035 s. With no scoop time
            // the offset is 0, which also avoids dividing by it.
            const double offset =
                note.ScoopSeconds > 0.0 ? scoop * (1.0 - SmoothStep(u / note.ScoopSeconds)) : 0.0;
            const double vibratoCents = note.VibratoCents.value_or(FSinger.VibratoCents);
            // depth carries over from note to note instead of starting again, so the vibrato fades
            // in and out without a jump in pitch.
            depth += depthStep * ((u < FSinger.VibratoDelay ? 0.0 : vibratoCents) - depth);
            const double vibrato = depth * std::sin(TwoPi * FSinger.VibratoRate * t);
            // The two weights add up to 1, which keeps the drift within DriftCents either way.
            const double drift = FSinger.DriftCents * (0.6 * std::sin(TwoPi * 0.31 * t + drift1) +
                                                       0.4 * std::sin(TwoPi * 0.73 * t + drift2));
            f0 = note.Frequency * std::exp2((offset + vibrato + drift) / 1200.0);

            double envelope = 1.0;
            if (!note.Legato)
                envelope *= SmoothStep(u / 0.04);
            if (!joinedNext)
                envelope *= SmoothStep((note.Length - u) / 0.06);

            // The harmonic weights follow the pitch every 32 samples, and a
            // note of another timbre or level at once, scaled to the voice's
            // RMS.
            const TTimbre timbre = note.Timbre.value_or(FSinger.Timbre);
            // Before the first weights are made, weighted is past the end and no note is looked
            // up.
            const bool restyled = weighted < FNotes.size() &&
                                  (FNotes[weighted].Timbre.value_or(FSinger.Timbre) != timbre ||
                                   FNotes[weighted].Gain != note.Gain);
            if (i % 32 == 0 || harmonics == 0 || restyled)
            {
                weighted = current;
                // At 100 Hz and a limit of 8000 Hz this gives 80 harmonics. At least one remains
                // even when the pitch is above the limit.
                harmonics = std::clamp(static_cast<int>(limit / f0), 1, MaxHarmonics);
                double power = 0.0;
                for (int k = 1; k <= harmonics; ++k)
                {
                    amplitude[static_cast<size_t>(k)] = HarmonicAmplitude(timbre, k, f0);
                    // The two timbres left out set their own balance of fundamental and second
                    // harmonic, which a boost would upset. It comes before power is summed, so it
                    // changes the colour and not the RMS.
                    if (k == 1 && FSinger.FundamentalDb != 0.0 && timbre != tmWeakFundamental &&
                        timbre != tmStrongSecond)
                        amplitude[1] *= std::pow(10.0, FSinger.FundamentalDb / 20.0);
                    power +=
                        0.5 * amplitude[static_cast<size_t>(k)] * amplitude[static_cast<size_t>(k)];
                }
                // A sine of amplitude a has power a * a / 2, so the harmonics together reach an
                // RMS of Level * Gain whatever the timbre, before the envelope.
                const double gain = FSinger.Level * note.Gain / std::sqrt(power);
                for (int k = 1; k <= harmonics; ++k)
                    amplitude[static_cast<size_t>(k)] *= gain;
            }
            // sin(k theta) by the Chebyshev recurrence.
            const double theta = TwoPi * phase;
            const double c2 = 2.0 * std::cos(theta);
            double s1 = std::sin(theta);
            double s0 = 0.0;
            double sum = 0.0;
            for (int k = 1; k <= harmonics; ++k)
            {
                sum += amplitude[static_cast<size_t>(k)] * s1;
                // sin((k + 1) theta) = 2 cos(theta) sin(k theta) - sin((k - 1) theta), which
                // spares a sine per harmonic. s0 starts at 0 as sin(0).
                const double s2 = c2 * s1 - s0;
                s0 = s1;
                s1 = s2;
            }
            voice = envelope * sum;
        }
        else
        {
            depth += depthStep * (0.0 - depth);
            // Makes the next note work out its weights on its first sample, not at the next
            // multiple of 32.
            harmonics = 0;
            // Between notes the breath swells.
            const double next = current < FNotes.size() ? FNotes[current].Start : end;
            // The lower bound avoids dividing by zero when a gap has no length.
            const double length = std::max(next - gapStart, 1e-3);
            const double s =
                std::sin(std::numbers::pi * std::clamp((t - gapStart) / length, 0.0, 1.0));
            swell = 1.0 + FSinger.RestSwell * s * s;
        }
        // The pitch written here is the one that advances phase below, so the truth follows the
        // oscillator exactly; it is 0 between notes.
        take.Pitch[i] = static_cast<float>(f0);
        take.Samples[i] = static_cast<float>(voice + breathLevel * swell * breath[i]);
        phase += f0 / fs;
        // Dropping whole cycles leaves every harmonic where it was, since k times a whole cycle is
        // whole too. The phase runs on from note to note, so a legato join does not click.
        phase -= std::floor(phase);
    }
    return take;
}

std::vector<TSungVoice> TSungVoice::Choir()
{
    struct TPart
    {
        const char* Name;
        TTimbre Timbre;
        double Lowest, Highest;
        double VibratoCents;
    };
    const TPart parts[] = {
        {"low voice", tmOpenVowel, 90.0, 110.0, 30.0},
        {"bass", tmRoundVowel, 82.0, 200.0, 35.0},
        {"baritone", tmCloseVowel, 110.0, 330.0, 35.0},
        {"tenor", tmWeakFundamental, 147.0, 392.0, 40.0},
        {"soprano", tmOpenVowel, 260.0, 1000.0, 45.0},
        {"high voice", tmCloseVowel, 800.0, 1200.0, 35.0},
    };
    std::vector<TSungVoice> choir;
    uint32_t seed = 11;
    for (const TPart& p : parts)
    {
        TSinger singer;
        singer.Timbre = p.Timbre;
        singer.VibratoCents = p.VibratoCents;
        // Seeds 11, 18, 25, 32, 39 and 46 give rates of 5.2, 5.6, 5.0, 5.4, 5.8 and 5.2 Hz.
        // Putting a part in between shifts the seeds of those after it, and so their notes and
        // breath.
        singer.VibratoRate = 5.0 + 0.2 * (seed % 5);
        singer.Seed = seed;
        choir.emplace_back(p.Name, singer, Phrase(p.Lowest, p.Highest, 16, seed + 1));
        seed += 7;
    }
    return choir;
}

TSungVoice TSungVoice::Melody()
{
    TSinger singer;
    singer.Timbre = tmOpenVowel;
    singer.VibratoCents = 0.0;
    singer.VibratoDelay = 0.05;
    // Without drift, the pitch outside scoops and vibrato is the written note.
    singer.DriftCents = 0.0;
    singer.Level = 0.13;
    // A chest voice: the fundamental strong, as the detectors expect of the
    // vowels.
    singer.FundamentalDb = 6.0;
    // Breath scarcely heard under the notes, so that the voice falls silent
    // between notes that follow at once, and loud in the rests (0.03 RMS at
    // the peak of a rest).
    singer.BreathDb = -42.0;
    // The breath is 0.13 * 10^(-42 / 20), about 0.001 RMS, and 31 times that at the middle of a
    // rest.
    singer.RestSwell = 30.0;
    singer.Seed = 1;
    std::vector<TSungNote> notes;
    auto add = [&notes](double midi, double start, double length, TTimbre timbre,
                        double vibratoCents = 0.0, double scoopCents = 0.0, double gain = 1.0)
    {
        TSungNote n;
        n.Frequency = NoteFrequency(midi);
        n.Start = start;
        n.Length = length;
        n.Timbre = timbre;
        // Set on each note, so a 0 here means no vibrato and the singer's own depth is not used.
        n.VibratoCents = vibratoCents;
        n.ScoopCents = scoopCents;
        n.ScoopSeconds = 0.07;
        n.Gain = gain;
        notes.push_back(n);
    };
    // Legato is not set on these notes, so even those that follow at once fade out and in again.
    add(57, 0.50, 0.70, tmOpenVowel);                    // A3, plain
    add(60, 1.20, 0.50, tmOpenVowel, 0.0, -150.0);       // C4 at once, scooped
    add(64, 1.70, 0.90, tmRoundVowel, 40.0);             // E4 at once, vibrato
    add(62, 3.00, 0.60, tmCloseVowel, 0.0, -200.0);      // D4 after a rest, scooped
    add(67, 3.90, 1.10, tmOpenVowel, 50.0);              // G4, wide vibrato
    add(65, 5.30, 0.30, tmStrongSecond);                 // F4 }
    add(64, 5.60, 0.25, tmStrongSecond);                 // E4 } a run
    add(62, 5.85, 0.25, tmOpenVowel);                    // D4 }
    add(60, 6.10, 0.60, tmRoundVowel, 30.0, 0.0, 0.5);   // C4, soft
    add(69, 7.10, 0.80, tmOpenVowel, 30.0, -100.0, 1.4); // A4, loud
    add(76, 8.10, 0.70, tmCloseVowel, 30.0);             // E5
    add(52, 9.10, 0.60, tmRoundVowel);                   // E3, low
    return TSungVoice("melody", singer, std::move(notes));
}

} // namespace quillorn::testing
