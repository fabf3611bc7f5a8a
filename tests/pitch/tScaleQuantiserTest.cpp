/*
 * Checks a quantiser that snaps a frequency to the nearest enabled note of an equal-tempered
 * table. SetScale takes a 12-bit note set, a reference frequency and two bounds, and fills the
 * table in ascending order; SnapToScale then searches it. Bit n of the set enables the notes n
 * semitones above the reference, in every octave. Two helpers, NotesInRange and NearestEnabled,
 * work out the table and the search result independently for comparison. The last test runs
 * SetScale and SnapToScale on two threads at once.
 */
#include "pitch/tScaleQuantiser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace quillorn
{
namespace
{

struct Note
{
    int Index; // 0..11
    double Frequency;
};

// Every equal-tempered note of the reference within [lower, upper], ascending.
std::vector<Note> NotesInRange(double reference, double lower, double upper)
{
    std::vector<Note> notes;
    // Ten octaves either side of the reference, far more than the widest range used here, 20 to
    // 20000 Hz around 440 Hz.
    for (int k = -120; k <= 120; ++k)
    {
        const double v = reference * std::exp2(k / 12.0);
        if (v >= lower && v <= upper)
        {
            // The remainder of a negative k is zero or negative in C++, so 12 is added before the
            // second remainder: k = -1 gives 11, and k = -12 gives 0.
            notes.push_back({((k % 12) + 12) % 12, v});
        }
    }
    return notes;
}

// The nearest enabled entry by exhaustive search, the lower one on a tie.
float NearestEnabled(const tScaleQuantiser& q, float x)
{
    // With nothing enabled the input itself is returned, as SnapToScale does for an empty set.
    float result = x;
    float best = 100000.0f;
    for (int32_t i = 0; i < q.EntryCount(); ++i)
    {
        const float d = std::fabs(x - q.EntryFrequency(i));
        // The strict comparison keeps the earlier entry on a tie, which is the lower one because
        // the table ascends.
        if (q.EntryEnabled(i) && d < best)
        {
            best = d;
            result = q.EntryFrequency(i);
        }
    }
    return result;
}

TEST(tScaleQuantiser, BuildsTheEqualTemperedTableWithinTheBounds)
{
    struct Case
    {
        float Reference;
        float First; // Hz, to two decimals
        float Last;
    };
    const std::vector<Case> stated = {
        {436.0f, 81.66f, 978.79f}, {440.0f, 82.41f, 987.77f}, {444.0f, 83.16f, 996.75f}};
    tScaleQuantiser q;
    for (const Case& c : stated)
    {
        SCOPED_TRACE(c.Reference);
        q.SetScale(0x0FFF, c.Reference, 80.0f, 1000.0f);
        // From 29 semitones below the reference to 14 above it makes 44 notes. At 440 Hz the next
        // ones out, 77.78 and 1046.50 Hz, miss the bounds.
        ASSERT_EQ(q.EntryCount(), 44);
        EXPECT_NEAR(q.EntryFrequency(0), c.First, 0.005f);
        EXPECT_NEAR(q.EntryFrequency(43), c.Last, 0.005f);
    }
    // Every middle A the effect can set, and a few other ranges.
    for (float reference = 436.0f; reference <= 444.0f; reference += 0.25f)
    {
        SCOPED_TRACE(reference);
        // 0x0A5A has bits 1, 3, 4, 6, 9 and 11 set. The pattern is uneven, so flags shifted by a
        // semitone would not match it.
        q.SetScale(0x0A5A, reference, 80.0f, 1000.0f);
        const std::vector<Note> notes = NotesInRange(reference, 80.0, 1000.0);
        ASSERT_EQ(q.EntryCount(), 44);
        ASSERT_EQ(notes.size(), 44u);
        for (int32_t i = 0; i < q.EntryCount(); ++i)
        {
            const Note& n = notes[static_cast<std::size_t>(i)];
            EXPECT_EQ(q.EntryNote(i), n.Index);
            // The tolerance is relative, since float rounding grows with the frequency.
            EXPECT_NEAR(q.EntryFrequency(i), n.Frequency, 1e-6 * n.Frequency);
            EXPECT_EQ(q.EntryEnabled(i), ((0x0A5A >> n.Index) & 1) != 0);
        }
    }
}

TEST(tScaleQuantiser, KeepsTheLowestSixtyFourOfAWideRange)
{
    tScaleQuantiser q;
    q.SetScale(0x0FFF, 440.0f, 20.0f, 20000.0f);
    const std::vector<Note> notes = NotesInRange(440.0, 20.0, 20000.0);
    // The range holds 120 notes, from 20.60 Hz up to 19912 Hz, so the table has to cut it off.
    ASSERT_GT(notes.size(), 64u);
    ASSERT_EQ(q.EntryCount(), 64);
    EXPECT_NEAR(q.EntryFrequency(0), notes[0].Frequency, 1e-4);
    // Entry 63 lies 63 semitones above the first, near 784 Hz; a table that dropped low notes
    // instead would end far higher.
    EXPECT_NEAR(q.EntryFrequency(63), notes[63].Frequency, 1e-2);
}

TEST(tScaleQuantiser, SnapsToTheNearestEnabledNoteLinearlyInHz)
{
    tScaleQuantiser q;
    q.SetScale(0x0001, 440.0f, 80.0f, 1000.0f); // A only: 110, 220, 440, 880 Hz
    struct Case
    {
        float In;
        float Out;
    };
    // 330 Hz separates a linear distance from a musical one: it is 110 Hz from both neighbours,
    // yet only 5 semitones below 440 and 7 above 220.
    for (const Case& c : std::vector<Case>{{300.0f, 220.0f}, // 80 Hz against 140
                                           {330.0f, 220.0f}, // a tie: the lower note
                                           {331.0f, 440.0f},
                                           {0.0f, 110.0f}, // below all: the lowest
                                           {50.0f, 110.0f},
                                           {5000.0f, 880.0f}, // above all: the highest
                                           {880.0f, 880.0f}})
    {
        EXPECT_EQ(q.SnapToScale(c.In), c.Out) << c.In;
    }
}

// The early stop of the scan never changes the result of an exhaustive search.
TEST(tScaleQuantiser, AgreesWithAnExhaustiveSearch)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> set(0, 0x0FFF);
    // Inputs run past both ends of the 80 to 1000 Hz table, so the lowest and highest enabled
    // notes are tested as limits too.
    std::uniform_real_distribution<float> frequency(0.0f, 1500.0f);
    std::uniform_real_distribution<float> reference(436.0f, 444.0f);
    tScaleQuantiser q;
    for (int s = 0; s < 200; ++s)
    {
        q.SetScale(static_cast<uint16_t>(set(random)), reference(random), 80.0f, 1000.0f);
        for (int i = 0; i < 200; ++i)
        {
            const float x = frequency(random);
            ASSERT_EQ(q.SnapToScale(x), NearestEnabled(q, x)) << x;
        }
        // Exactly on a midpoint between two neighbours.
        for (int32_t i = 0; i + 1 < q.EntryCount(); ++i)
        {
            // With both neighbours enabled this tests the tie; with one or both disabled, the
            // search has to look past them.
            const float mid = 0.5f * (q.EntryFrequency(i) + q.EntryFrequency(i + 1));
            ASSERT_EQ(q.SnapToScale(mid), NearestEnabled(q, mid)) << mid;
        }
    }
}

TEST(tScaleQuantiser, UpdatesTheSetAloneAndRebuildsOnNewFrequencies)
{
    tScaleQuantiser q;
    ASSERT_EQ(q.NoteSet(), 0x0FFF); // chromatic from 440 Hz, 80..1000 Hz
    ASSERT_EQ(q.EntryCount(), 44);

    // The empty set: nothing is enabled, every input comes back unchanged,
    // also after an update of the set alone.
    q.SetScale(0x0000, 440.0f, 80.0f, 1000.0f);
    // The count covers all notes in the table, enabled or not, so an empty set does not shorten
    // it.
    EXPECT_EQ(q.EntryCount(), 44);
    EXPECT_EQ(q.SnapToScale(123.4f), 123.4f);
    EXPECT_EQ(q.SnapToScale(0.0f), 0.0f);

    // Only the set differs from the call before, so the flags must change although the frequencies
    // stay the same.
    q.SetScale(0x0001, 440.0f, 80.0f, 1000.0f);
    std::vector<float> enabled;
    for (int32_t i = 0; i < q.EntryCount(); ++i)
    {
        if (q.EntryEnabled(i))
        {
            enabled.push_back(q.EntryFrequency(i));
        }
    }
    EXPECT_EQ(enabled, (std::vector<float>{110.0f, 220.0f, 440.0f, 880.0f}));

    // A new reference rebuilds with the same set.
    q.SetScale(0x0001, 444.0f, 80.0f, 1000.0f);
    // 222 Hz is 78 Hz away and 444 Hz is 144 Hz away.
    EXPECT_EQ(q.SnapToScale(300.0f), 222.0f);
    EXPECT_NEAR(q.EntryFrequency(0), 83.16f, 0.005f);

    // A reference of 0 Hz or less quantises nothing; the earlier values then
    // rebuild the table.
    q.SetScale(0x0001, 0.0f, 80.0f, 1000.0f);
    EXPECT_EQ(q.EntryCount(), 0);
    EXPECT_EQ(q.SnapToScale(300.0f), 300.0f);
    // These arguments equal those of the last table that had notes. Skipping the rebuild because
    // they look unchanged would leave the table empty.
    q.SetScale(0x0001, 444.0f, 80.0f, 1000.0f);
    EXPECT_EQ(q.EntryCount(), 44);
    EXPECT_EQ(q.SnapToScale(300.0f), 222.0f);
}

// The first thing tested is that SetScale returns at all. Note frequencies never fall to 0 going
// down and never reach infinity going up, so such a bound alone would not stop a search for the
// range.
TEST(tScaleQuantiser, EndsOnNonFiniteOrNonPositiveArguments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float Reference, Lower, Upper;
    };
    // One quantiser serves all cases, so each call starts from whatever the previous arguments
    // left behind.
    tScaleQuantiser q;
    for (const Case& c : std::vector<Case>{{nan, 80.0f, 1000.0f},
                                           {inf, 80.0f, 1000.0f},
                                           {440.0f, nan, 1000.0f},
                                           {440.0f, 80.0f, nan},
                                           {440.0f, nan, inf},
                                           {440.0f, 80.0f, inf},
                                           {440.0f, -1.0f, 1000.0f},
                                           {440.0f, 0.0f, 1000.0f},
                                           {440.0f, 2000.0f, 1000.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.Reference << " " << c.Lower << " " << c.Upper);
        q.SetScale(0x0FFF, c.Reference, c.Lower, c.Upper);
        EXPECT_LE(q.EntryCount(), tScaleQuantiser::MaxEntries);
        const float snapped = q.SnapToScale(300.0f);
        // Either outcome is accepted: an empty table must return the input unchanged, while one
        // with entries may snap it.
        EXPECT_TRUE(snapped == 300.0f || q.EntryCount() > 0);
    }
    // A NaN compares false with everything, so a test for a reference of 0 or less does not catch
    // it by itself.
    q.SetScale(0x0FFF, nan, 80.0f, 1000.0f);
    EXPECT_EQ(q.EntryCount(), 0);
}

// SetScale on one thread while another snaps: every result comes from one
// complete table, never from a table half built.
TEST(tScaleQuantiser, PublishesWholeTablesToAConcurrentReader)
{
    struct Scale
    {
        uint16_t Set;
        float Reference;
    };
    // Going round these changes the reference alone, then the set alone, then both, so the reader
    // meets every kind of update.
    const std::vector<Scale> scales = {{0x0001, 440.0f}, {0x0001, 444.0f}, {0x0090, 444.0f}};
    std::vector<tScaleQuantiser> references(0);
    std::vector<std::vector<float>> expected(scales.size());
    const int inputs = 512;
    for (std::size_t s = 0; s < scales.size(); ++s)
    {
        tScaleQuantiser one;
        one.SetScale(scales[s].Set, scales[s].Reference, 80.0f, 1000.0f);
        for (int i = 0; i < inputs; ++i)
        {
            // Inputs run from 60 to 1082 Hz in steps of 2, beyond both bounds of the table.
            expected[s].push_back(one.SnapToScale(static_cast<float>(60 + 2 * i)));
        }
    }

    tScaleQuantiser q;
    // This has to come before the reader starts. The chromatic table a new quantiser holds would
    // snap 300 Hz to about 293.66, which none of the expected scales gives, and that would count
    // as wrong.
    q.SetScale(scales[0].Set, scales[0].Reference, 80.0f, 1000.0f);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader(
        [&]
        {
            while (!done.load(std::memory_order_relaxed))
            {
                for (int i = 0; i < inputs; ++i)
                {
                    const float r = q.SnapToScale(static_cast<float>(60 + 2 * i));
                    bool matches = false;
                    for (const std::vector<float>& e : expected)
                    {
                        // A new table may arrive between two calls, so each result is matched
                        // separately against all scales. Exact equality works because the same
                        // arguments build the same floats.
                        matches = matches || r == e[static_cast<std::size_t>(i)];
                    }
                    wrong.fetch_add(matches ? 0 : 1, std::memory_order_relaxed);
                }
            }
        });
    for (int round = 0; round < 20000; ++round)
    {
        const Scale& s = scales[static_cast<std::size_t>(round) % scales.size()];
        q.SetScale(s.Set, s.Reference, 80.0f, 1000.0f);
    }
    // The flag must be set before the join, or the reader would loop for ever. Relaxed order is
    // enough, as it carries no other data and the join makes the final count visible here.
    done.store(true, std::memory_order_relaxed);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace quillorn
