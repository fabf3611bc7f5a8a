#pragma once
// A Standard MIDI File of one track (format 0) from the note follower's
// events, whose times are samples.
//
// Time base: a fixed tempo of 120 beats per minute (the file format's own
// default, so that a reader that ignores the tempo event still places every
// event right) with a division of rate / 2 ticks per quarter note, which
// makes a tick one sample. The division has 15 bits: at rates above 65534 Hz
// a tick is the smallest whole number of samples that fits (2 at 88.2 and
// 96 kHz, 4 at 192 kHz). An odd rate (11025 Hz) takes 60 beats per minute
// and a division of the rate; a rate that allows neither exactly gets the
// nearest tick of 1/48000 s. The melody is in free time: a bar grid of this
// tempo means nothing, but every event lands on its sample.
//
// Thread: any; no state.

#include "engine/tMidiEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TOutputFile;

struct TMidiTimeBase
{
    uint16_t Division = 0;      // ticks per quarter note, 1..32767
    uint32_t Tempo = 0;         // microseconds per quarter note
    int32_t SamplesPerTick = 0; // 0 when a tick is no whole number of samples
    int64_t TicksPerSecond = 0;
};

class TMidiFile
{
public:
    static TMidiTimeBase TimeBaseFor(int32_t sampleRate) noexcept;
    // The tick of a sample time (times before 0 count as 0).
    static int64_t TickOf(int64_t sample, int32_t sampleRate, const TMidiTimeBase& base) noexcept;

    // The file's bytes: the track's name, the tempo, the events in their
    // order (with running status), and the end of the track at endTime
    // samples or at the last event, whichever is later.
    static std::vector<uint8_t> Encode(const std::vector<tMidiEvent>& events, int32_t sampleRate,
                                       int64_t endTime, const std::string& trackName);

    // Encodes and writes the file to output (opened and committed here).
    static void Write(const std::vector<tMidiEvent>& events, int32_t sampleRate, int64_t endTime,
                      const std::string& trackName, TOutputFile& output);
};

} // namespace quillorn
