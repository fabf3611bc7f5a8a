// The note follower on control points made by hand: when notes start and
// end, what their bends and velocities are, the times the events carry, and
// that no note is left sounding.

#include "common/HeapBytes.h"
#include "common/MidiNotes.h"
#include "engine/tNoteFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

constexpr double Silent = std::numeric_limits<double>::quiet_NaN();

// Notes after two frames: the minimum length of the cases below.
tNoteFollowerSettings TwoFrames()
{
    tNoteFollowerSettings s;
    s.MinNoteMs = 50.0f;
    return s;
}

// Feeds frames to a follower as the effect would: FramesPerBlock frames per
// block, one every Hop samples, frame g at timeline sample (g + 1) x Hop on
// the input side, so its events come at (g + 1) x Hop + Latency.
struct TFollowerRig
{
    static constexpr int32_t Rate = 44100;
    static constexpr int32_t Hop = 1280;
    static constexpr int32_t FramesPerBlock = 2;
    static constexpr int32_t Latency = 2458;

    explicit TFollowerRig(const tNoteFollowerSettings& s = TwoFrames()) : Follower(s) {}

    static int64_t FrameTime(int64_t frame) { return (frame + 1) * Hop + Latency; }

    // One frame per note number (NaN: below the threshold), all at level.
    void Frames(const std::vector<double>& notes, float level = 0.5f)
    {
        for (double n : notes)
        {
            tControlPoint& p = Pending[static_cast<size_t>(++PendingCount)];
            p.Position = PendingCount * Hop;
            p.Level = std::isnan(n) ? 0.0f : level;
            // The period stays that of the last pitch when the frame is quiet,
            // as in the effect.
            if (!std::isnan(n))
                LastPeriod = static_cast<float>(Rate / (440.0 * std::pow(2.0, (n - 69.0) / 12.0)));
            p.Period = LastPeriod;
            if (PendingCount == FramesPerBlock)
                FeedBlock();
        }
    }
    void FeedBlock()
    {
        tNoteFollower::tBlock b;
        b.Points = Pending.data();
        b.PointCount = PendingCount;
        b.Start = BlockStart;
        b.Latency = Latency;
        b.Hop = Hop;
        b.SampleRate = Rate;
        b.Threshold = 0.02f;
        b.ScaleNotes = Scale;
        b.MiddleA = MiddleA;
        Follower.Feed(b);
        BlockStart += FramesPerBlock * Hop;
        FrameCount += PendingCount;
        PendingCount = 0;
    }
    // Takes every pending event before before.
    void Take(int64_t before = INT64_MAX)
    {
        tMidiEvent e;
        while (Follower.Take(before, e))
        {
            EXPECT_EQ(e.Size, 3);
            Taken.push_back({e.Time, e.Data[0], e.Data[1], e.Data[2]});
        }
    }
    TPlayedStream Played()
    {
        Take();
        return ReadPlayed(Taken);
    }

    tNoteFollower Follower;
    std::array<tControlPoint, 8> Pending{};
    int32_t PendingCount = 0;
    int64_t BlockStart = 0;
    int64_t FrameCount = 0;
    float LastPeriod = 0.0f;
    uint16_t Scale = 0x0FFF;
    float MiddleA = 440.0f;
    std::vector<TMidiMessage> Taken;
};

int32_t BendOf(double semitones, int32_t range = 2)
{
    return std::clamp(8192 + static_cast<int32_t>(std::lrint(semitones / range * 8192.0)), 0,
                      16383);
}

TEST(NoteFollower, StartsOnTheFirstStableFrameAndEndsOnTheFirstQuietOne)
{
    TFollowerRig rig;
    rig.Frames({Silent, Silent, 60, 60, 60, 60, 60, Silent, Silent, Silent});
    const TPlayedStream s = rig.Played();
    EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
    ASSERT_EQ(s.Notes.size(), 1u);
    EXPECT_EQ(s.Notes[0].Note, 60);
    EXPECT_EQ(s.Notes[0].Channel, 0);
    EXPECT_EQ(s.Notes[0].On, TFollowerRig::FrameTime(2));
    EXPECT_EQ(s.Notes[0].Off, TFollowerRig::FrameTime(7));
    // Level 0.5 is 6 dB below full scale: 1 + 126 x 34/40.
    EXPECT_EQ(s.Notes[0].Velocity, 1 + std::lrint(126.0 * (40.0 + 20.0 * std::log10(0.5)) / 40.0));
    // The first note comes with the bend range (registered parameter 0, then
    // the null parameter) and its bend.
    ASSERT_EQ(s.Controls.size(), 6u);
    const uint8_t expected[6][2] = {{101, 0}, {100, 0}, {6, 2}, {38, 0}, {101, 127}, {100, 127}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(s.Controls[i].StatusByte, 0xB0);
        EXPECT_EQ(s.Controls[i].Data1, expected[i][0]);
        EXPECT_EQ(s.Controls[i].Data2, expected[i][1]);
        EXPECT_EQ(s.Controls[i].Time, s.Notes[0].On);
    }
    ASSERT_FALSE(s.Bends.empty());
    EXPECT_EQ(s.Bends.front().Time, s.Notes[0].On);
    EXPECT_EQ(s.Bends.front().Value, 8192);
    EXPECT_EQ(rig.Follower.DroppedEvents(), 0);
}

