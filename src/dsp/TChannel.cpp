#include "dsp/TChannel.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace quillorn
{

namespace
{

// Grows a mono buffer to hold length valid samples; memory that had to be
// allocated is silenced, so a first frame never reads undefined samples.
void Size(tSmartBuffer& buffer, int32_t capacity, int32_t length)
{
    const int32_t before = buffer.Capacity();
    buffer.SetCapacity(capacity);
    buffer.SetLength(length);
    if (buffer.Capacity() != before)
        buffer.Clear();
}

// Whether all n samples are finite: no exponent field is all ones. The
// upper 16 bits of a sample without its sign are at least 0x7f80 exactly
// when it is not finite, so the largest of them, taken in 16-bit lanes over
// the samples with their lower halves and signs masked off, tells. Sixteen
// samples at a time, with the verdict taken once per stretch, since the
// scan runs over every buffer after every block and almost always finds
// nothing.
bool AllFinite(const float* x, int32_t n) noexcept
{
    const __m128i upper = _mm_set1_epi32(0x7fff0000);
    const __m128i finiteTop = _mm_set1_epi16(0x7f7f);
    auto top = [&upper, x](int32_t i) noexcept
    { return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)), upper); };
    int32_t i = 0;
    while (n - i >= 4)
    {
        const int32_t stretch = std::min(n - i, 256) & ~3;
        const int32_t end = i + stretch;
        __m128i a = _mm_setzero_si128();
        __m128i b = _mm_setzero_si128();
        for (; end - i >= 16; i += 16)
        {
            a = _mm_max_epi16(a, _mm_max_epi16(top(i), top(i + 4)));
            b = _mm_max_epi16(b, _mm_max_epi16(top(i + 8), top(i + 12)));
        }
        for (; i < end; i += 4)
            a = _mm_max_epi16(a, top(i));
        if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_max_epi16(a, b), finiteTop)) != 0)
            return false;
    }
    for (; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

// Silences the buffer when any of its valid samples is NaN or infinite.
void ClearIfNotFinite(tSmartBuffer& buffer) noexcept
{
    if (!AllFinite(buffer.Left(), std::min(buffer.Length(), buffer.Capacity())))
        buffer.Clear();
}

// Two floats to and from the low half of a register, as doubles. The 64-bit
// integer moves may alias any type.
inline __m128d LoadTwo(const float* p) noexcept
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline void StoreTwo(float* p, __m128d v) noexcept
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}

} // namespace

TChannel::TChannel(bool withTail, float overlapFraction, float fadeFraction, int32_t frameSize)
    : FOverlapFraction(overlapFraction), FFadeFraction(fadeFraction), FData(false, 8),
      FHistory(false, 8), FTail(withTail ? std::make_unique<tSmartBuffer>(false, 8) : nullptr),
      FSourceCopy(false, 0)
{
    SetFrameSize(frameSize);
    Clear();
}

void TChannel::SetFrameSize(int32_t frameSize)
{
    // Another size can bring samples into the buffers' lengths that the
    // last scan did not see.
    if (frameSize != FFrameSize)
        FTouched = true;
    FFrameSize = frameSize;
    FOverlap = RoundToInt32(double(frameSize) * double(FOverlapFraction));
    FFadeLength = RoundToInt32(double(frameSize) * double(FFadeFraction));
    Size(FData, frameSize + 4, frameSize + 2);
    Size(FHistory, frameSize, frameSize);
    if (FTail)
        Size(*FTail, frameSize, frameSize);
}

void TChannel::ReserveBlock(int32_t capacity)
{
    FSourceCopy.SetCapacity(capacity);
}

void TChannel::Clear() noexcept
{
    FData.Clear();
    FHistory.Clear();
    if (FTail)
        FTail->Clear();
    FSourceCopy.Clear();
}

void TChannel::ClearNonFinite() noexcept
{
    if (!FTouched)
        return;
    FTouched = false;
    ClearIfNotFinite(FData);
    ClearIfNotFinite(FHistory);
    if (FTail)
        ClearIfNotFinite(*FTail);
    ClearIfNotFinite(FSourceCopy);
}

void TChannel::LoadFrame(const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& source,
                         bool clear)
{
    FTouched = true;
    if (k == 1)
    {
        FSourceCopy.MatchFormat(source);
        FSourceCopy.LoadFrom(source, 0, source.Length(), 0, true);
    }
    const int32_t carried = k == 1 ? FOverlap : calculator.CarryLength(k - 1);
    const int32_t start = calculator.FrameStart(k);
    const int32_t fresh = calculator.FrameLength(k);
    if (carried > FData.Capacity())
        ReportError("error 1");
    if (int64_t(carried) + fresh > FData.Capacity())
        ReportError("error 2");
    // A negative position makes the second copy throw, after a full clear.
    if (clear && (start < 0 || carried < 0))
        FData.Clear();
    const int32_t kept = FData.LoadFrom(FHistory, 0, carried, 0, false);
    const int32_t loaded = FData.LoadFrom(source, start, fresh, carried, false);
    // Silencing only what the copies left alone gives the same samples as
    // silencing everything first: neither copy reads Data.
    if (clear)
    {
        FData.Clear(kept, carried - kept);
        FData.Clear(carried + loaded, FData.Length() - (carried + loaded));
    }
    FHistory.LoadFrom(FSourceCopy, calculator.CarryStart(k), calculator.CarryLength(k), 0, false);
    FadeEdges();
}

