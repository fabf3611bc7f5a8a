/*
 * Encodes note events, timed in samples, as the bytes of a Standard MIDI File. Encode picks a time
 * base from the sample rate, turns each time into a tick with TickOf and writes the distance from
 * the previous tick. The track is built in memory before the header, because its length stands in
 * front of it. Write then passes the finished bytes to the output.
 */
#include "TMidiFile.h"

#include "TOutputFile.h"

#include <algorithm>

namespace quillorn
{

namespace
{

// The top bit of the header's 16-bit division word selects SMPTE timing, so ticks per quarter note
// have 15 bits.
constexpr int32_t MaxDivision = 32767;
// Searched for a whole number of samples per tick.
constexpr int32_t MaxSamplesPerTick = 64;
// The longest delta a variable-length quantity holds (four bytes).
constexpr int64_t MaxDelta = 0x0FFFFFFF;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // MIDI files store numbers with the high byte first, whatever the machine's own order.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutVariable(std::vector<uint8_t>& out, uint32_t v)
{
    // Seven bits a byte, collected from the low end and written from the high end, with the top
    // bit set on every byte but the last: 200 becomes 0x81 0x48. Four bytes hold 28 bits, so v
    // must not exceed MaxDelta.
    uint8_t bytes[4];
    int n = 0;
    do
    {
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 4);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

void PutMeta(std::vector<uint8_t>& out, uint32_t delta, uint8_t type, const std::string& data)
{
    PutVariable(out, delta);
    out.push_back(0xFF);
    out.push_back(type);
    PutVariable(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

} // namespace

TMidiTimeBase TMidiFile::TimeBaseFor(int32_t sampleRate) noexcept
{
    TMidiTimeBase b;
    // The smallest k that fits gives the finest tick. 48000 Hz fits at k = 1 with a division of
    // 24000; 96000 Hz would need 48000 there, so it takes k = 2 and 24000.
    for (int32_t k = 1; k <= MaxSamplesPerTick && sampleRate > 0; ++k)
        if (sampleRate % k == 0 && (sampleRate / k) % 2 == 0 && sampleRate / k / 2 <= MaxDivision)
        {
            b.Division = static_cast<uint16_t>(sampleRate / k / 2);
            b.Tempo = 500000;
            b.SamplesPerTick = k;
            b.TicksPerSecond = sampleRate / k;
            return b;
        }
    // Reached when no k gave an even tick rate within range. 11025 Hz has only odd divisors, so it
    // gets a division of 11025 at one second per quarter note.
    for (int32_t k = 1; k <= MaxSamplesPerTick && sampleRate > 0; ++k)
        if (sampleRate % k == 0 && sampleRate / k <= MaxDivision)
        {
            b.Division = static_cast<uint16_t>(sampleRate / k);
            b.Tempo = 1000000;
            b.SamplesPerTick = k;
            b.TicksPerSecond = sampleRate / k;
            return b;
        }
    // Reached by a rate such as 44101 Hz, which is too large for k = 1 and has no divisor from 2
    // to 64, and by a rate of 0 or less. SamplesPerTick 0 tells TickOf to scale instead of divide.
    b.Division = 24000;
    b.Tempo = 500000;
    b.SamplesPerTick = 0;
    b.TicksPerSecond = 48000;
    return b;
}

int64_t TMidiFile::TickOf(int64_t sample, int32_t sampleRate, const TMidiTimeBase& base) noexcept
{
    if (sample <= 0 || sampleRate <= 0)
        return 0;
    if (base.SamplesPerTick > 0)
        return (sample + base.SamplesPerTick / 2) / base.SamplesPerTick;
    // sample x ticks per second stays below 2^63 for any stream shorter than
    // a few thousand years.
    return (sample * base.TicksPerSecond + sampleRate / 2) / sampleRate;
}

std::vector<uint8_t> TMidiFile::Encode(const std::vector<tMidiEvent>& events, int32_t sampleRate,
                                       int64_t endTime, const std::string& trackName)
{
    const TMidiTimeBase base = TimeBaseFor(sampleRate);
    std::vector<uint8_t> track;
    PutMeta(track, 0, 0x03, trackName);
    const uint32_t t = base.Tempo;
    PutMeta(
        track, 0, 0x51,
        std::string{static_cast<char>(t >> 16), static_cast<char>(t >> 8), static_cast<char>(t)});

    int64_t last = 0;
    uint8_t runningStatus = 0;
    // A gap longer than a delta can hold is bridged by empty text events.
    auto delta = [&](int64_t tick)
    {
        // An event earlier than the one before it gets delta 0, and last never moves back, so
        // later events keep their ticks.
        int64_t d = std::max<int64_t>(0, tick - last);
        while (d > MaxDelta)
        {
            PutMeta(track, static_cast<uint32_t>(MaxDelta), 0x01, "");
            // A meta event cancels running status, so the next channel message has to spell out
            // its status byte.
            runningStatus = 0;
            d -= MaxDelta;
        }
        last = std::max(last, tick);
        return static_cast<uint32_t>(d);
    };
    for (const tMidiEvent& e : events)
    {
        // Skipped before delta is called, so last stays put and the next written event still
        // counts its full distance.
        if (e.Size < 1 || e.Size > 3 || (e.Data[0] & 0x80) == 0 || e.Data[0] >= 0xF0)
            continue; // not a channel message
        // delta must run before the status comparison below, since it may write bridging events
        // and clear runningStatus. Its result is ready before PutVariable writes, so those events
        // come first in the track.
        PutVariable(track, delta(TickOf(e.Time, sampleRate, base)));
        // Running status: after 0x90 60 100, a second note-on follows as its delta and 62 100,
        // without another 0x90.
        if (e.Data[0] != runningStatus)
            track.push_back(e.Data[0]);
        runningStatus = e.Data[0];
        for (int i = 1; i < e.Size; ++i)
            track.push_back(static_cast<uint8_t>(e.Data[static_cast<size_t>(i)] & 0x7F));
    }
    PutMeta(track, delta(TickOf(endTime, sampleRate, base)), 0x2F, "");

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    Put32(file, 6);
    file.insert(file.end(), {0, 0, 0, 1}); // format 0, one track
    file.push_back(static_cast<uint8_t>(base.Division >> 8));
    file.push_back(static_cast<uint8_t>(base.Division));
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put32(file, static_cast<uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

void TMidiFile::Write(const std::vector<tMidiEvent>& events, int32_t sampleRate, int64_t endTime,
                      const std::string& trackName, TOutputFile& output)
{
    // Encoded before the output is opened, so an exception here leaves the output untouched;
    // Commit comes after the whole file has been written.
    const std::vector<uint8_t> bytes = Encode(events, sampleRate, endTime, trackName);
    output.Open();
    output.Write(bytes.data(), bytes.size());
    output.Commit();
}

} // namespace quillorn