TEST(NoteFollower, MinimumLengthCountsFrames)
{
    // Each frame stands for a hop of 1280 samples (29.0 ms at 44.1 kHz): the
    // note starts once the frames of one pitch span the minimum length, and
    // always at the first of them.
    struct Case
    {
        float minMs;
        int framesNeeded;
    };
    const Case cases[] = {{0.0f, 1}, {29.0f, 1}, {29.1f, 2}, {58.0f, 2}, {58.1f, 3}, {200.0f, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minMs);
        for (int frames : {c.framesNeeded - 1, c.framesNeeded})
        {
            tNoteFollowerSettings settings;
            settings.MinNoteMs = c.minMs;
            TFollowerRig rig(settings);
            std::vector<double> notes(static_cast<size_t>(frames), 64.0);
            notes.push_back(Silent);
            rig.Frames(notes);
            rig.FeedBlock();
            const TPlayedStream s = rig.Played();
            EXPECT_TRUE(s.Faults.empty());
            ASSERT_EQ(s.Notes.size(), frames == c.framesNeeded ? 1u : 0u) << frames;
            if (!s.Notes.empty())
            {
                EXPECT_EQ(s.Notes[0].On, TFollowerRig::FrameTime(0));
            }
        }
    }
}

TEST(NoteFollower, HysteresisKeepsTheNoteAndBendsFollowThePitch)
{
    // With the default hysteresis of 0.3 the note holds while the pitch stays
    // within 0.8 semitones; vibrato and a brief excursion are bends of it.
    TFollowerRig rig;
    const std::vector<double> pitches = {60.0, 60.0, 60.5, 59.5, 60.75, 60.25, 59.3, 61.2, 60.1};
    rig.Frames(pitches);
    rig.Frames({Silent, Silent});
    const TPlayedStream s = rig.Played();
    EXPECT_TRUE(s.Faults.empty());
    ASSERT_EQ(s.Notes.size(), 1u);
    EXPECT_EQ(s.Notes[0].Note, 60);
    for (size_t g = 0; g < pitches.size(); ++g)
        EXPECT_EQ(s.BendAt(TFollowerRig::FrameTime(static_cast<int64_t>(g))),
                  BendOf(pitches[g] - 60.0))
            << g;
    // Bends go only when the value changes.
    for (size_t i = 1; i < s.Bends.size(); ++i)
        EXPECT_NE(s.Bends[i].Value, s.Bends[i - 1].Value);
}

