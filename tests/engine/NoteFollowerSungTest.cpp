// The note follower behind the effect, on sung-like tones whose pitch is
// known exactly: the notes it writes are the melody's notes, at their
// onsets after the effect's latency, with bends that follow what the effect
// hears and the vibrato that was sung, and nothing on breath noise.

#include "common/MidiNotes.h"
#include "common/TSungVoice.h"
#include "common/WaveFormat.h"
#include "engine/tNoteFollower.h"
#include "engine/tQuillorn.h"
#include "params/NoteSet.h"
#include "params/ParamIndex.h"
#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// One analysis frame of the effect: where it lies (input side), the pitch
// the effect heard as a note number (NaN when unvoiced), and its level.
struct TFrameHeard
{
    int64_t Time = 0;
    double Pitch = 0.0;
    float Level = 0.0f;
};

struct TFollowed
{
    TPlayedStream Played;
    std::vector<TFrameHeard> Frames;
    int32_t Latency = 0;
    int32_t Hop = 0;
    int32_t FrameSize = 0;
};

// Runs the samples through an effect in blocks of its block length (so it
// collects and delays by exactly one block, as the command line's analysis
// and the plug-in run it), feeding the follower after every block and taking
// its events as the block's output goes out.
TFollowed Follow(const std::vector<float>& samples, int32_t rate,
                 const std::function<void(tQuillorn&)>& setUp = {},
                 const tNoteFollowerSettings& settings = {})
{
    ScopedFloatMode mode;
    tQuillorn fx;
    const TWaveFormatEx format = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    fx.SetInputFormat(&format);
    fx.SetParameter(piVcdrBlend, 0.0f);
    if (setUp)
        setUp(fx);
    tNoteFollower follower(settings);
    TFollowed out;
    const int32_t block = fx.BlockLength();
    out.Latency = block;
    out.Hop = HopFor(fx.RateFactor());
    out.FrameSize = FrameSizeFor(fx.RateFactor());
    const float threshold = fx.GetParameter(piFollowThrsh) / 15.0f;
    std::vector<float> chunk(static_cast<size_t>(block));
    std::vector<TMidiMessage> messages;
    auto take = [&](int64_t before)
    {
        tMidiEvent e;
        while (follower.Take(before, e))
            messages.push_back({e.Time, e.Data[0], e.Data[1], e.Data[2]});
    };
    for (size_t start = 0; start < samples.size(); start += static_cast<size_t>(block))
    {
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = start + i < samples.size() ? samples[start + i] : 0.0f;
        fx.TransformInPlace(chunk.data(), block);
        follower.Feed(tNoteFollower::LastBlockOf(fx, static_cast<int64_t>(start), out.Latency));
        for (int32_t k = 1; k <= fx.PointCount(); ++k)
        {
            const tControlPoint& p = fx.ControlPoint(k);
            TFrameHeard f;
            f.Time = static_cast<int64_t>(start) + p.Position;
            f.Level = p.Level;
            f.Pitch = p.Level > threshold && p.Period > 1e-20f
                          ? 69.0 + 12.0 * std::log2(double(rate) / double(p.Period) / 440.0)
                          : std::numeric_limits<double>::quiet_NaN();
            out.Frames.push_back(f);
        }
        take(static_cast<int64_t>(start) + block + out.Latency);
    }
    follower.Stop(static_cast<int64_t>(samples.size()) + out.Latency);
    take(INT64_MAX);
    EXPECT_EQ(follower.DroppedEvents(), 0);
    out.Played = ReadPlayed(messages);
    return out;
}

// How the played notes meet the melody.
struct TAccuracy
{
    int32_t Right = 0;  // melody notes met by one played note of their pitch
    int32_t Wrong = 0;  // played notes inside a melody note, of another pitch
    int32_t Missed = 0; // melody notes no played note starts in
    int32_t False = 0;  // played notes outside every melody note
    double MeanOnsetMs = 0.0;
    double WorstOnsetMs = 0.0; // note-on after the sung onset and the latency
    double EarliestOnsetMs = 1e9;
};

// The written note of a sung note.
int32_t NoteOf(const TSungNote& n)
{
    return static_cast<int32_t>(std::lrint(TSungVoice::NoteNumber(n.Frequency)));
}

