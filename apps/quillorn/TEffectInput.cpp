#include "TEffectInput.h"

#include "TCliError.h"

#include <cmath>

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
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
    {
        float* frame = interleaved + i * channels;
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c)
        {
            if (!std::isfinite(frame[c]))
            {
                frame[c] = 0.0f;
                ++FNonFinite;
            }
            FPeaks[c] = std::fmax(FPeaks[c], std::fabs(frame[c]));
            sum += frame[c];
        }
        mono[i] = FChannel < 0 ? sum / static_cast<float>(channels)
                               : frame[static_cast<size_t>(FChannel)];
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
