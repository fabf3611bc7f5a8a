// tQuillorn: construction, formats and parameters.

#include "engine/tQuillorn.h"

#include "dsp/FrequencyAnalysis.h"
#include "params/FactoryPresets.h"
#include "platform/core/Rounding.h"

#include <algorithm>

namespace quillorn
{

namespace
{
constexpr float OverlapFraction = 0.375f;
constexpr float FadeFraction = 0.0625f;
constexpr int32_t BaseFrameSize = 2048;
} // namespace

tQuillorn::tQuillorn()
    : FAnalysisChannel(false, OverlapFraction, FadeFraction, BaseFrameSize),
      FSynthChannel(true, OverlapFraction, FadeFraction, BaseFrameSize),
      FInputChannel(false, OverlapFraction, FadeFraction, BaseFrameSize), FHostBlock(false, 8192),
      FSynthBlock(false, 8192), FVocoderInput(false, 8192),
      FVocoderLimiter(SampleRate, 0.4f, 0.05f, 100.0f, 0.5f, true), FOutputChain(SampleRate),
      FInBlock(false, 4096), FOutBlock(false, 4096), FPitchTracker(SampleRate),
      FRobustChannel(false, OverlapFraction, FadeFraction, BaseFrameSize), FPiece(false, 0)
{
    SetSupportedChannels(ByteSetOf(1) | ByteSetOf(2));
    SetSupportedFormats(ByteSetOf(fmtFloat32) | ByteSetOf(fmtPCM16));
    FRateFactor = 1;
    FBlockMode = bmUndecided;
    // The FFT's tables are built here, not by the first transform on the
    // audio thread.
    PrepareFrequencyTables();
    UpdateRateSettings();
    // Factory preset 1 goes into the parameter set only: the host's store and
    // the dirty flag stay as they are.
    LoadSettings(FactoryPresetText(1));
}

tQuillorn::~tQuillorn() = default;

TDelphiDirectXPluginBase* tQuillorn::CreateInstance()
{
    return new tQuillorn();
}

int32_t tQuillorn::SetInputFormat(const TWaveFormatEx* format)
{
    // What re-blocking has pending belongs to the old format.
    SettleAlong();
    const int32_t result = TDelphiDirectXPluginBase::SetInputFormat(format);
    // A format that CheckInputFormat refuses counts as no format at all: the
    // host's buffer need not hold what the transform would read and write
    // for it, so its samples are left untouched until an accepted format is
    // set.
    FFormatSet = format != nullptr && CheckInputFormat(format) != 0;
    if (FFormatSet)
        UpdateRateSettings();
    return result;
}

float tQuillorn::GetParameter(int32_t index)
{
    if (index < 0 || index >= ParamCount)
        return 0.0f;
    return FParams.Items(index).Value();
}

int32_t tQuillorn::SetParameter(int32_t index, float value)
{
    if (index >= 0 && index < ParamCount)
    {
        FParams.Items(index).SetValue(value);
        if (ParamInfo(index).FeedsQuantiser)
            UpdateScale();
    }
    TDelphiDirectXPluginBase::SetParameter(index, value);
    return 0;
}

int32_t tQuillorn::StopTransform()
{
    SettleAlong();
    FBlockMode = bmUndecided;
    FAnalysisChannel.Clear();
    FSynthChannel.Clear();
    FInputChannel.Clear();
    FRobustChannel.Clear();
    FPitchTracker.Reset();
    ResetNonFiniteState();
    return 0;
}

void tQuillorn::PrepareBuffers(int32_t maxFrames)
{
    SettleAlong();
    const int32_t hostFrames = std::max(maxFrames, FBlockLength);
    // ProcessBlock works on pieces of at most this many samples.
    const int32_t maxPiece = (ControlPointCapacity - 1) * HopFor(FRateFactor);
    FHostBlock.SetCapacity(hostFrames);
    FInBlock.SetCapacity(FBlockLength);
    FOutBlock.SetCapacity(FBlockLength);
    if (hostFrames > maxPiece)
        FPiece.SetCapacity(maxPiece);
    const int32_t piece = std::min(hostFrames, maxPiece);
    FSynthBlock.SetCapacity(piece);
    FVocoderInput.SetCapacity(piece);
    // The channels copy whichever block they frame, at its capacity.
    const int32_t copy = std::max({FHostBlock.Capacity(), FInBlock.Capacity(), FPiece.Capacity(),
                                   FSynthBlock.Capacity(), FVocoderInput.Capacity()});
    const int32_t frameSize = FrameSizeFor(FRateFactor);
    for (TChannel* channel : {&FAnalysisChannel, &FSynthChannel, &FInputChannel, &FRobustChannel})
    {
        channel->SetFrameSize(frameSize);
        channel->ReserveBlock(copy);
    }
}

void tQuillorn::UpdateRateSettings()
{
    const int32_t r = SampleRate;
    FInputLowPass.SetParams(r, ftLowPass, 800.0f, 1.0f, 0.0f);
    FInputHighPass.SetParams(r, ftHighPass, 100.0f, 1.0f, 0.0f);
    FOutputChain.SetSampleRate(r);
    FVocoderLimiter.SetSampleRate(r);
    FPitchTracker.SetSampleRate(r);
    FRateFactor = r > 100000 ? 4 : (r > 50000 ? 2 : 1);
    FBlockLength = RoundToInt32(FRateFactor * 2457.6);
    // The robust detector reads the analysis frame without its faded edges.
    const int32_t frame = FrameSizeFor(FRateFactor);
    FRobustDetector.SetUp(frame - 2 * RoundToInt32(double(frame) * double(FadeFraction)), r);
}

void tQuillorn::SetPitchDetector(int32_t detector) noexcept
{
    FPitchDetector.store(detector == pdRobust ? pdRobust : pdAsParameters,
                         std::memory_order_relaxed);
}

TPitchDetector tQuillorn::PitchDetector() const noexcept
{
    return FPitchDetector.load(std::memory_order_relaxed) == pdRobust ? pdRobust : pdAsParameters;
}

void tQuillorn::LoadSettings(const std::string& text)
{
    FParams.LoadFromText(text);
    UpdateScale();
}

void tQuillorn::UpdateScale()
{
    // The quantiser takes one writer at a time, but a host may set the scale
    // from two threads at once. A caller that finds another writer at work
    // leaves it a request and returns; the writer rebuilds from the current
    // values until no request is left. Nobody waits, and the last values set
    // always reach the table. (Sequentially consistent: each side stores one
    // flag and then reads the other.)
    FScaleRequested.store(true);
    while (FScaleRequested.load() && !FScaleWriting.exchange(true))
    {
        while (FScaleRequested.exchange(false))
        {
            FQuantiser.SetScale(FParams.ScaleStr().Notes(), FParams.MiddleA().Scaled(), 80.0f,
                                1000.0f);
            FScaleUpdates.fetch_add(1, std::memory_order_relaxed);
        }
        FScaleWriting.store(false);
    }
}

} // namespace quillorn
