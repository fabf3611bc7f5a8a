// quillorn analyse --midi, end to end: a sung melody of known notes becomes
// a MIDI file (read back by Debian's libsmf) of those notes, timed like
// render's output or lined up with the input, with the analysis settings and
// the follower's options; and nothing else of the analysis changes.

#include "CliHarness.h"
#include "common/MidiNotes.h"
#include "common/TSungVoice.h"

#include <gtest/gtest.h>
#include <smf.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quillorn::testing
{
namespace
{

struct TMidiRead
{
    int32_t Division = 0;
    int32_t Tracks = 0;
    double Seconds = 0.0; // the file's length
    std::string Name;     // the track's
    std::vector<TMidiMessage> Messages;
};

// The file's channel messages, their times in samples at rate.
TMidiRead ReadMidi(const std::string& bytes, int32_t rate)
{
    TMidiRead r;
    smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    if (smf == nullptr)
    {
        ADD_FAILURE() << "libsmf cannot read the file";
        return r;
    }
    r.Division = smf->ppqn;
    r.Tracks = smf->number_of_tracks;
    r.Seconds = smf_get_length_seconds(smf);
    while (smf_event_t* e = smf_get_next_event(smf))
    {
        if (smf_event_is_metadata(e))
        {
            if (e->midi_buffer_length > 3 && e->midi_buffer[1] == 0x03)
                r.Name.assign(reinterpret_cast<const char*>(e->midi_buffer + 3),
                              static_cast<size_t>(e->midi_buffer[2]));
            continue;
        }
        if (e->midi_buffer_length == 3)
            r.Messages.push_back({std::lrint(e->time_seconds * rate), e->midi_buffer[0],
                                  e->midi_buffer[1], e->midi_buffer[2]});
    }
    smf_delete(smf);
    return r;
}

class CliMidiTest : public CliTest
{
protected:
    static constexpr int32_t Rate = 44100;
    static constexpr int32_t Latency = 2458; // one block at 44.1 kHz
    static constexpr int32_t Hop = 1280;
    static constexpr int32_t FrameSize = 2048;

    // The notes, sung by the melody's singer, into a file.
    std::string Sung(const std::vector<TSungNote>& melody, const std::string& name = "sung.wav")
    {
        const TSungTake take =
            TSungVoice("melody", TSungVoice::Melody().Singer(), melody).Render(Rate);
        TAudio a;
        a.SampleRate = Rate;
        a.Channels = 1;
        a.Format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        a.Samples = take.Samples;
        return Write(name, a);
    }

    // The notes against the melody: each sung note gets one note of its
    // pitch, starting after its onset and the latency within the time of a
    // frame and a hop; none other.
    static void ExpectMelody(const std::vector<TSungNote>& melody, const TPlayedStream& s,
                             int64_t latency)
    {
        EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
        ASSERT_EQ(s.Notes.size(), melody.size());
        for (size_t i = 0; i < melody.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(s.Notes[i].Note, static_cast<int32_t>(std::lrint(
                                           TSungVoice::NoteNumber(melody[i].Frequency))));
            const double onset = melody[i].Start * Rate + double(latency);
            EXPECT_GE(double(s.Notes[i].On), onset);
            EXPECT_LE(double(s.Notes[i].On), onset + FrameSize + Hop);
        }
    }
};

TEST_F(CliMidiTest, ASungFileBecomesItsNotes)
{
    const std::vector<TSungNote> melody = TSungVoice::Melody().Notes();
    const std::string in = Sung(melody);
    const TRun run = Run({"analyse", in, "--midi", File("sung.mid").string()});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Out.find("MIDI: 12 notes on channel 1, bend range 2 semitones, lined up with "
                           "render's output (2458 samples late)"),
              std::string::npos)
        << run.Out;
    const TMidiRead midi = ReadMidi(ReadText(File("sung.mid")), Rate);
    EXPECT_EQ(midi.Tracks, 1);
    EXPECT_EQ(midi.Division, Rate / 2) << "a tick a sample at 120 beats per minute";
    EXPECT_EQ(midi.Name, "sung.wav");
    const double seconds = double(ReadAudio(in).Samples.size()) / Rate;
    EXPECT_NEAR(midi.Seconds, seconds + double(Latency) / Rate, 1e-3) << "as long as the render";
    const TPlayedStream s = ReadPlayed(midi.Messages);
    ExpectMelody(melody, s, Latency);
    // The bend range told first, then bends that come and go with the notes.
    ASSERT_GE(s.Controls.size(), 6u);
    EXPECT_EQ(s.Controls[2].Data1, 6);
    EXPECT_EQ(s.Controls[2].Data2, 2);
    EXPECT_GT(s.Bends.size(), 100u);

    // Lined up with the input: the same events, each the latency earlier.
    ASSERT_EQ(Run({"analyse", in, "--midi", File("aligned.mid").string(), "--align", "-q"}).Exit,
              0);
    const TMidiRead aligned = ReadMidi(ReadText(File("aligned.mid")), Rate);
    ASSERT_EQ(aligned.Messages.size(), midi.Messages.size());
    for (size_t i = 0; i < midi.Messages.size(); ++i)
    {
        EXPECT_EQ(aligned.Messages[i].Time, midi.Messages[i].Time - Latency) << i;
        EXPECT_EQ(aligned.Messages[i].StatusByte, midi.Messages[i].StatusByte);
        EXPECT_EQ(aligned.Messages[i].Data1, midi.Messages[i].Data1);
        EXPECT_EQ(aligned.Messages[i].Data2, midi.Messages[i].Data2);
    }
    ExpectMelody(melody, ReadPlayed(aligned.Messages), 0);
}

TEST_F(CliMidiTest, TheAnalysisSettingsAndTheFollowersOptionsApply)
{
    // Sung a little sharp, with the tuning on in C major: the scale's notes
    // and no bend within them; on channel 10 with a range of 12 semitones,
    // told as such.
    std::vector<TSungNote> melody = TSungVoice::Melody().Notes();
    for (TSungNote& n : melody)
    {
        n.Frequency *= std::exp2(0.2 / 12.0);
        n.ScoopCents = 0.0;
        n.VibratoCents = std::min(n.VibratoCents.value_or(0.0), 20.0);
    }
    const std::string in = Sung(melody);
    const TRun run = Run({"analyse", in, "--midi", File("tuned.mid").string(), "--set", "Tuning=1",
                          "--set", "Scale=C D E F G A B", "--midi-channel", "10", "--bend-range",
                          "12", "--min-note", "30", "--hysteresis", "0.2"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Out.find("on channel 10, bend range 12 semitones"), std::string::npos);
    const TPlayedStream s = ReadPlayed(ReadMidi(ReadText(File("tuned.mid")), Rate).Messages);
    ExpectMelody(melody, s, Latency);
    for (const TPlayedNote& n : s.Notes)
        EXPECT_EQ(n.Channel, 9);
    // No bend from a frame wholly inside a sung note; a frame across two
    // notes that follow at once hears a mixture, and may bend the note.
    int32_t across = 0;
    for (const TBendPoint& b : s.Bends)
    {
        const double end = double(b.Time - Latency) / Rate;
        const double begin = end - double(FrameSize) / Rate;
        const bool inside = std::any_of(melody.begin(), melody.end(),
                                        [&](const TSungNote& n)
                                        { return begin >= n.Start && end <= n.Start + n.Length; });
        if (inside)
            EXPECT_EQ(b.Value, 8192) << "at " << end << " s";
        else
            across += b.Value != 8192 ? 1 : 0;
    }
    EXPECT_LE(across, 4) << "bends across the notes";
    ASSERT_GE(s.Controls.size(), 6u);
    EXPECT_EQ(s.Controls[2].StatusByte, 0xB9);
    EXPECT_EQ(s.Controls[2].Data2, 12);

    // The spectral stage delays render's output further, and the notes too.
    const TRun morph =
        Run({"analyse", in, "--midi", File("morph.mid").string(), "--set", "FmtBlend=0.5"});
    ASSERT_EQ(morph.Exit, 0) << morph.Err;
    EXPECT_NE(morph.Out.find("(3098 samples late)"), std::string::npos) << morph.Out;
}

TEST_F(CliMidiTest, TheNotesChangeNothingElse)
{
    // The frames, the summary and standard output: the same with the MIDI
    // file as without; the file to standard output is the file's bytes.
    const std::string in = Sung(TSungVoice::Melody().Notes());
    const TRun plain = Run({"analyse", in, "--csv", File("plain.csv").string()});
    const TRun withMidi = Run(
        {"analyse", in, "--csv", File("midi.csv").string(), "--midi", File("notes.mid").string()});
    ASSERT_EQ(plain.Exit, 0);
    ASSERT_EQ(withMidi.Exit, 0);
    EXPECT_EQ(ReadText(File("plain.csv")), ReadText(File("midi.csv")));
    EXPECT_EQ(withMidi.Out.substr(0, withMidi.Out.find("  MIDI:")), plain.Out);
    const TRun piped = Run({"analyse", in, "--midi", "-"});
    ASSERT_EQ(piped.Exit, 0);
    EXPECT_EQ(piped.Out, ReadText(File("notes.mid")));
    EXPECT_NE(piped.Err.find("MIDI: 12 notes"), std::string::npos) << "the summary on stderr";
    EXPECT_TRUE(OtherFiles({"sung.wav", "plain.csv", "midi.csv", "notes.mid"}).empty());
}

TEST_F(CliMidiTest, MistakesAreNamed)
{
    const std::string in = Sung({});
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string out = File("x.mid").string();
    const Case cases[] = {
        {{"--min-note", "30"}, "--min-note sets the MIDI file's notes; add --midi FILE"},
        {{"--align"}, "--align sets the MIDI file's notes; add --midi FILE"},
        {{"--midi", out, "--min-note", "1001"},
         "--min-note: 1001 is out of range; give ms from 0 to 1000"},
        {{"--midi", out, "--hysteresis", "0.5"}, "give semitones from 0 to 0.45"},
        {{"--midi", out, "--hysteresis", "0,3"}, "'0,3' is not a number"},
        {{"--midi", out, "--bend-range", "2.5"}, "give a whole number of semitones from 1 to 24"},
        {{"--midi", out, "--bend-range", "0"}, "--bend-range: 0 is out of range"},
        {{"--midi", out, "--midi-channel", "17"}, "give a whole number of channels from 1 to 16"},
        {{"--midi", out, "--midi-channel", "x"}, "--midi-channel: 'x' is not a number"},
        {{"--midi", ""}, "--midi: the file name is empty"},
        {{"--midi", "-", "--csv", "-"}, "--csv and --midi cannot both go to standard output"},
        {{"--midi", out, "--csv", out}, "name the same file"},
        {{"--midi", in}, "is the input file"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = {"analyse", in};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TRun run = Run(args);
        EXPECT_EQ(run.Exit, 2) << c.message;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(fs::exists(File("x.mid")));
    // The options belong to analyse alone.
    const TRun render = Run({"render", in, "-o", File("o.wav").string(), "--midi", out});
    EXPECT_EQ(render.Exit, 2);
    EXPECT_NE(render.Err.find("unknown option '--midi' for render"), std::string::npos);
}

} // namespace
} // namespace quillorn::testing
