#pragma once
// The note follower's settings and their ranges. They belong to the programs
// that send the follower's MIDI (options, plug-in control ports), not to the
// effect: they are no parameters of it and appear in no settings text.

#include <cstdint>

namespace quillorn
{

struct tNoteFollowerSettings
{
    // A voiced pitch must stay near one note this long, in milliseconds,
    // before the note starts (counted in analysis frames: a frame stands for
    // the hop of new samples it brings).
    float MinNoteMs = 60.0f;
    // How far, in semitones beyond the half-way mark to the next note, the
    // pitch may stray before another note takes over.
    float Hysteresis = 0.3f;
    // The pitch-bend range in whole semitones either way; told to the
    // receiver with registered parameter 0 before the first note of a stream.
    int32_t BendRange = 2;
    // MIDI channel 1..16.
    int32_t Channel = 1;

    static constexpr float MinNoteMsLowest = 0.0f;
    static constexpr float MinNoteMsHighest = 1000.0f;
    static constexpr float HysteresisLowest = 0.0f;
    // Below half a semitone, so that the next note's centre always lies
    // outside the zone of the sounding one.
    static constexpr float HysteresisHighest = 0.45f;
    static constexpr int32_t BendRangeLowest = 1;
    static constexpr int32_t BendRangeHighest = 24;
    static constexpr int32_t ChannelLowest = 1;
    static constexpr int32_t ChannelHighest = 16;

    // The settings with every value brought into its range (NaN to the
    // default). [any]
    constexpr tNoteFollowerSettings Clamped() const noexcept
    {
        tNoteFollowerSettings s = *this;
        const tNoteFollowerSettings d;
        s.MinNoteMs = !(MinNoteMs == MinNoteMs)      ? d.MinNoteMs
                      : MinNoteMs < MinNoteMsLowest  ? MinNoteMsLowest
                      : MinNoteMs > MinNoteMsHighest ? MinNoteMsHighest
                                                     : MinNoteMs;
        s.Hysteresis = !(Hysteresis == Hysteresis)      ? d.Hysteresis
                       : Hysteresis < HysteresisLowest  ? HysteresisLowest
                       : Hysteresis > HysteresisHighest ? HysteresisHighest
                                                        : Hysteresis;
        s.BendRange = BendRange < BendRangeLowest    ? BendRangeLowest
                      : BendRange > BendRangeHighest ? BendRangeHighest
                                                     : BendRange;
        s.Channel = Channel < ChannelLowest    ? ChannelLowest
                    : Channel > ChannelHighest ? ChannelHighest
                                               : Channel;
        return s;
    }
    constexpr bool operator==(const tNoteFollowerSettings&) const = default;
};

} // namespace quillorn
