#pragma once
// Snaps a pitch in Hz to the nearest enabled note of a scale. The quantiser
// holds a table of equal-tempered note frequencies between a lower and an
// upper bound (Hz, both inclusive), built octave by octave from a reference
// frequency for note 0 (A); each entry is enabled when its note is in the note
// set (bit k = note k: A, Bb, B, C, C#, D, Eb, E, F, F#, G, Ab). Distances are
// linear in Hz; on a tie the lower note wins. No memory of earlier inputs.
//
// Threads: SetScale and the table accessors run on one user-interface thread
// at a time; SnapToScale runs on one streaming thread at a time, concurrently
// with SetScale. A quantiser has a single reader: SnapToScale takes over the
// table published last and keeps it as its own, so it changes the quantiser
// and is not const, and a const quantiser offers only the table accessors. The two meet in a triple
// buffer of three fixed tables: SetScale builds the new table in the spare one it owns, then
// publishes it by exchanging its index (with a "fresh" bit) into the shared middle slot and takes
// the previous middle table as its next spare. SnapToScale, when the middle slot is fresh,
// exchanges it for the table it was reading. Each side only ever writes or reads tables it holds,
// so a reader never sees a table half built and no table in use is overwritten; both sides are one
// atomic exchange, so the reader is wait-free, and nothing allocates or locks.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillorn
{

class tScaleQuantiser
{
public:
    static constexpr int32_t MaxEntries = 64;
    static constexpr uint16_t ChromaticSet = 0x0FFF;

    // Full chromatic scale from a 440 Hz A, 80 Hz to 1000 Hz.
    tScaleQuantiser() noexcept;
    tScaleQuantiser(const tScaleQuantiser&) = delete;
    tScaleQuantiser& operator=(const tScaleQuantiser&) = delete;

    // [ui] A reference of 0 Hz or less empties the table (and is remembered,
    // so that a later call with valid values rebuilds it). Unchanged
    // frequencies with a new set only update the enabled flags; any other
    // change rebuilds the table. All four unchanged: nothing happens. A range
    // that needs more than MaxEntries notes keeps the lowest MaxEntries.
    void SetScale(uint16_t noteSet, float reference, float lower, float upper) noexcept;

    // [audio] The frequency (Hz) of the nearest enabled entry, or the input
    // unchanged when no entry is enabled. Only the quantiser's one reader
    // calls it.
    float SnapToScale(float frequency) noexcept;

    // [ui] The table published by the last SetScale; entry indexes run from
    // 0 to EntryCount() - 1 in ascending frequency.
    int32_t EntryCount() const noexcept { return Latest().Count; }
    uint8_t EntryNote(int32_t i) const noexcept { return Latest().Entries[Slot(i)].Note; }
    float EntryFrequency(int32_t i) const noexcept { return Latest().Entries[Slot(i)].Frequency; }
    bool EntryEnabled(int32_t i) const noexcept { return Latest().Entries[Slot(i)].Enabled; }
    uint16_t NoteSet() const noexcept { return Latest().NoteSet; }

private:
    struct tEntry
    {
        float Frequency = 0.0f; // Hz
        uint8_t Note = 0;       // 0..11, semitones above A
        bool Enabled = false;
    };

    struct tTable
    {
        float Reference = 0.0f; // Hz, note 0 of the octave the table is built from
        float Lower = 0.0f;     // Hz
        float Upper = 0.0f;     // Hz
        uint16_t NoteSet = 0;
        int32_t Count = 0; // entries 0..Count-1 valid, ascending frequency
        std::array<tEntry, MaxEntries> Entries{};
    };

    static constexpr uint8_t IndexMask = 0x03;
    static constexpr uint8_t FreshBit = 0x04;

    static void Build(tTable& table, uint16_t noteSet, float reference, float lower,
                      float upper) noexcept;
    static std::size_t Slot(int32_t i) noexcept { return static_cast<std::size_t>(i); }
    const tTable& Latest() const noexcept { return FTables[FLatest]; }
    void Publish() noexcept;

    std::array<tTable, 3> FTables{};
    // Middle slot: index of the table handed over, plus FreshBit while the
    // reader has not taken it yet.
    std::atomic<uint8_t> FMiddle{1};
    uint8_t FBack = 2;   // writer's spare table
    uint8_t FLatest = 0; // writer: table published last
    uint8_t FFront = 0;  // reader: table being read
};

} // namespace quillorn
