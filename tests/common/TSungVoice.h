#pragma once
// Sung-like tones with an exact pitch truth, for measuring pitch detectors.
//
// A voice sings a list of notes: each note starts with a scoop from below
// (or, joined legato to the note before, with a glide from its pitch), grows a
// vibrato after its onset, wanders a little in pitch, and has an attack and a
// release unless it is joined to a neighbour. The sound is additive: every
// harmonic of the pitch below 8 kHz (and below 0.45 of the rate), weighted by
// a vowel's formants and a falling source, plus breath noise throughout,
// louder between notes. A note may take a timbre, a vibrato and a level of
// its own instead of the singer's. The phase of every harmonic advances sample
// by sample by the very pitch written as truth, so the truth is exact at any
// rate.
// Deterministic for given settings. Units: seconds, Hz, cents.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillorn::testing
{

enum TTimbre : int32_t
{
    tmOpenVowel = 0,       // "ah": formants 730, 1090, 2440 Hz
    tmCloseVowel = 1,      // "ee": formants 270, 2290, 3010 Hz
    tmRoundVowel = 2,      // "oo": formants 300, 870, 2240 Hz
    tmWeakFundamental = 3, // "ah" with the fundamental 20 dB down
    tmStrongSecond = 4,    // "ah" with the second harmonic twice the fundamental
};

const char* TimbreName(TTimbre timbre);

struct TSungNote
{
    double Start = 0.0;       // s from the start of the take
    double Length = 0.5;      // s, from the attack to the end of the release
    double Frequency = 220.0; // Hz
    // The pitch starts this many cents off the note (negative: below) and
    // reaches it after ScoopSeconds.
    double ScoopCents = 0.0;
    double ScoopSeconds = 0.1;
    // Joined to the note before: no release and attack between them, and the
    // scoop starts from that note's pitch.
    bool Legato = false;
    // This note's own timbre and vibrato depth (cents, peak), else the
    // singer's; and its level, a factor on the singer's.
    std::optional<TTimbre> Timbre;
    std::optional<double> VibratoCents;
    double Gain = 1.0;
};

struct TSinger
{
    TTimbre Timbre = tmOpenVowel;
    double VibratoRate = 5.5;   // Hz
    double VibratoCents = 35.0; // peak deviation
    double VibratoDelay = 0.2;  // s after a note's start before the vibrato grows in
    double DriftCents = 6.0;    // slow wander of the pitch, peak
    double BreathDb = -28.0;    // breath noise against the voice, during notes
    double Level = 0.25;        // RMS of the voice while a note is held
    uint32_t Seed = 1;          // phases of the wander, the noise
    // Between notes the breath swells, to 1 + RestSwell times its level in
    // the middle of a rest.
    double RestSwell = 1.5;
    // The fundamental against the vowel's (not for the timbres that set it).
    double FundamentalDb = 0.0;
};

struct TSungTake
{
    int32_t SampleRate = 0;
    std::vector<float> Samples;
    // Per sample: the pitch in Hz by which the phase advanced from this
    // sample to the next; 0 where no note sounds.
    std::vector<float> Pitch;
};

class TSungVoice
{
public:
    TSungVoice(std::string name, TSinger singer, std::vector<TSungNote> notes);

    // The take at sampleRate Hz, one second of breath longer than the last note.
    TSungTake Render(int32_t sampleRate) const;

    const std::string& Name() const noexcept { return FName; }
    const TSinger& Singer() const noexcept { return FSinger; }
    const std::vector<TSungNote>& Notes() const noexcept { return FNotes; }
    // Lowest and highest note frequency, Hz.
    double LowestNote() const;
    double HighestNote() const;

    // A phrase of count notes of the equal-tempered scale (A = 440 Hz) between
    // lowest and highest Hz, 0.35 to 0.8 s long, some joined legato, the
    // others apart by breaths of 0.08 to 0.25 s, most with a scoop; drawn
    // from seed.
    static std::vector<TSungNote> Phrase(double lowest, double highest, int32_t count,
                                         uint32_t seed);
    // The frequency of a MIDI note number, A4 = 69 = 440 Hz, and back.
    static double NoteFrequency(double midiNote);
    static double NoteNumber(double frequency);

    // The measuring material: voices from 90 Hz to 1200 Hz in every timbre,
    // among them a low voice in 90-110 Hz and a high one in 800-1200 Hz.
    static std::vector<TSungVoice> Choir();
    // A melody of twelve notes over ten seconds, from E3 to E5, in every
    // timbre but the weak fundamental: plain notes, scoops, notes with a
    // vibrato of their own, notes that follow at once (each with its attack)
    // and a fast run, soft and loud ones, rests between; no drift.
    static TSungVoice Melody();

private:
    std::string FName;
    TSinger FSinger;
    std::vector<TSungNote> FNotes;
};

} // namespace quillorn::testing
