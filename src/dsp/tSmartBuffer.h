#pragma once
// tSmartBuffer: one block of 32-bit float samples, mono or stereo, whose
// capacity only grows. It copies spans between buffers, clipped to the valid
// samples of the source and to the destination's limit, and converts to and
// from the host's interleaved formats (16-bit integers: in / 32768, out
// x 32767; 32-bit floats unchanged). Sample values are nominally -1..1.
//
// Newly allocated sample memory is not initialised. Allocation happens only
// when the capacity grows, so a buffer sized up front can be used on the
// audio thread. A buffer belongs to one thread at a time.

#include "platform/core/TFormatCode.h"

#include <cstdint>
#include <memory>

namespace quillorn
{

class tSmartBuffer
{
public:
    // [any] Allocates capacity samples per channel (uninitialised).
    tSmartBuffer(bool stereo, int32_t capacity);

    tSmartBuffer(const tSmartBuffer&) = delete;
    tSmartBuffer& operator=(const tSmartBuffer&) = delete;
    tSmartBuffer(tSmartBuffer&&) noexcept = default;
    tSmartBuffer& operator=(tSmartBuffer&&) noexcept = default;

    bool Stereo() const noexcept { return FStereo; }
    // Samples allocated per channel; 0 when nothing is allocated.
    int32_t Capacity() const noexcept { return FCapacity; }
    // Valid samples per channel.
    int32_t Length() const noexcept { return FLength; }
    float* Left() noexcept { return FLeft.get(); }
    const float* Left() const noexcept { return FLeft.get(); }
    // Null unless stereo.
    float* Right() noexcept { return FRight.get(); }
    const float* Right() const noexcept { return FRight.get(); }
    // Channel 0 is the left, 1 the right one; any other number gives null.
    float* Channel(int i) noexcept { return i == 0 ? Left() : i == 1 ? Right() : nullptr; }
    const float* Channel(int i) const noexcept
    {
        return i == 0 ? Left() : i == 1 ? Right() : nullptr;
    }

    // [any] Releases the samples; Capacity becomes 0, Length stays.
    void FreeSamples() noexcept;
    // [any] Grows to n samples per channel, losing the contents; a smaller or
    // equal n changes nothing.
    void SetCapacity(int32_t n);
    // [any] Grows as needed, then makes n samples valid. The contents survive
    // unless the capacity had to grow.
    void SetLength(int32_t n);
    // [any] Takes the source's stereo flag and at least its capacity, then its
    // length. The contents are lost when the buffer is reallocated.
    void MatchFormat(const tSmartBuffer& source);
    // [any] Adds or drops the right channel, keeping the capacity; the
    // contents are lost when the flag changes.
    void SetStereo(bool stereo);
    // [audio] Zeroes the valid samples of every channel.
    void Clear() noexcept;
    // [audio] Zeroes the valid samples from..from + count - 1 of every channel.
    void Clear(int32_t from, int32_t count) noexcept;

    // [audio] Copies count samples of source, from aFromPos, into this buffer
    // at aToPos. channel selects the source's left (0), right (1) or both (2:
    // each channel from its match, or both from the left of a mono source; a
    // mono source has only its left channel to give). The span is clipped to
    // the source's Length and to this buffer's Capacity when extend is set
    // (Length then becomes aToPos + count), else to its Length; a span that
    // starts outside is ignored. Negative positions throw
    // std::invalid_argument. Returns the samples copied per channel.
    int32_t LoadFrom(const tSmartBuffer& source, int32_t channel, int32_t aFromPos, int32_t count,
                     int32_t aToPos, bool extend);
    int32_t LoadFrom(const tSmartBuffer& source, int32_t aFromPos, int32_t count, int32_t aToPos,
                     bool extend)
    {
        return LoadFrom(source, 2, aFromPos, count, aToPos, extend);
    }

    // [audio] Reads count interleaved frames of channels channels. With adapt
    // the buffer becomes stereo exactly when the data is. Mono data fills both
    // channels of a stereo buffer; a mono buffer keeps the left channel of
    // stereo data. fmtPCM16 is read as 16-bit integers, anything else as
    // 32-bit floats.
    void LoadFromHost(const void* data, TFormatCode format, int32_t channels, int32_t count,
                      bool adapt);
    // [audio] Writes min(count, Length) interleaved frames; stereo data from a
    // mono buffer repeats the left channel. 16-bit output is x * 32767 rounded
    // half to even and saturated to +-32767; NaN becomes 0.
    void StoreToHost(void* data, TFormatCode format, int32_t channels, int32_t count) const;

private:
    // The samples that are both valid and allocated.
    int32_t Valid() const noexcept { return FLength < FCapacity ? FLength : FCapacity; }

    bool FStereo;
    int32_t FCapacity = 0;
    std::unique_ptr<float[]> FLeft;
    std::unique_ptr<float[]> FRight;
    int32_t FLength = 0;
};

} // namespace quillorn