TEST(NoteFollower, AnotherNoteTakesOverBeyondTheHysteresis)
{
    struct Case
    {
        const char* what;
        float hysteresis;
        std::vector<double> pitches;
        std::vector<int32_t> notes; // in order
        std::vector<int64_t> onFrames;
    };
    const Case cases[] = {
        {"a step up, stable", 0.3f, {60, 60, 62, 62, 62}, {60, 62}, {0, 2}},
        {"inside the hysteresis", 0.3f, {60, 60, 60.7, 60.7, 60.7}, {60}, {0}},
        {"beyond it", 0.3f, {60, 60, 60.9, 60.9, 60.9}, {60, 61}, {0, 2}},
        {"no hysteresis", 0.0f, {60, 60, 60.6, 60.6, 60.6}, {60, 61}, {0, 2}},
        {"one stray frame", 0.3f, {60, 60, 62, 60, 60}, {60}, {0}},
        // A slide starts the next note where it left the previous one (within
        // the bend range of the new note).
        {"a slide", 0.3f, {60, 60, 60.9, 61.5, 62, 62, 62}, {60, 62}, {0, 2}},
        // A jump of an octave: the frames on the way are too far from it.
        {"an octave leap", 0.3f, {60, 60, 66, 72, 72, 72}, {60, 72}, {0, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tNoteFollowerSettings settings = TwoFrames();
        settings.Hysteresis = c.hysteresis;
        TFollowerRig rig(settings);
        rig.Frames(c.pitches);
        rig.Frames({Silent, Silent});
        const TPlayedStream s = rig.Played();
        EXPECT_TRUE(s.Faults.empty());
        ASSERT_EQ(s.Notes.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            EXPECT_EQ(s.Notes[i].Note, c.notes[i]);
            EXPECT_EQ(s.Notes[i].On, TFollowerRig::FrameTime(c.onFrames[i]));
            // Legato: each note ends where the next begins.
            if (i + 1 < c.notes.size())
            {
                EXPECT_EQ(s.Notes[i].Off, s.Notes[i + 1].On);
            }
        }
    }
}

TEST(NoteFollower, AScoopIsABendOfTheNoteItRisesTo)
{
    // Rising 0.3 to 0.5 semitones a frame, the pitch is no note's until it
    // settles; the note starts with the voice, bent down by the scoop.
    TFollowerRig rig;
    rig.Frames({Silent, 58.2, 58.7, 59.1, 59.5, 59.8, 59.95, 60.0, 60.0, Silent});
    const TPlayedStream s = rig.Played();
    EXPECT_TRUE(s.Faults.empty());
    ASSERT_EQ(s.Notes.size(), 1u);
    EXPECT_EQ(s.Notes[0].Note, 60);
    EXPECT_EQ(s.Notes[0].On, TFollowerRig::FrameTime(1));
    EXPECT_EQ(s.BendAt(TFollowerRig::FrameTime(1)), BendOf(-1.8));
    EXPECT_EQ(s.BendAt(TFollowerRig::FrameTime(4)), BendOf(-0.5));
    EXPECT_EQ(s.BendAt(TFollowerRig::FrameTime(7)), 8192);
}

TEST(NoteFollower, BendValues)
{
    struct Case
    {
        int32_t range;
        double deviation;
        int32_t value;
    };
    const Case cases[] = {
        {2, 0.0, 8192},   {2, -1.0, 4096},  {2, 0.5, 10240},   {2, 0.75, 11264},
        {1, 0.75, 14336}, {12, 0.75, 8704}, {24, -0.75, 7936},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.range << " " << c.deviation);
        tNoteFollowerSettings settings = TwoFrames();
        settings.BendRange = c.range;
        settings.Hysteresis = 0.45f;
        TFollowerRig rig(settings);
        rig.Frames({67.0, 67.0, 67.0 + c.deviation, Silent});
        const TPlayedStream s = rig.Played();
        ASSERT_EQ(s.Notes.size(), 1u);
        EXPECT_EQ(s.BendAt(TFollowerRig::FrameTime(2)), c.value);
        EXPECT_EQ(s.Controls[2].Data2, c.range) << "the range told";
        // 14 bits, low seven first.
        const TMidiMessage& last = rig.Taken[rig.Taken.size() - 2];
        if (c.deviation != 0.0)
        {
            EXPECT_EQ(last.StatusByte, 0xE0);
            EXPECT_EQ(last.Data1, c.value & 0x7F);
            EXPECT_EQ(last.Data2, c.value >> 7);
        }
    }
}

TEST(NoteFollower, NotesFromMiddleABendsFrom440Hz)
{
    // A voice snapped to the scale of middle A at 442 Hz: the notes are the
    // scale's notes, and the bend of +7.85 cents tells a receiver at 440 Hz
    // to play what the effect plays.
    for (float middleA : {436.0f, 440.0f, 442.0f, 444.0f})
    {
        SCOPED_TRACE(middleA);
        TFollowerRig rig;
        rig.MiddleA = middleA;
        const double offset = 12.0 * std::log2(middleA / 440.0);
        rig.Frames({57 + offset, 57 + offset, 64 + offset, 64 + offset, 64 + offset, Silent});
        const TPlayedStream s = rig.Played();
        ASSERT_EQ(s.Notes.size(), 2u);
        EXPECT_EQ(s.Notes[0].Note, 57);
        EXPECT_EQ(s.Notes[1].Note, 64);
        EXPECT_EQ(s.BendAt(s.Notes[1].On), BendOf(offset));
    }
}

TEST(NoteFollower, NoStuckNotes)
{
    // Every way a stream can end or change sends the note-off of a sounding
    // note.
    struct Case
    {
        const char* what;
        int change; // 0 scale, 1 middle A, 2 channel, 3 bend range, 4 stop
        bool newNoteOnNewChannel;
    };
    const Case cases[] = {
        {"scale", 0, false},      {"middle A", 1, false}, {"channel", 2, true},
        {"bend range", 3, false}, {"stop", 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TFollowerRig rig;
        rig.Frames({62, 62, 62, 62});
        rig.Take(TFollowerRig::FrameTime(3));
        ASSERT_EQ(rig.Follower.SoundingNote(), 62);
        tNoteFollowerSettings settings = rig.Follower.Settings();
        int64_t endsAt = rig.BlockStart + TFollowerRig::Latency; // the next block's output
        switch (c.change)
        {
        case 0:
            rig.Scale = 0x0AB5;
            break;
        case 1:
            rig.MiddleA = 441.0f;
            break;
        case 2:
            settings.Channel = 5;
            rig.Follower.SetSettings(settings);
            break;
        case 3:
            settings.BendRange = 12;
            rig.Follower.SetSettings(settings);
            break;
        case 4:
            endsAt = TFollowerRig::FrameTime(3) + 100;
            rig.Follower.Stop(endsAt);
            break;
        }
        rig.Frames({62, 62, 62, 62, Silent, Silent});
        const TPlayedStream s = rig.Played();
        EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
        ASSERT_EQ(s.Notes.size(), 2u);
        EXPECT_EQ(s.Notes[0].Off, endsAt);
        EXPECT_EQ(s.Notes[1].Channel, c.newNoteOnNewChannel ? 4 : 0);
        EXPECT_EQ(s.Notes[1].On, rig.BlockStart - 6 * TFollowerRig::Hop + TFollowerRig::Latency +
                                     TFollowerRig::Hop)
            << "the first frame after the change";
        // A new channel or range, and a new stream, are told the range again.
        const size_t expectedControls = c.change >= 2 ? 12u : 6u;
        EXPECT_EQ(s.Controls.size(), expectedControls);
    }
}

TEST(NoteFollower, StopDropsWhatComesAfterIt)
{
    // A note whose note-on is still pending when the stream stops never
    // starts; one that was taken gets its note-off at the stop, and its
    // pending bends are dropped.
    for (bool takenOn : {false, true})
    {
        SCOPED_TRACE(takenOn);
        TFollowerRig rig;
        rig.Frames({60, 60, 60.2, 60.4});
        const int64_t stopAt = TFollowerRig::FrameTime(1) + 1;
        rig.Take(takenOn ? stopAt : TFollowerRig::FrameTime(0));
        rig.Follower.Stop(takenOn ? stopAt : TFollowerRig::FrameTime(0));
        EXPECT_EQ(rig.Follower.PendingCount(), takenOn ? 1 : 0);
        const TPlayedStream s = rig.Played();
        EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
        EXPECT_EQ(s.Notes.size(), takenOn ? 1u : 0u);
        if (takenOn)
        {
            EXPECT_EQ(s.Notes[0].Off, stopAt);
        }
        for (const TBendPoint& b : s.Bends)
            EXPECT_LT(b.Time, stopAt);
        EXPECT_EQ(rig.Follower.SoundingNote(), -1);
    }
}

TEST(NoteFollower, EventsLieAtTheirFramesAfterTheLatency)
{
    // The same frames in blocks at any start and latency: every event moves
    // with them, sample for sample.
    for (int32_t latency : {0, 640, 2458, 3098})
        for (int64_t start : {int64_t{0}, int64_t{123456789}})
        {
            SCOPED_TRACE(::testing::Message() << latency << " " << start);
            tNoteFollower follower;
            std::array<tControlPoint, 4> points{};
            std::vector<TMidiMessage> messages;
            const double notes[] = {64.3, 64.3, 64.2, 65.0, 66.0, 66.0, 66.0, 0.0};
            for (int block = 0; block < 4; ++block)
            {
                for (int i = 1; i <= 2; ++i)
                {
                    const double n = notes[block * 2 + i - 1];
                    points[static_cast<size_t>(i)].Position = 1000 * i + 7;
                    points[static_cast<size_t>(i)].Level = n > 0.0 ? 0.3f : 0.0f;
                    points[static_cast<size_t>(i)].Period =
                        static_cast<float>(44100.0 / (440.0 * std::pow(2.0, (n - 69.0) / 12.0)));
                }
                tNoteFollower::tBlock b;
                b.Points = points.data();
                b.PointCount = 2;
                b.Start = start + block * 2000;
                b.Latency = latency;
                b.Hop = 1000;
                b.SampleRate = 44100;
                b.Threshold = 0.01f;
                follower.Feed(b);
            }
            tMidiEvent e;
            while (follower.Take(INT64_MAX, e))
                messages.push_back({e.Time - start - latency, e.Data[0], e.Data[1], e.Data[2]});
            const TPlayedStream s = ReadPlayed(messages);
            ASSERT_EQ(s.Notes.size(), 2u);
            EXPECT_EQ(s.Notes[0].On, 1007);
            EXPECT_EQ(s.Notes[1].On, 4007) << "66 from the frame at 65";
            EXPECT_EQ(s.Notes[1].Off, 8007);
            EXPECT_EQ(s.Controls.front().Time, 1007) << "the range with the first note";
        }
}

TEST(NoteFollower, RandomStreamsStayWellFormedWithoutAllocating)
{
    // Random walks of pitch and level with stops, setting changes and a
    // feeder that takes events late or seldom: times never go back, every
    // note ends, nothing allocates, and a full buffer drops no note-off.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        tNoteFollower follower;
        std::array<tControlPoint, 64> points{};
        std::vector<TMidiMessage> messages;
        messages.reserve(200000);
        double pitch = 60.0;
        int64_t start = 0;
        const int takeEvery = 1 + round % 7 * (round % 3 == 0 ? 100 : 1);
        const long before = HeapAllocations();
        for (int block = 0; block < 600; ++block)
        {
            const int32_t count = 1 + static_cast<int32_t>(random() % 40);
            for (int32_t i = 1; i <= count; ++i)
            {
                pitch = std::clamp(pitch + std::normal_distribution<double>(0.0, 0.4)(random), 30.0,
                                   100.0);
                points[static_cast<size_t>(i)].Position = i * 1280;
                points[static_cast<size_t>(i)].Level = random() % 5 == 0 ? 0.0f : 0.2f;
                points[static_cast<size_t>(i)].Period =
                    random() % 50 == 0
                        ? 0.0f
                        : static_cast<float>(44100.0 /
                                             (440.0 * std::pow(2.0, (pitch - 69.0) / 12.0)));
            }
            tNoteFollower::tBlock b;
            b.Points = points.data();
            b.PointCount = count;
            b.Start = start;
            b.Latency = random() % 2 == 0 ? 2458 : 3098;
            b.Hop = 1280;
            b.SampleRate = 44100;
            b.Threshold = 0.02f;
            b.ScaleNotes = random() % 30 == 0 ? 0x0555 : 0x0FFF;
            b.MiddleA = 440.0f;
            follower.Feed(b);
            start += count * 1280;
            if (random() % 25 == 0)
            {
                tNoteFollowerSettings s;
                s.Channel = 1 + static_cast<int32_t>(random() % 16);
                s.BendRange = 1 + static_cast<int32_t>(random() % 24);
                s.MinNoteMs = static_cast<float>(random() % 200);
                follower.SetSettings(s);
            }
            if (random() % 40 == 0)
                follower.Stop(start + static_cast<int64_t>(random() % 5000));
            if (block % takeEvery == 0)
            {
                tMidiEvent e;
                while (follower.Take(start, e))
                    messages.push_back({e.Time, e.Data[0], e.Data[1], e.Data[2]});
            }
        }
        follower.Stop(start + 5000);
        tMidiEvent e;
        while (follower.Take(INT64_MAX, e))
            messages.push_back({e.Time, e.Data[0], e.Data[1], e.Data[2]});
        EXPECT_EQ(HeapAllocations() - before, 0);
        const TPlayedStream s = ReadPlayed(messages);
        EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
        EXPECT_GT(s.Notes.size(), 20u);
        if (takeEvery < 100)
            EXPECT_EQ(follower.DroppedEvents(), 0);
        else
            EXPECT_GT(follower.DroppedEvents(), 0) << "the buffer was full";
    }
}

TEST(NoteFollower, SettingsAreKeptInRange)
{
    tNoteFollowerSettings s;
    s.MinNoteMs = -5.0f;
    s.Hysteresis = std::numeric_limits<float>::quiet_NaN();
    s.BendRange = 99;
    s.Channel = 0;
    const tNoteFollowerSettings c = tNoteFollower(s).Settings();
    EXPECT_EQ(c.MinNoteMs, 0.0f);
    EXPECT_EQ(c.Hysteresis, tNoteFollowerSettings{}.Hysteresis);
    EXPECT_EQ(c.BendRange, 24);
    EXPECT_EQ(c.Channel, 1);
    s.MinNoteMs = 5000.0f;
    s.Hysteresis = 2.0f;
    s.BendRange = 0;
    s.Channel = 17;
    const tNoteFollowerSettings d = s.Clamped();
    EXPECT_EQ(d.MinNoteMs, 1000.0f);
    EXPECT_EQ(d.Hysteresis, 0.45f);
    EXPECT_EQ(d.BendRange, 1);
    EXPECT_EQ(d.Channel, 16);
}

} // namespace
} // namespace quillorn
