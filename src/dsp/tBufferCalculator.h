#pragma once
// tBufferCalculator: the layout of one block of L samples in overlapping
// frames of S samples that share V samples with their neighbours. For frame
// k (numbered from 1) it gives the block index and count of the frame's new
// samples and of the samples carried into the next frame; the last frame
// carries the block's final V samples into the next block's first frame.
// All quantities are in samples.
//
// Threads: used by the thread that processes the blocks (the audio thread).
// The tables grow, by 20 entries at a time, only for a block with more
// frames than any before.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillorn
{

class tBufferCalculator
{
public:
    // Lays out a placeholder block (L = 200, S = 128, V = 32).
    tBufferCalculator();

    // [audio] Lays out the frames of a block of blockLength samples; returns
    // at once when the three values are those of the last layout.
    void Calculate(int32_t blockLength, int32_t frameSize, int32_t overlap);

    int32_t BlockLength() const noexcept { return FBlockLength; }
    int32_t FrameSize() const noexcept { return FFrameSize; }
    int32_t Overlap() const noexcept { return FOverlap; }
    int32_t FrameCount() const noexcept { return FFrameCount; }
    // Entries allocated in each table.
    int32_t TableCapacity() const noexcept { return FCapacity; }
    // max(0, S - L): how many samples a block lacks to fill one frame.
    int32_t Shortage() const noexcept { return FShortage; }

    // By frame number; an index outside the tables throws std::out_of_range.
    int32_t FrameStart(int32_t k) const { return FFrameStart.at(Index(k)); }
    int32_t FrameLength(int32_t k) const { return FFrameLength.at(Index(k)); }
    int32_t CarryStart(int32_t k) const { return FCarryStart.at(Index(k)); }
    int32_t CarryLength(int32_t k) const { return FCarryLength.at(Index(k)); }

private:
    static constexpr int32_t TableStep = 20;

    // A negative number maps beyond every table, so at() rejects it.
    static size_t Index(int32_t k) noexcept { return k < 0 ? SIZE_MAX : static_cast<size_t>(k); }
    void Grow();

    int32_t FBlockLength = 0;
    int32_t FFrameSize = 0;
    int32_t FOverlap = 0;
    int32_t FFrameCount = 0;
    int32_t FCapacity = 0;
    int32_t FShortage = 0;
    std::vector<int32_t> FFrameStart;
    std::vector<int32_t> FFrameLength;
    std::vector<int32_t> FCarryStart;
    std::vector<int32_t> FCarryLength;
};

} // namespace quillorn
