#pragma once
// tNoteFollower: what the effect hears, as MIDI. Fed with the control points
// of each block the effect processes (the pitch after scale snapping and the
// level of every analysis frame), it plays one note at a time on one channel:
//
// - note-on once a voiced pitch has stayed near one note, and steady (within
//   0.2 semitones and a period step of one sample), for the minimum note
//   length, with a velocity from the loudest level heard since it began;
// - note-off at the first frame at or below the tracking threshold, or when
//   the pitch has moved to another note beyond the hysteresis and stayed
//   there for the minimum length;
// - pitch bend for the distance of the pitch from the note, so that glides
//   and vibrato come through; 14 bits over the bend range either way, sent
//   only when the value changes, and before the note-on of every note.
//
// A note starts where its pitch began to head for it: at the first of the
// frames since the voice set in, or since the pitch left the previous note,
// that lie within the bend range of the new note. A scoop up into a note, or
// a slide from one note to the next, is thus one note with a bend, not a
// short note on the way.
//
// Notes are counted from the middle-A setting (with the tuning on, every note
// is a note of the scale), the bend from 440 Hz: a receiver at standard
// tuning plays what the effect plays, also at another middle A.
//
// Times: every event carries a sample on the feeder's timeline: the start of
// the block (input side) plus its frame's position in the block plus the
// latency of the effect's audio, so that the notes line up with the
// synthesised sound. A note starts at its first frame even when an earlier
// block than the one that decided it holds that frame, so an event may lie
// before the output of the block that produced it (a feeder that sends
// events as the audio goes out sends such a late one at once); it never lies
// before an event appended or taken before it.
//
// A change of the scale or middle-A setting between blocks, a new channel or
// bend range, a stop and the end of a stream end the sounding note. Events
// wait in a fixed buffer until the feeder takes them; nothing allocates. A
// full buffer drops pitch bends first and never a note-off.
//
// Thread: one at a time, the audio thread while streaming ([audio]); a value
// type without locks or atomics. Units: samples, semitones, Hz.

