#pragma once
// One short MIDI message (a channel message of one to three bytes) and the
// time it belongs to, in samples on the timeline of whoever fed the note
// follower (see tNoteFollower).

#include <array>
#include <cstdint>

namespace quillorn
{

struct tMidiEvent
{
    int64_t Time = 0; // samples
    uint8_t Size = 0; // bytes used of Data, 1..3
    std::array<uint8_t, 3> Data{};

    // Status nibbles of the messages the follower sends.
    static constexpr uint8_t NoteOff = 0x80;
    static constexpr uint8_t NoteOn = 0x90;
    static constexpr uint8_t ControlChange = 0xB0;
    static constexpr uint8_t PitchBend = 0xE0;

    static constexpr tMidiEvent Make(int64_t time, uint8_t status, uint8_t data1,
                                     uint8_t data2) noexcept
    {
        tMidiEvent e;
        e.Time = time;
        e.Size = 3;
        e.Data = {status, data1, data2};
        return e;
    }
    // The message kind (high nibble of the status) and its channel 0..15.
    constexpr uint8_t Kind() const noexcept { return static_cast<uint8_t>(Data[0] & 0xF0); }
    constexpr uint8_t Channel() const noexcept { return static_cast<uint8_t>(Data[0] & 0x0F); }
};

} // namespace quillorn
