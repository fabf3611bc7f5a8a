// The Standard MIDI File writer: its time base at every rate, a small file
// byte for byte, and larger ones read back by an independent reader
// (Debian's libsmf), whose clock must put every event on its sample.

#include "TMidiFile.h"

#include <gtest/gtest.h>
#include <smf.h>

#include <cmath>
#include <memory>
#include <random>

namespace quillorn
{
namespace
{

TEST(MidiFile, TimeBaseMakesATickASampleWhereTheDivisionAllows)
{
    struct Case
    {
        int32_t rate;
        uint16_t division;
        uint32_t tempo;
        int32_t samplesPerTick;
    };
    const Case cases[] = {
        {44100, 22050, 500000, 1},  {48000, 24000, 500000, 1},  {8000, 4000, 500000, 1},
        {22050, 11025, 500000, 1},  {88200, 22050, 500000, 2},  {96000, 24000, 500000, 2},
        {176400, 29400, 500000, 3}, {192000, 32000, 500000, 3}, {384000, 32000, 500000, 6},
        {11025, 11025, 1000000, 1}, {65535, 21845, 1000000, 3}, {65537, 24000, 500000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const TMidiTimeBase b = TMidiFile::TimeBaseFor(c.rate);
        EXPECT_EQ(b.Division, c.division);
        EXPECT_EQ(b.Tempo, c.tempo);
        EXPECT_EQ(b.SamplesPerTick, c.samplesPerTick);
        // Ticks per second from the division and tempo, as a reader finds them.
        EXPECT_EQ(b.TicksPerSecond, int64_t{b.Division} * 1000000 / b.Tempo);
        if (c.samplesPerTick > 0)
        {
            EXPECT_EQ(b.TicksPerSecond * c.samplesPerTick, c.rate);
        }
        // A second of samples is a second of ticks.
        EXPECT_EQ(TMidiFile::TickOf(int64_t{c.rate} * 3, c.rate, b), b.TicksPerSecond * 3);
    }
    const TMidiTimeBase b = TMidiFile::TimeBaseFor(96000);
    EXPECT_EQ(TMidiFile::TickOf(-5, 96000, b), 0);
    EXPECT_EQ(TMidiFile::TickOf(3, 96000, b), 2) << "to the nearest tick";
}

TEST(MidiFile, ASmallFileByteForByte)
{
    // Two notes at 44.1 kHz: a tick is a sample, so the deltas are the
    // samples between the events, as variable-length quantities; the second
    // note-on shares the first's status (running status).
    const std::vector<tMidiEvent> events = {
        tMidiEvent::Make(0, 0x90, 60, 100),
        tMidiEvent::Make(127, 0x80, 60, 64),
        tMidiEvent::Make(128, 0x90, 62, 90),
        tMidiEvent::Make(128 + 16384, 0x90, 62, 0),
    };
    const std::vector<uint8_t> file = TMidiFile::Encode(events, 44100, 20000, "ab");
    const std::vector<uint8_t> expected = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,
        0,    0,    0,    1,    0x56, 0x22,           // 22050 ticks a quarter
        'M',  'T',  'r',  'k',  0,    0,    0,    35, //
        0x00, 0xFF, 0x03, 2,    'a',  'b',            // track name
        0x00, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20,     // 500000 us a quarter
        0x00, 0x90, 60,   100,                        //
        0x7F, 0x80, 60,   64,                         // 127 ticks later
        0x01, 0x90, 62,   90,                         //
        0x81, 0x80, 0x00, 62,   0,                    // 16384: running status
        0x9B, 0x20, 0xFF, 0x2F, 0x00,                 // end at 20000 (+3488)
    };
    EXPECT_EQ(file, expected);
}

struct TSmfDeleter
{
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

TEST(MidiFile, AnotherReaderFindsEveryEventOnItsSample)
{
    std::mt19937 random(3);
    for (int32_t rate : {44100, 48000, 96000, 11025})
    {
        SCOPED_TRACE(rate);
        std::vector<tMidiEvent> events;
        int64_t t = 0;
        for (int i = 0; i < 2000; ++i)
        {
            // Mostly close together, sometimes ten minutes apart, once two
            // hours (more ticks than one delta holds).
            t += i == 1000            ? int64_t{rate} * 7200
                 : random() % 50 == 0 ? int64_t{rate} * 600
                                      : static_cast<int64_t>(random() % 3000);
            const auto data = static_cast<uint8_t>(random() % 128);
            switch (random() % 3)
            {
            case 0:
                events.push_back(
                    tMidiEvent::Make(t, 0xE3, data, static_cast<uint8_t>(random() % 128)));
                break;
            case 1:
                events.push_back(tMidiEvent::Make(t, 0x93, data, 1 + data % 127));
                break;
            default:
                events.push_back(tMidiEvent::Make(t, 0xB3, data % 120, data));
                break;
            }
        }
        const int64_t end = t + rate;
        const std::vector<uint8_t> file = TMidiFile::Encode(events, rate, end, "take");
        std::unique_ptr<smf_t, TSmfDeleter> smf(
            smf_load_from_memory(file.data(), static_cast<int>(file.size())));
        ASSERT_NE(smf, nullptr);
        EXPECT_EQ(smf->format, 0);
        EXPECT_EQ(smf->number_of_tracks, 1);
        const TMidiTimeBase base = TMidiFile::TimeBaseFor(rate);
        EXPECT_EQ(smf->ppqn, base.Division);
        size_t i = 0;
        while (smf_event_t* e = smf_get_next_event(smf.get()))
        {
            if (smf_event_is_metadata(e))
                continue;
            ASSERT_LT(i, events.size());
            const tMidiEvent& x = events[i++];
            ASSERT_EQ(e->midi_buffer_length, 3);
            EXPECT_EQ(e->midi_buffer[0], x.Data[0]);
            EXPECT_EQ(e->midi_buffer[1], x.Data[1]);
            EXPECT_EQ(e->midi_buffer[2], x.Data[2]);
            // Seconds by the reader's own tempo map, to the sample.
            const double tickSeconds = 1.0 / double(base.TicksPerSecond);
            EXPECT_NEAR(e->time_seconds, double(x.Time) / rate, 0.5 * tickSeconds + 1e-9);
            if (base.SamplesPerTick == 1)
            {
                EXPECT_EQ(std::lrint(e->time_seconds * rate), x.Time);
            }
        }
        EXPECT_EQ(i, events.size());
        EXPECT_NEAR(smf_get_length_seconds(smf.get()), double(end) / rate, 1e-3);
    }
}

} // namespace
} // namespace quillorn
