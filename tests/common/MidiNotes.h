#pragma once
// Reads a stream of short MIDI messages back into notes and bends, checking
// on the way that it is well formed: times never go back, every note-on has
// its note-off, no note starts while another one sounds on its channel.

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn::testing
{

struct TMidiMessage
{
    int64_t Time = 0;
    uint8_t StatusByte = 0;
    uint8_t Data1 = 0;
    uint8_t Data2 = 0;
};

struct TPlayedNote
{
    int32_t Note = 0;
    int32_t Channel = 0; // 0..15
    int32_t Velocity = 0;
    int64_t On = 0;
    int64_t Off = -1; // -1 while it sounds at the end
};

struct TBendPoint
{
    int64_t Time = 0;
    int32_t Channel = 0;
    int32_t Value = 8192; // 0..16383
};

struct TPlayedStream
{
    std::vector<TPlayedNote> Notes;
    std::vector<TBendPoint> Bends;
    std::vector<TMidiMessage> Controls;
    std::vector<std::string> Faults; // what is wrong with the stream

    // The bend value in force on channel at time (the last one at or before
    // it), 8192 before any.
    int32_t BendAt(int64_t time, int32_t channel = 0) const
    {
        int32_t value = 8192;
        for (const TBendPoint& b : Bends)
            if (b.Channel == channel && b.Time <= time)
                value = b.Value;
        return value;
    }
};

inline TPlayedStream ReadPlayed(const std::vector<TMidiMessage>& messages)
{
    TPlayedStream s;
    int64_t last = INT64_MIN;
    std::vector<int> open(16, -1); // index into Notes of the sounding note per channel
    for (const TMidiMessage& m : messages)
    {
        if (m.Time < last)
            s.Faults.push_back("time goes back at " + std::to_string(m.Time));
        last = m.Time;
        const int kind = m.StatusByte & 0xF0;
        const int channel = m.StatusByte & 0x0F;
        const bool on = kind == 0x90 && m.Data2 > 0;
        const bool off = kind == 0x80 || (kind == 0x90 && m.Data2 == 0);
        if (on)
        {
            if (open[static_cast<size_t>(channel)] >= 0)
                s.Faults.push_back("note " + std::to_string(m.Data1) + " starts at " +
                                   std::to_string(m.Time) + " while another sounds");
            open[static_cast<size_t>(channel)] = static_cast<int>(s.Notes.size());
            s.Notes.push_back({m.Data1, channel, m.Data2, m.Time, -1});
        }
        else if (off)
        {
            const int i = open[static_cast<size_t>(channel)];
            if (i < 0 || s.Notes[static_cast<size_t>(i)].Note != m.Data1)
                s.Faults.push_back("note-off of " + std::to_string(m.Data1) + " at " +
                                   std::to_string(m.Time) + " that does not sound");
            else
            {
                s.Notes[static_cast<size_t>(i)].Off = m.Time;
                open[static_cast<size_t>(channel)] = -1;
            }
        }
        else if (kind == 0xE0)
            s.Bends.push_back({m.Time, channel, m.Data1 | (m.Data2 << 7)});
        else
            s.Controls.push_back(m);
    }
    for (int c = 0; c < 16; ++c)
        if (open[static_cast<size_t>(c)] >= 0)
            s.Faults.push_back(
                "note " +
                std::to_string(s.Notes[static_cast<size_t>(open[static_cast<size_t>(c)])].Note) +
                " never ends");
    return s;
}

} // namespace quillorn::testing