TAccuracy Compare(const std::vector<TSungNote>& melody, const TFollowed& f, int32_t rate)
{
    TAccuracy a;
    std::vector<int> met(melody.size(), 0);
    for (const TPlayedNote& n : f.Played.Notes)
    {
        const double on = double(n.On - f.Latency) / rate;
        int found = -1;
        for (size_t k = 0; k < melody.size(); ++k)
            if (on >= melody[k].Start && on < melody[k].Start + melody[k].Length)
                found = static_cast<int>(k);
        if (found < 0)
        {
            ++a.False;
            ADD_FAILURE() << "note " << n.Note << " at " << on << " s is in no sung note";
            continue;
        }
        const TSungNote& m = melody[static_cast<size_t>(found)];
        if (n.Note != NoteOf(m) || met[static_cast<size_t>(found)]++ > 0)
        {
            ++a.Wrong;
            ADD_FAILURE() << "note " << n.Note << " at " << on << " s in sung note " << NoteOf(m);
            continue;
        }
        ++a.Right;
        const double ms = (on - m.Start) * 1000.0;
        a.MeanOnsetMs += ms;
        a.WorstOnsetMs = std::max(a.WorstOnsetMs, ms);
        a.EarliestOnsetMs = std::min(a.EarliestOnsetMs, ms);
    }
    for (int m : met)
        a.Missed += m == 0 ? 1 : 0;
    if (a.Right > 0)
        a.MeanOnsetMs /= a.Right;
    return a;
}

void Report(const char* what, const TAccuracy& a, size_t notes)
{
    std::printf("%-34s %2d/%zu notes right, %d wrong, %d missed, %d false; onset after the "
                "latency %.1f ms mean, %.1f to %.1f ms\n",
                what, a.Right, notes, a.Wrong, a.Missed, a.False, a.MeanOnsetMs, a.EarliestOnsetMs,
                a.WorstOnsetMs);
}

// The checks every take passes: the notes are the melody's, each starting
// within the time its first full frame takes (a frame and a hop) after its
// onset and the latency; every note ends; the notes are what the effect
// heard (no octave the detector did not report), and the bends in force at
// every voiced frame of a note are its pitch to within one bend step.
TAccuracy CheckTake(const char* what, const std::vector<TSungNote>& melody, const TFollowed& f,
                    int32_t rate, int32_t bendRange = 2)
{
    EXPECT_TRUE(f.Played.Faults.empty()) << f.Played.Faults.front();
    const TAccuracy a = Compare(melody, f, rate);
    if (what != nullptr)
        Report(what, a, melody.size());
    EXPECT_EQ(a.Right, static_cast<int32_t>(melody.size()));
    EXPECT_GE(a.EarliestOnsetMs, 0.0);
    EXPECT_LE(a.WorstOnsetMs, 1000.0 * (f.FrameSize + f.Hop) / rate);
    EXPECT_LE(a.MeanOnsetMs, 1000.0 * 1.5 * f.Hop / rate);

    for (const TPlayedNote& n : f.Played.Notes)
    {
        std::vector<double> heard;
        for (const TFrameHeard& fr : f.Frames)
        {
            const int64_t at = fr.Time + f.Latency;
            if (at < n.On || at >= n.Off)
                continue;
            EXPECT_FALSE(std::isnan(fr.Pitch)) << "a quiet frame inside note " << n.Note;
            if (std::isnan(fr.Pitch))
                continue;
            heard.push_back(fr.Pitch);
            const int32_t expected = std::clamp(
                8192 + static_cast<int32_t>(std::lrint((fr.Pitch - n.Note) / bendRange * 8192.0)),
                0, 16383);
            EXPECT_NEAR(f.Played.BendAt(at, n.Channel), expected, 1)
                << "note " << n.Note << " at " << at;
        }
        EXPECT_FALSE(heard.empty());
        if (heard.empty())
            continue;
        std::nth_element(heard.begin(), heard.begin() + heard.size() / 2, heard.end());
        EXPECT_EQ(std::lrint(heard[heard.size() / 2]), n.Note) << "the pitch heard most";
    }
    return a;
}

