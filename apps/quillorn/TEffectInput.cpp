/*
 * Turns blocks of interleaved file samples into the single channel the effect processes, cleaning
 * the input buffer on the way. Take first replaces non-finite samples and updates the peaks and
 * the count, then picks or averages the channels from the cleaned data. The peaks and the count
 * build up over all blocks, and the text methods read them, so those belong after the last Take.
 */
#include "TEffectInput.h"

#include "TCliError.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace quillorn
{

namespace
{
// Below this peak (-80 dBFS) a channel counts as silent.
constexpr float SilentPeak = 1e-4f;
} // namespace

TEffectInput::TEffectInput(const TOptions& options, int32_t fileChannels)
    : FChannels(fileChannels), FChannel(options.Mix ? -1 : 0),
      FPeaks(static_cast<size_t>(fileChannels), 0.0f)
{
    if (options.Channel > 0)
    {
        // Options count channels from 1 and FChannel from 0, so --channel 2 is stored as 1. A
        // given channel also replaces the -1 that --mix has set.
        if (options.Channel > fileChannels)
            throw UsageError("--channel " + std::to_string(options.Channel) + ": the input has " +
                             (fileChannels == 1
                                  ? std::string("only one channel")
                                  : std::to_string(fileChannels) + " channels; give 1 to " +
                                        std::to_string(fileChannels)));
        FChannel = options.Channel - 1;
    }
}

void TEffectInput::Take(float* interleaved, int64_t frames, float* mono) noexcept
{
    const size_t channels = static_cast<size_t>(FChannels);
    const size_t n = static_cast<size_t>(frames);
    // The peaks, kept in locals through the block; the samples are finite
    // once checked, so the larger magnitude is the one fmax would keep.
    float peaks[MaxLocalPeaks];
    const bool local = channels <= MaxLocalPeaks;
    // With more than MaxLocalPeaks channels the pointer goes straight to FPeaks, and the copies
    // before and after the loops are skipped.
    float* peak = local ? peaks : FPeaks.data();
    if (local)
        std::copy_n(FPeaks.begin(), channels, peaks);
    int64_t nonFinite = 0;
    // Written without branches, so that the loops run in vectors.
    auto replace = [&nonFinite](float& sample, float& p)
    {
        // A comparison with NaN is false, so this one test catches NaN as well as both infinities.
        const bool finite = std::fabs(sample) <= std::numeric_limits<float>::max();
        const float x = finite ? sample : 0.0f;
        nonFinite += finite ? 0 : 1;
        sample = x;
        const float a = std::fabs(x);
        p = a > p ? a : p;
    };
    if (channels == 1)
    {
        // Four samples at a time: the same replacement, four running peaks
        // (the magnitudes are never NaN, so the largest is the same in any
        // order) and four counts.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        // All four lanes start from the peak so far, so earlier blocks still count when the lanes
        // are merged.
        __m128 peaks4 = _mm_set1_ps(peak[0]);
        __m128i counts = _mm_setzero_si128();
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps(interleaved + i);
            const __m128 a = _mm_and_ps(v, magnitude);
            // True for NaN, as the comparison in replace is false.
            const __m128 bad = _mm_cmpnle_ps(a, largest);
            const __m128 clean = _mm_andnot_ps(bad, v);
            _mm_storeu_ps(interleaved + i, clean);
            if (FChannel == 0)
                _mm_storeu_ps(mono + i, clean);
            // andnot turns the magnitude of a bad sample into 0, which cannot raise a peak.
            peaks4 = _mm_max_ps(_mm_andnot_ps(bad, a), peaks4);
            // A bad lane's mask has all bits set, which is -1 as an integer, so subtracting it
            // adds 1 to that lane's count.
            counts = _mm_sub_epi32(counts, _mm_castps_si128(bad));
        }
        alignas(16) float lanes[4];
        alignas(16) int32_t laneCounts[4];
        _mm_store_ps(lanes, peaks4);
        _mm_store_si128(reinterpret_cast<__m128i*>(laneCounts), counts);
        float p = peak[0];
        for (int32_t k = 0; k < 4; ++k)
        {
            p = lanes[k] > p ? lanes[k] : p;
            nonFinite += laneCounts[k];
        }
        // Handles the up to three samples left over: with n = 10, the vector loop takes 0 to 7 and
        // this one 8 and 9.
        for (; i < n; ++i)
        {
            replace(interleaved[i], p);
            mono[i] = interleaved[i];
        }
        peak[0] = p;
    }
    else
        for (size_t i = 0; i < n; ++i)
        {
            float* frame = interleaved + i * channels;
            for (size_t c = 0; c < channels; ++c)
                replace(frame[c], peak[c]);
        }
    if (local)
        std::copy_n(peaks, channels, FPeaks.begin());
    FNonFinite += nonFinite;
    // A mono input heard as it is was copied as it was checked.
    if (channels == 1 && FChannel == 0)
        return;
    if (FChannel >= 0)
    {
        const size_t heard = static_cast<size_t>(FChannel);
        for (size_t i = 0; i < n; ++i)
            mono[i] = interleaved[i * channels + heard];
        return;
    }
    for (size_t i = 0; i < n; ++i)
    {
        const float* frame = interleaved + i * channels;
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            sum += frame[c];
        // Dividing by the channel count keeps the mix within the range of its inputs: 0.5 and -0.1
        // give 0.2.
        mono[i] = sum / static_cast<float>(channels);
    }
}

std::string TEffectInput::Describe() const
{
    if (FChannels == 1)
        return std::string();
    if (FChannel < 0)
        return "the effect heard the mix of " + std::to_string(FChannels) + " channels";
    return "the effect heard channel " + std::to_string(FChannel + 1) + " of " +
           std::to_string(FChannels);
}

std::string TEffectInput::SilenceHint() const
{
    // The mix gets no hint, and FChannel is tested first because -1 must not be used as an index.
    if (FChannel < 0 || FPeaks[static_cast<size_t>(FChannel)] >= SilentPeak)
        return std::string();
    // The first channel that is loud enough is named, counted from 1 as the option expects it.
    for (int32_t c = 0; c < FChannels; ++c)
        if (FPeaks[static_cast<size_t>(c)] >= SilentPeak)
            return "channel " + std::to_string(FChannel + 1) + " is silent but channel " +
                   std::to_string(c + 1) + " is not: try --channel " + std::to_string(c + 1) +
                   " or --mix";
    return std::string();
}

std::string TEffectInput::NonFiniteNote() const
{
    if (FNonFinite == 0)
        return std::string();
    return std::to_string(FNonFinite) + " input sample" + (FNonFinite == 1 ? "" : "s") +
           " not finite (NaN or infinity), replaced by 0 before the effect";
}

} // namespace quillorn
