#include "TEffectInput.h"

#include "TCliError.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    float* peak = local ? peaks : FPeaks.data();
    if (local)
        std::copy_n(FPeaks.begin(), channels, peaks);
    int64_t nonFinite = 0;
    // Written without branches, so that the loops run in vectors.
    auto replace = [&nonFinite](float& sample, float& p)
    {
        const bool finite = std::fabs(sample) <= std::numeric_limits<float>::max();
        const float x = finite ? sample : 0.0f;
        nonFinite += finite ? 0 : 1;
        sample = x;
        const float a = std::fabs(x);
        p = a > p ? a : p;
    };
    if (channels == 1)
    {
        float p = peak[0];
        for (size_t i = 0; i < n; ++i)
            replace(interleaved[i], p);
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
    if (FChannel < 0 || FPeaks[static_cast<size_t>(FChannel)] >= SilentPeak)
        return std::string();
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