class SungMelody : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(SungMelody, NotesOnsetsAndBendsInBothDetectionModes)
{
    // The melody at eight phases against the effect's frames (its start moved
    // by 0 to 2240 samples): a scoop or a short note must not come out right
    // at one phase and wrong at another.
    const int32_t rate = GetParam();
    for (bool zeroCrossings : {false, true})
        for (int32_t shift = 0; shift < 2560; shift += 320)
        {
            SCOPED_TRACE(::testing::Message()
                         << (zeroCrossings ? "zero crossings" : "autocorrelation") << ", " << shift
                         << " samples later");
            const TSungVoice sung = TSungVoice::Melody();
            std::vector<TSungNote> melody = sung.Notes();
            for (TSungNote& n : melody)
                n.Start += double(shift) / rate;
            const TSungTake take = TSungVoice("melody", sung.Singer(), melody).Render(rate);
            const TFollowed f =
                Follow(take.Samples, rate,
                       [&](tQuillorn& fx)
                       { fx.SetParameter(piZeroCrossing, zeroCrossings ? 1.0f : 0.0f); });
            char what[64];
            std::snprintf(what, sizeof(what), "%d Hz, %s:", rate,
                          zeroCrossings ? "zero crossings" : "autocorrelation");
            CheckTake(shift == 0 ? what : nullptr, melody, f, rate);
            // Legato notes end where the next begins; the others within two
            // hops of the sung end.
            ASSERT_EQ(f.Played.Notes.size(), melody.size());
            for (size_t i = 0; i < f.Played.Notes.size(); ++i)
            {
                const TPlayedNote& n = f.Played.Notes[i];
                if (i + 1 < f.Played.Notes.size() && f.Played.Notes[i + 1].On <= n.Off)
                    continue;
                const TSungNote& m = melody[i];
                const double end = (m.Start + m.Length) * rate + f.Latency;
                EXPECT_GT(double(n.Off), end - 0.1 * rate) << n.Note;
                EXPECT_LT(double(n.Off), end + 2.0 * f.Hop) << n.Note;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, SungMelody, ::testing::Values(44100, 48000));

TEST(SungTones, BendsFollowTheSungVibrato)
{
    // A long note with vibrato of half a semitone at 5.5 Hz: the bends follow
    // the sung pitch (the take's truth) as a frame of the effect sees it, its
    // mean over the frame, with the frame's window moved by a lag that is
    // searched for.
    const int32_t rate = 44100;
    TSinger singer = TSungVoice::Melody().Singer();
    singer.Timbre = tmRoundVowel;
    singer.VibratoCents = 50.0;
    singer.BreathDb = -120.0;
    TSungNote n;
    n.Frequency = TSungVoice::NoteFrequency(64);
    n.Start = 0.3;
    n.Length = 3.0;
    const TSungTake take = TSungVoice("E4", singer, {n}).Render(rate);
    const TFollowed f = Follow(take.Samples, rate);
    ASSERT_EQ(f.Played.Notes.size(), 1u);
    const TPlayedNote& played = f.Played.Notes[0];
    EXPECT_EQ(played.Note, 64);
    std::vector<int64_t> times;
    std::vector<double> bent;
    for (const TFrameHeard& fr : f.Frames)
        if (fr.Time >= static_cast<int64_t>(0.6 * rate) &&
            fr.Time <= static_cast<int64_t>(3.2 * rate))
        {
            times.push_back(fr.Time);
            bent.push_back(played.Note + (f.Played.BendAt(fr.Time + f.Latency) - 8192) / 4096.0);
        }
    ASSERT_GT(bent.size(), 80u);
    struct TFit
    {
        int32_t Lag = 0;
        double Correlation = -1.0;
        double Depth = 0.0; // of the bends against the frame means
        double Worst = 0.0; // semitones
    };
    TFit best;
    for (int32_t lag = -f.FrameSize; lag <= f.FrameSize / 2; lag += 32)
    {
        std::vector<double> sung;
        for (int64_t t : times)
        {
            double mean = 0.0;
            for (int64_t i = t + lag - f.FrameSize + 1; i <= t + lag; ++i)
                mean += TSungVoice::NoteNumber(take.Pitch[static_cast<size_t>(i)]);
            sung.push_back(mean / f.FrameSize);
        }
        double mb = 0, ms = 0;
        for (size_t i = 0; i < bent.size(); ++i)
        {
            mb += bent[i] / double(bent.size());
            ms += sung[i] / double(bent.size());
        }
        double sbs = 0, sbb = 0, sss = 0, worst = 0;
        for (size_t i = 0; i < bent.size(); ++i)
        {
            sbs += (bent[i] - mb) * (sung[i] - ms);
            sbb += (bent[i] - mb) * (bent[i] - mb);
            sss += (sung[i] - ms) * (sung[i] - ms);
            worst = std::max(worst, std::fabs(bent[i] - sung[i]));
        }
        const double correlation = sbs / std::sqrt(sbb * sss);
        if (correlation > best.Correlation)
            best = {lag, correlation, std::sqrt(sbb / sss), worst};
    }
    std::printf("vibrato: bends against the sung pitch over a frame, moved by %d samples: "
                "correlation %.4f, depth %.3f, worst %.3f semitones\n",
                best.Lag, best.Correlation, best.Depth, best.Worst);
    EXPECT_GT(best.Correlation, 0.99);
    EXPECT_NEAR(best.Depth, 1.0, 0.1);
    EXPECT_LT(best.Worst, 0.1);
}

TEST(SungTones, TuningGivesTheScaleNotes)
{
    // Sung 20 cents sharp with vibrato of up to 0.2 semitones, against the
    // scale of C major: with the tuning on, the effect hears the scale's
    // notes and the bends carry nothing but middle A's distance from 440 Hz.
    // (A pitch that crosses the middle between two notes of the scale, as a
    // wide vibrato on E or B does, is snapped to both in turn: the effect
    // plays a trill, and the notes follow it.)
    const int32_t rate = 44100;
    const TSungVoice sung = TSungVoice::Melody();
    std::vector<TSungNote> melody = sung.Notes();
    for (TSungNote& n : melody)
    {
        n.Frequency *= std::exp2(0.2 / 12.0);
        n.ScoopCents = 0.0;
        n.VibratoCents = std::min(n.VibratoCents.value_or(0.0), 20.0);
    }
    const TSungTake take = TSungVoice("sharp", sung.Singer(), melody).Render(rate);
    const TNoteSet cMajor = 0x05AD; // A B C D E F G
    for (float middleA : {440.0f, 442.0f})
    {
        SCOPED_TRACE(middleA);
        const TFollowed f = Follow(take.Samples, rate,
                                   [&](tQuillorn& fx)
                                   {
                                       fx.SetParameter(piTuning, 1.0f);
                                       fx.SetParameter(piScaleStr, NoteSetToValue(cMajor));
                                       fx.SetParameter(piMiddleA, (middleA - 436.0f) / 8.0f);
                                   });
        std::vector<TSungNote> written = melody;
        for (TSungNote& n : written)
            n.Frequency = TSungVoice::NoteFrequency(NoteOf(n));
        CheckTake(middleA == 440.0f ? "tuning, C major:" : "tuning, C major, A = 442 Hz:", written,
                  f, rate);
        const int32_t offset =
            8192 + static_cast<int32_t>(std::lrint(std::log2(middleA / 440.0) * 6.0 * 8192.0));
        // A frame wholly inside one sung note is bent by middle A's distance
        // alone; a frame across two notes that follow at once hears a
        // mixture, and may be bent by what it heard.
        int32_t across = 0;
        for (const TBendPoint& b : f.Played.Bends)
        {
            const double end = double(b.Time - f.Latency) / rate;
            const double begin = end - double(f.FrameSize) / rate;
            const bool inside = std::any_of(
                melody.begin(), melody.end(),
                [&](const TSungNote& n) { return begin >= n.Start && end <= n.Start + n.Length; });
            if (inside)
                EXPECT_EQ(b.Value, offset) << "at " << end << " s";
            else
                across += b.Value != offset ? 1 : 0;
        }
        EXPECT_LE(across, 4) << "bends across the notes";
    }
}

TEST(SungTones, NoNotesOnBreathNoise)
{
    // Breath noise under the notes and swelling in the rests, from barely
    // heard to louder than any breath: no note starts in the rests as long as
    // the effect hears no steady pitch there, and every note is still right.
    const int32_t rate = 44100;
    const TSungVoice sung = TSungVoice::Melody();
    const std::vector<TSungNote>& melody = sung.Notes();
    struct TBreath
    {
        double Db;    // under the notes, against the voice
        double Swell; // in the rests, a factor more
    };
    // The melody's (peaks of 0.03 RMS in the rests), twice as loud in the
    // rests, and as loud under the notes as the choir breathes.
    for (const TBreath breath : {TBreath{-42.0, 30.0}, TBreath{-42.0, 60.0}, TBreath{-28.0, 1.5}})
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE(::testing::Message()
                         << breath.Db << " dB x " << breath.Swell << ", seed " << seed);
            TSinger singer = sung.Singer();
            singer.BreathDb = breath.Db;
            singer.RestSwell = breath.Swell;
            singer.Seed = seed;
            const TSungTake take = TSungVoice("breath", singer, melody).Render(rate);
            const TFollowed f = Follow(take.Samples, rate);
            const TAccuracy a = Compare(melody, f, rate);
            int voicedInRests = 0;
            for (const TFrameHeard& fr : f.Frames)
                if (!std::isnan(fr.Pitch) &&
                    take.Pitch[static_cast<size_t>(std::min<int64_t>(
                        fr.Time, static_cast<int64_t>(take.Pitch.size()) - 1))] == 0.0 &&
                    fr.Time - f.FrameSize > 0 &&
                    take.Pitch[static_cast<size_t>(fr.Time - f.FrameSize)] == 0.0)
                    ++voicedInRests;
            std::printf("breath %.0f dB x %.1f seed %u: %d frames of the rests heard as pitched, "
                        "%d false notes\n",
                        breath.Db, breath.Swell, seed, voicedInRests, a.False);
            EXPECT_EQ(a.False, 0);
            EXPECT_EQ(a.Right, static_cast<int32_t>(melody.size()));
        }
}

} // namespace
} // namespace quillorn
