/*
 * Keeps one or two channels of float samples in separate arrays and moves them between buffers and
 * interleaved host memory. Capacity and length are tracked apart: SetCapacity replaces the arrays
 * only to grow them, while the other methods set the length or trim their work to what is there. A
 * change of size or channel layout goes through FreeSamples and SetCapacity and loses the samples,
 * so such calls belong before the data is filled in.
 */
#include "dsp/tSmartBuffer.h"

#include "platform/core/Rounding.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quillorn
{

tSmartBuffer::tSmartBuffer(bool stereo, int32_t capacity) : FStereo(stereo)
{
    SetCapacity(capacity);
}

void tSmartBuffer::FreeSamples() noexcept
{
    if (FCapacity > 0)
    {
        FLeft.reset();
        FRight.reset();
        FCapacity = 0;
    }
}

// With a capacity of 512, a request for 300 keeps the arrays, while 1024 replaces them with
// uninitialised ones; nothing is copied across.
void tSmartBuffer::SetCapacity(int32_t n)
{
    if (n <= FCapacity)
        return;
    FreeSamples();
    const auto size = static_cast<size_t>(n);
    FLeft = std::make_unique_for_overwrite<float[]>(size);
    if (FStereo)
        FRight = std::make_unique_for_overwrite<float[]>(size);
    // Written last, so an allocation that throws leaves the capacity at the 0 set by FreeSamples.
    FCapacity = n;
}

void tSmartBuffer::SetLength(int32_t n)
{
    SetCapacity(n);
    FLength = n;
}

// Takes over the layout and length, not the samples. When the layouts differ, even a larger buffer
// is reallocated to the source's capacity.
void tSmartBuffer::MatchFormat(const tSmartBuffer& source)
{
    if (FCapacity < source.FCapacity || FStereo != source.FStereo)
    {
        FreeSamples();
        // Must precede SetCapacity, which reads it to decide whether a right array is needed.
        FStereo = source.FStereo;
        SetCapacity(source.FCapacity);
    }
    SetLength(source.FLength);
}

void tSmartBuffer::SetStereo(bool stereo)
{
    if (stereo == FStereo)
        return;
    // Saved first because FreeSamples sets FCapacity to 0.
    const int32_t capacity = FCapacity;
    FreeSamples();
    FStereo = stereo;
    SetCapacity(capacity);
}

void tSmartBuffer::Clear() noexcept
{
    const int32_t n = Valid();
    if (n <= 0)
        return;
    std::fill_n(FLeft.get(), n, 0.0f);
    if (FStereo)
        std::fill_n(FRight.get(), n, 0.0f);
}

void tSmartBuffer::Clear(int32_t from, int32_t count) noexcept
{
    const int32_t first = std::max(from, 0);
    // The sum is taken in 64 bits so that a large count can't overflow. A start before 0 loses
    // that part of the range: from -10 with a count of 30 clears samples 0 to 19.
    const int32_t end = static_cast<int32_t>(std::min(int64_t(from) + count, int64_t(Valid())));
    if (end <= first)
        return;
    std::fill(FLeft.get() + first, FLeft.get() + end, 0.0f);
    if (FStereo)
        std::fill(FRight.get() + first, FRight.get() + end, 0.0f);
}

// Copies into the existing allocation without growing it and returns the samples copied per
// channel. Channel 0 or 1 feeds that source channel to both sides of a stereo buffer; another
// value keeps left and right apart.
int32_t tSmartBuffer::LoadFrom(const tSmartBuffer& source, int32_t channel, int32_t aFromPos,
                               int32_t count, int32_t aToPos, bool extend)
{
    if (aFromPos < 0)
        throw std::invalid_argument("tSmartBuffer.LoadFrom called with aFromPos = " +
                                    std::to_string(aFromPos));
    if (aToPos < 0)
        throw std::invalid_argument("tSmartBuffer.LoadFrom called with aToPos = " +
                                    std::to_string(aToPos));
    // Extending may write up to the capacity; otherwise the current length is the end.
    const int32_t limit = extend ? FCapacity : FLength;
    const int32_t available = source.Valid();
    if (aFromPos >= source.FLength || aToPos >= limit)
        return 0;
    // Beyond the allocation there is nothing to copy from or into.
    const int32_t room = std::min(limit, FCapacity);
    if (int64_t(aFromPos) + count > available)
        count = available - aFromPos;
    if (int64_t(aToPos) + count > room)
        count = room - aToPos;
    if (count > 0)
    {
        const size_t bytes = static_cast<size_t>(count) * sizeof(float);
        // A mono source has only its left channel to give.
        const float* first =
            (channel == 1 && source.FStereo) ? source.FRight.get() : source.FLeft.get();
        std::memmove(FLeft.get() + aToPos, first + aFromPos, bytes);
        if (FStereo)
        {
            const float* second = first;
            if (source.FStereo && channel != 0 && channel != 1)
                second = source.FRight.get();
            std::memmove(FRight.get() + aToPos, second + aFromPos, bytes);
        }
    }
    // The length becomes the end of the copy, even if it was longer before. Asking for 50 samples
    // from position 80 of 100 copies 20, and placed at 10 they leave a length of 30.
    if (extend)
        FLength = aToPos + count;
    return std::max(count, 0);
}

void tSmartBuffer::LoadFromHost(const void* data, TFormatCode format, int32_t channels,
                                int32_t count, bool adapt)
{
    SetLength(count);
    if (adapt)
        SetStereo(channels == 2);
    // Count and pointers are fetched only now, since both calls above can replace the arrays.
    const int32_t n = Valid();
    float* left = FLeft.get();
    float* right = FRight.get();
    // Two channels are interleaved, so frame i starts at 2 * i; other channel counts are read as a
    // single stream. A stereo buffer then gets the left sample on both sides.
    const size_t step = channels == 2 ? 2 : 1;
    if (format == fmtPCM16)
    {
        const auto* in = static_cast<const int16_t*>(data);
        for (int32_t i = 0; i < n; ++i)
        {
            const size_t at = static_cast<size_t>(i) * step;
            left[i] = static_cast<float>(in[at]) * (1.0f / 32768.0f);
            if (FStereo)
                right[i] = step == 2 ? static_cast<float>(in[at + 1]) * (1.0f / 32768.0f) : left[i];
        }
    }
    else
    {
        const auto* in = static_cast<const float*>(data);
        for (int32_t i = 0; i < n; ++i)
        {
            const size_t at = static_cast<size_t>(i) * step;
            left[i] = in[at];
            if (FStereo)
                right[i] = step == 2 ? in[at + 1] : left[i];
        }
    }
}

namespace
{

// Scales by 32767 where loading divides by 32768, so 32767 read in and written out again becomes
// 32766.
int16_t ToPCM16(float x) noexcept
{
    // The product of a float and 32767 is exact in double.
    const int32_t v = RoundToInt32(static_cast<double>(x) * 32767.0);
    // The range is symmetric: -1.0 gives -32767, and -32768 is never produced.
    return static_cast<int16_t>(std::clamp(v, -32767, 32767));
}

} // namespace

void tSmartBuffer::StoreToHost(void* data, TFormatCode format, int32_t channels,
                               int32_t count) const
{
    // Host frames past the available samples are left unwritten.
    const int32_t m = std::min(count, Valid());
    const float* left = FLeft.get();
    // A mono buffer supplies its left channel for both sides of two-channel output.
    const float* right = FStereo ? FRight.get() : left;
    if (format == fmtPCM16)
    {
        auto* out = static_cast<int16_t*>(data);
        for (int32_t i = 0; i < m; ++i)
        {
            if (channels == 2)
            {
                out[2 * i] = ToPCM16(left[i]);
                out[2 * i + 1] = ToPCM16(right[i]);
            }
            else
                out[i] = ToPCM16(left[i]);
        }
    }
    else
    {
        // Floats go out unscaled and unclamped, so values beyond 1 reach the host as they are.
        auto* out = static_cast<float*>(data);
        for (int32_t i = 0; i < m; ++i)
        {
            if (channels == 2)
            {
                out[2 * i] = left[i];
                out[2 * i + 1] = right[i];
            }
            else
                out[i] = left[i];
        }
    }
}

} // namespace quillorn
