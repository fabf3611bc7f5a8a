/*
 * Wraps an effect handle of the loaded library so that it is stopped and freed with the object.
 * Calls go through the table FApi, which is held by reference and must outlive the instance.
 * FStarted links Start, Stop and the destructor, so that a running transform is ended before the
 * handle is freed.
 */
#include "TEffectInstance.h"

#include "TCliError.h"

namespace quillorn
{

TEffectInstance::TEffectInstance(const TQuillornExports& api) : FApi(api)
{
    FEffect = FApi.CreateEffect();
    if (FEffect == 0)
        throw TCliError("the library could not create an effect");
}

TEffectInstance::~TEffectInstance()
{
    if (FStarted)
        FApi.StopTransform(FEffect);
    FApi.FreeEffect(FEffect);
}

TWaveFormatEx TEffectInstance::WaveFormat(bool floatData, int32_t channels, int32_t sampleRate)
{
    TWaveFormatEx f{};
    f.wFormatTag = floatData ? 3 : 1;
    f.nChannels = static_cast<uint16_t>(channels);
    f.nSamplesPerSec = static_cast<uint32_t>(sampleRate);
    f.wBitsPerSample = floatData ? 32 : 16;
    // The size of one frame in bytes: stereo float gives 2 * 32 / 8 = 8, and at 48000 Hz the next
    // line makes that 384000 bytes a second.
    f.nBlockAlign = static_cast<uint16_t>(channels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

bool TEffectInstance::Accepts(const TWaveFormatEx& format) const
{
    return FApi.CheckInputFormat(FEffect, &format) != 0;
}

void TEffectInstance::SetFormat(const TWaveFormatEx& format)
{
    if (!Accepts(format))
        throw TCliError("the effect does not accept " +
                        std::string(format.wFormatTag == 3 ? "32-bit float" : "16-bit PCM") +
                        " audio with " + std::to_string(format.nChannels) + " channels at " +
                        std::to_string(format.nSamplesPerSec) + " Hz");
    FApi.SetInputFormat(FEffect, &format);
}

void TEffectInstance::SetParameter(int32_t index, float value)
{
    FApi.SetParameter(FEffect, index, value);
}

float TEffectInstance::GetParameter(int32_t index) const
{
    return FApi.GetParameter(FEffect, index);
}

void TEffectInstance::Start()
{
    FApi.StartTransform(FEffect);
    FStarted = true;
}

void TEffectInstance::Transform(void* data, int32_t frames)
{
    FApi.TransformInPlace(FEffect, data, frames);
}

void TEffectInstance::Stop()
{
    // Without a start since the last stop the library is not called, so repeated stops are
    // harmless to its state.
    if (FStarted)
        FApi.StopTransform(FEffect);
    FStarted = false;
}

} // namespace quillorn
