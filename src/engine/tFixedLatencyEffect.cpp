#include "engine/tFixedLatencyEffect.h"

#include "platform/core/Rounding.h"
#include "platform/core/ScopedFloatMode.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

// The effect's own format here: mono 32-bit float at rate Hz.
TWaveFormatEx MonoFloatFormat(int32_t rate)
{
    TWaveFormatEx f{};
    f.wFormatTag = 3; // IEEE float
    f.nChannels = 1;
    f.nSamplesPerSec = static_cast<uint32_t>(rate);
    f.wBitsPerSample = 32;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// The spectral stage writes its frames back Overlap - FadeLength samples late.
constexpr int32_t SpectralLagFor(int32_t rateFactor)
{
    return 640 * rateFactor;
}

} // namespace

tFixedLatencyEffect::tFixedLatencyEffect(double sampleRate)
{
    ScopedFloatMode mode;
    FSampleRate = std::max(1, RoundToInt32(sampleRate));
    FEffect = std::make_unique<tQuillorn>();
    const TWaveFormatEx format = MonoFloatFormat(FSampleRate);
    FEffect->SetInputFormat(&format);
    FBlockLength = FEffect->BlockLength();
    FSpectralLag = SpectralLagFor(FEffect->RateFactor());
    // The transform never sees more than one block at a time.
    FEffect->PrepareBuffers(FBlockLength);
    FChunk = std::make_unique<float[]>(static_cast<size_t>(FBlockLength));
    FFollower = std::make_unique<tNoteFollower>();
    FDelay = std::make_unique<float[]>(static_cast<size_t>(FSpectralLag));
    FDry = std::make_unique<float[]>(static_cast<size_t>(Latency()));
    ResetStream();
}

tFixedLatencyEffect::~tFixedLatencyEffect()
{
    ScopedFloatMode mode;
    FEffect.reset();
}

void tFixedLatencyEffect::ResetStream() noexcept
{
    FFill = 0;
    FBlockStart = FInputPos;
    FDelayPos = 0;
    std::fill(FDelay.get(), FDelay.get() + FSpectralLag, 0.0f);
    FDryPos = 0;
    std::fill(FDry.get(), FDry.get() + Latency(), 0.0f);
    FWetGain = Bypassed() ? 0.0f : 1.0f;
    FEmergingMorphed = false;
    FShortBlockLength.store(0, std::memory_order_relaxed);
    FCollecting.store(false, std::memory_order_relaxed);
    FPitchHz.store(0.0f, std::memory_order_relaxed);
    FInputLevel.store(0.0f, std::memory_order_relaxed);
}

void tFixedLatencyEffect::Activate()
{
    ScopedFloatMode mode;
    FEffect->StartTransform();
    ResetStream();
}

void tFixedLatencyEffect::Deactivate()
{
    ScopedFloatMode mode;
    // The stream ends with what has come out so far.
    FFollower->Stop(FInputPos);
    FEffect->StopTransform();
    ResetStream();
}

void tFixedLatencyEffect::SetParameter(int32_t index, float value) noexcept
{
    ScopedFloatMode mode;
    try
    {
        FEffect->SetParameter(index, value);
    }
    catch (...)
    {
        // The effect's own parameter path raises nothing; a host call must not.
    }
}

float tFixedLatencyEffect::GetParameter(int32_t index) const noexcept
{
    return FEffect->GetParameter(index);
}