#include "engine/tControlPoint.h"
#include "engine/tMidiEvent.h"
#include "engine/tNoteFollowerSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillorn
{

class tQuillorn;

class tNoteFollower
{
public:
    static constexpr int32_t EventCapacity = 1024;
    // Frames of a note waiting for its minimum length whose bends are kept
    // for the note's start (the minimum length at 384 kHz needs 76).
    static constexpr int32_t HeldFrameCapacity = 128;

    // One processed block as the follower reads it.
    struct tBlock
    {
        // Points[1..PointCount]: the block's frames (Points[0], the point
        // carried from the previous block, is not read).
        const tControlPoint* Points = nullptr;
        int32_t PointCount = 0;
        int64_t Start = 0;      // the timeline sample of the block's first sample
        int32_t Latency = 0;    // samples from an input sample to its output
        int32_t Hop = 0;        // new samples per analysis frame
        int32_t SampleRate = 0; // Hz
        float Threshold = 0.0f; // a frame above this level is voiced
        uint16_t ScaleNotes = 0;
        float MiddleA = 440.0f; // Hz
    };

    // The block that effect processed last, with the threshold, scale and
    // middle A of its parameters as they are now (they were read at the
    // block's start unless another thread set them since). [audio]
    static tBlock LastBlockOf(const tQuillorn& effect, int64_t start, int32_t latency) noexcept;

    tNoteFollower() noexcept;
    explicit tNoteFollower(const tNoteFollowerSettings& settings) noexcept;

    // New settings, each brought into its range. A new channel or bend range
    // ends a sounding note at the next block; the next note tells the range.
    // [audio]
    void SetSettings(const tNoteFollowerSettings& settings) noexcept;
    const tNoteFollowerSettings& Settings() const noexcept { return FSettings; }

    // Follows one block. [audio]
    void Feed(const tBlock& block) noexcept;

    // The stream ends at timeline sample at: pending events from at on are
    // dropped, and a note that the events left before at leave sounding gets
    // its note-off at at. The next Feed starts a new stream on the same
    // timeline (its first note tells the bend range again). [audio]
    void Stop(int64_t at) noexcept;

    // Forgets everything, the timeline too: nothing pending, nothing
    // sounding. [audio]
    void Reset() noexcept;

    // Pending events, in time order. [audio]
    int32_t PendingCount() const noexcept { return FCount; }
    const tMidiEvent& Pending(int32_t i) const noexcept
    {
        return FEvents[static_cast<size_t>((FHead + i) % EventCapacity)];
    }
    // Takes the first pending event if its time is before before. [audio]
    bool Take(int64_t before, tMidiEvent& event) noexcept;

    // The note that the taken events leave sounding, -1 for none. [audio]
    int32_t SoundingNote() const noexcept { return FTakenNote; }
    // Events a full buffer has dropped since the follower was made or reset.
    int64_t DroppedEvents() const noexcept { return FDropped; }

private:
    struct tHeldFrame
    {
        int64_t Time = 0;
        double Pitch = 0.0; // note number from 440 Hz
        float Level = 0.0f;
    };

    void EndNote(int64_t at) noexcept;
    void Frame(int64_t time, bool voiced, double pitch, float level, double step) noexcept;
    void HoldFrame(int64_t time, double pitch, float level) noexcept;
    // Held frames that become no note: bends of the sounding note, or
    // nothing when none sounds.
    void ReleaseHeld(int32_t count) noexcept;
    void StartNote() noexcept;
    void SendRegisteredRange(int64_t at) noexcept;
    void SendBend(int64_t at, double deviation) noexcept;
    void SendNoteOff(int64_t at) noexcept;
    // Appends an event at or after every earlier one; false when the buffer
    // keeps no room for it (room is kept for note-offs).
    bool Append(int64_t at, uint8_t status, uint8_t data1, uint8_t data2,
                int32_t roomLeft) noexcept;
    int64_t EmitTime(int64_t at) const noexcept;
    uint8_t ChannelByte() const noexcept { return static_cast<uint8_t>(FSettings.Channel - 1); }

    tNoteFollowerSettings FSettings;
    bool FRestart = false; // channel or range changed: end the note, tell the range

    // The stream as fed.
    bool FNeedRange = true;   // the registered parameter is due, with the next note
    bool FHaveBlock = false;  // a block was fed since the last stop
    uint16_t FScaleNotes = 0; // the previous block's scale and middle A
    float FMiddleA = 0.0f;
    double FNoteOffset = 0.0; // semitones of middle A above 440 Hz
    double FHysteresis = 0.3;
    double FMinSamples = 0.0;
    int32_t FHop = 1;
    int64_t FHorizon = 0; // the output of the current block's first sample

    // The note being played as fed (its events may still be pending).
    int32_t FNote = -1;
    uint8_t FNoteChannel = 0;
    int32_t FLastBend = -1; // the last bend value sent, -1 for none yet

    // The voiced frames since the pitch left the sounding note (or since the
    // voice set in), held until they make a note or return to it; the
    // candidate is the note of the latest of them, from FCandidateFirst on.
    std::array<tHeldFrame, HeldFrameCapacity> FHeld{};
    int32_t FHeldCount = 0;
    int32_t FCandidate = -1;
    int32_t FCandidateFirst = 0;
    double FCandidateLow = 0.0; // the pitch range of its frames
    double FCandidateHigh = 0.0;

    // The pending events, a ring.
    std::array<tMidiEvent, EventCapacity> FEvents{};
    int32_t FHead = 0;
    int32_t FCount = 0;
    int64_t FLastTime = INT64_MIN;  // of the latest event appended
    int64_t FLastTaken = INT64_MIN; // of the latest event taken
    int64_t FDropped = 0;

    // What the taken events leave sounding.
    int32_t FTakenNote = -1;
    uint8_t FTakenChannel = 0;
};

} // namespace quillorn