void TChannel::CarryFrame(const tBufferCalculator& calculator, int32_t k,
                          const tSmartBuffer& source)
{
    FTouched = true;
    if (k == 1)
    {
        FSourceCopy.MatchFormat(source);
        FSourceCopy.LoadFrom(source, 0, source.Length(), 0, true);
    }
    FHistory.LoadFrom(FSourceCopy, calculator.CarryStart(k), calculator.CarryLength(k), 0, false);
}

void TChannel::FadeEdges() noexcept
{
    const int32_t S = FFrameSize;
    const int32_t F = FFadeLength;
    const int32_t capacity = FData.Capacity();
    float* data = FData.Left();
    // Both edges inside the buffer and apart from each other: two samples of
    // each edge at a time, every one w x sample in double with w = i / F as
    // below. Edges that overlap fade some samples twice, in the order of the
    // loop below, and take it.
    int32_t i = 0;
    if (F > 0 && F <= S - F && S <= capacity)
    {
        const __m128d length = _mm_set1_pd(double(F));
        for (; F - i >= 2; i += 2)
        {
            const __m128d w =
                _mm_div_pd(_mm_set_pd(double(i + 1), double(i)), length); // w(i), w(i + 1)
            StoreTwo(data + i, _mm_mul_pd(w, LoadTwo(data + i)));
            // data[S - 2 - i] takes w(i + 1), data[S - 1 - i] takes w(i).
            float* last = data + (S - 2 - i);
            StoreTwo(last, _mm_mul_pd(_mm_shuffle_pd(w, w, 1), LoadTwo(last)));
        }
    }
    bool firstOutside = false;
    bool lastOutside = false;
    for (; i < F; ++i)
    {
        const double w = double(i) / F;
        if (i < capacity)
            data[i] = static_cast<float>(w * data[i]);
        else
            firstOutside = true;
        const int32_t j = S - 1 - i;
        if (j >= 0 && j < capacity)
            data[j] = static_cast<float>(w * data[j]);
        else
            lastOutside = true;
    }
    if (firstOutside)
        ReportError("error 5");
    if (lastOutside)
        ReportError("error 6");
}

void TChannel::ScaleFrame(bool clip, int32_t k, float gain) noexcept
{
    FTouched = true;
    const int32_t S = FFrameSize;
    // The integer division is part of the scale: frame k of S samples.
    const int32_t divisor = static_cast<int32_t>((int64_t(k) * S) / 2);
    const float factor = static_cast<float>(double(gain) / divisor);
    int32_t n = S;
    if (n > FData.Capacity())
    {
        ReportError("error 7");
        n = FData.Capacity();
    }
    float* data = FData.Left();
    // Four samples at a time: min(c, x) and max(-c, x) take x unless it lies
    // beyond c, NaN included, as the comparisons below do.
    int32_t i = 0;
    const __m128 scale = _mm_set1_ps(factor);
    const __m128 high = _mm_set1_ps(0.995f);
    const __m128 low = _mm_set1_ps(-0.995f);
    for (; n - i >= 4; i += 4)
    {
        __m128 x = _mm_mul_ps(_mm_loadu_ps(data + i), scale);
        if (clip)
            x = _mm_max_ps(low, _mm_min_ps(high, x));
        _mm_storeu_ps(data + i, x);
    }
    for (; i < n; ++i)
    {
        float x = data[i] * factor;
        if (clip)
        {
            if (x > 0.995f)
                x = 0.995f;
            else if (x < -0.995f)
                x = -0.995f;
        }
        data[i] = x;
    }
}

void TChannel::WriteFrame(const tBufferCalculator& calculator, int32_t k, tSmartBuffer& destination,
                          uint8_t mode)
{
    FTouched = true;
    const int32_t S = FFrameSize;
    const int32_t V = FOverlap;
    const int32_t F = FFadeLength;
    if ((mode == 0 || mode == 2) && FTail)
    {
        if (FData.Capacity() < S)
            ReportError("error 3");
        // Cross-fade from the previous frame's end to this frame over the
        // first V - 2F output samples.
        int32_t end = V - F;
        const int32_t room = std::min(FData.Capacity(), FTail->Capacity());
        if (end > room)
        {
            ReportError("error 8");
            end = room;
        }
        float* data = FData.Left();
        const float* tail = FTail->Left();
        const double span = double(V - 2 * F);
        int32_t i = std::max(F, 0);
        // Two samples at a time, each with the arithmetic of the loop below.
        const __m128d spans = _mm_set1_pd(span);
        const __m128d one = _mm_set1_pd(1.0);
        for (; end - i >= 2; i += 2)
        {
            const __m128d w = _mm_div_pd(_mm_set_pd(double(i + 1 - F), double(i - F)), spans);
            const __m128d d = LoadTwo(data + i);
            const __m128d t = LoadTwo(tail + i);
            const __m128d y = _mm_add_pd(_mm_mul_pd(w, d), _mm_mul_pd(_mm_sub_pd(one, w), t));
            StoreTwo(data + i, y);
        }
        for (; i < end; ++i)
        {
            const double w = double(i - F) / span;
            data[i] = static_cast<float>(w * data[i] + (1.0 - w) * tail[i]);
        }
        // Keep the frame's last c samples, aligned so that Tail[i] and the
        // next frame's Data[i] belong to the same input sample.
        const int32_t c = calculator.CarryLength(k);
        FTail->LoadFrom(FData, S - c, c, 0, false);
    }
    if (mode == 1 || mode == 2)
    {
        if (int64_t(F) + S - V > FData.Capacity())
            ReportError("error 4");
        const int32_t p = k == 1 ? 0 : calculator.CarryStart(k - 1) + V;
        destination.LoadFrom(FData, F, S - V, p, false);
    }
}

} // namespace quillorn