void tFixedLatencyEffect::TakeBlockResults() noexcept
{
    const tQuillorn& fx = *FEffect;
    FEmergingMorphed = fx.MorphedLastBlock();
    FShortBlockLength.store(fx.ShortBlockLength(), std::memory_order_relaxed);
    FCollecting.store(fx.BlockMode() == bmReblocking, std::memory_order_relaxed);
    const tControlPoint& last = fx.ControlPoint(fx.PointCount());
    // Voiced as the processing counts it: above a fifteenth of the threshold.
    const float threshold = FEffect->GetParameter(piFollowThrsh) / 15.0f;
    const bool voiced = last.Period > 0.0f && last.Level > threshold;
    FPitchHz.store(voiced ? static_cast<float>(FSampleRate / double(last.Period)) : 0.0f,
                   std::memory_order_relaxed);
    FInputLevel.store(last.Level, std::memory_order_relaxed);
    // Bypassed, the effect plays nothing, and no notes either: a sounding
    // one ends.
    if (FFollowing && Bypassed())
    {
        if (!FNotesBypassed)
            FFollower->Stop(FInputPos);
        FNotesBypassed = true;
    }
    else if (FFollowing)
    {
        FNotesBypassed = false;
        FFollower->Feed(tNoteFollower::LastBlockOf(fx, FBlockStart, Latency()));
    }
}

void tFixedLatencyEffect::SetNoteSettings(const tNoteFollowerSettings& settings) noexcept
{
    FFollower->SetSettings(settings);
    FFollowing = true;
}

bool tFixedLatencyEffect::TakeMidiEvent(int64_t before, tMidiEvent& event) noexcept
{
    return FFollower->Take(before, event);
}

void tFixedLatencyEffect::EndNotes() noexcept
{
    FFollower->Stop(FInputPos);
    FFollowing = false;
}

bool tFixedLatencyEffect::NextMidiEvent(tMidiEvent& event, int32_t& offset) noexcept
{
    if (!FFollower->Take(FRunStart + FRunLength, event))
        return false;
    offset = static_cast<int32_t>(std::max<int64_t>(0, event.Time - FRunStart));
    return true;
}

void tFixedLatencyEffect::Process(const float* in, float* out, int32_t n) noexcept
{
    ScopedFloatMode mode;
    float* chunk = FChunk.get();
    float* delay = FDelay.get();
    FRunStart = FInputPos;
    FRunLength = std::max(n, 0);
    float* dry = FDry.get();
    const int32_t latency = Latency();
    const float target = Bypassed() ? 0.0f : 1.0f;
    constexpr float step = 1.0f / static_cast<float>(BypassRamp);
    float wet = FWetGain;
    int32_t pos = 0;
    while (pos < n)
    {
        // Never past the end of the block being collected, so that a block is
        // processed only at the end of a call and its results can be read.
        const int32_t k = std::min(n - pos, FBlockLength - FFill);
        std::copy(in + pos, in + pos + k, chunk);
        FEffect->TransformInPlace(chunk, k);
        FCollecting.store(FEffect->BlockMode() == bmReblocking, std::memory_order_relaxed);
        // The output of these k samples is the previous block's; it goes out
        // now if that block used the spectral stage, else SpectralLag later.
        const bool direct = FEmergingMorphed;
        for (int32_t i = 0; i < k; ++i)
        {
            // The input first: out may be the same buffer.
            const float x = in[pos + i];
            const float late = dry[FDryPos];
            dry[FDryPos] = x;
            FDryPos = FDryPos + 1 == latency ? 0 : FDryPos + 1;
            const float y = chunk[i];
            const float delayed = delay[FDelayPos];
            delay[FDelayPos] = y;
            FDelayPos = FDelayPos + 1 == FSpectralLag ? 0 : FDelayPos + 1;
            const float effect = direct ? y : delayed;
            if (wet == 1.0f)
                out[pos + i] = effect;
            else if (wet == 0.0f)
                out[pos + i] = late;
            else
                out[pos + i] = wet * effect + (1.0f - wet) * late;
            if (wet != target)
                wet = target > wet ? std::min(target, wet + step) : std::max(target, wet - step);
        }
        pos += k;
        FFill += k;
        FInputPos += k;
        if (FFill == FBlockLength)
        {
            FFill = 0;
            TakeBlockResults();
            FBlockStart = FInputPos;
        }
    }
    FWetGain = wet;
}

} // namespace quillorn
