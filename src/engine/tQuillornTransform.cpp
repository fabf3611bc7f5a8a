// tQuillorn: the transform. Converts the host's block to mono floats, runs the
// processing directly on it or through fixed blocks of BlockLength samples (at
// the price of exactly BlockLength samples of latency), and writes the mono
// result back to every channel of the host's buffer.

#include "dsp/tFilterLanes.h"
#include "engine/tQuillorn.h"
#include "platform/core/ScopedFloatMode.h"

#include <algorithm>
#include <utility>

namespace quillorn
{

namespace
{

// Clears the busy flag on every way out.
class TBusyRelease
{
public:
    explicit TBusyRelease(std::atomic<bool>& busy) : FBusy(busy) {}
    ~TBusyRelease() { FBusy.store(false, std::memory_order_release); }
    TBusyRelease(const TBusyRelease&) = delete;
    TBusyRelease& operator=(const TBusyRelease&) = delete;

private:
    std::atomic<bool>& FBusy;
};

} // namespace

void tQuillorn::SetUpReblocking()
{
    SettleAlong();
    FInBlock.SetCapacity(FBlockLength);
    FInBlock.SetLength(0);
    FOutBlock.SetCapacity(FBlockLength);
    FOutBlock.SetLength(FBlockLength);
    FOutBlock.Clear();
}

int32_t tQuillorn::TransformInPlace(void* data, int32_t frames)
{
    // A second transform while one runs leaves its samples untouched.
    if (FBusy.exchange(true, std::memory_order_acquire))
        return 0;
    TBusyRelease release(FBusy);
    ScopedFloatMode mode;
    try
    {
        // Before the host has told the format, the samples pass untouched.
        if (!FFormatSet || frames < 0)
            return 0;

        FHostBlock.LoadFromHost(data, FormatCode, Channels, frames, false);
        const int32_t length = FHostBlock.Length();

        if (FBlockMode == bmUndecided)
        {
            if (length > FBlockLength)
            {
                FBlockMode = bmDirect;
            }
            else
            {
                FBlockMode = bmReblocking;
                SetUpReblocking();
            }
        }

        if (FBlockMode == bmDirect)
        {
            ShowAccumulation(false);
            ProcessBlock(FHostBlock);
        }
        else
        {
            ShowAccumulation(true);
            // A new format with a longer processing block, mid-stream: the
            // buffers are set up afresh for it, or no block would ever fill.
            if (FInBlock.Capacity() < FBlockLength || FOutBlock.Length() != FBlockLength)
                SetUpReblocking();
            const bool along = FRunAlong.load(std::memory_order_relaxed);
            if (!along)
                SettleAlong();
            int32_t pos = 0;
            while (pos < length)
            {
                const int32_t k = std::min(length - pos, FBlockLength - FInBlock.Length());
                const int32_t w = FInBlock.Length();
                // The input in, then the output for the same samples of the
                // block before out, in place of the input.
                FInBlock.LoadFrom(FHostBlock, pos, k, w, true);
                if (along)
                    RunAlong(w, k, FHostBlock.Left() + pos);
                else
                    FHostBlock.LoadFrom(FOutBlock, w, k, pos, false);
                pos += k;
                if (FInBlock.Length() < FBlockLength)
                    continue;
                if (along)
                    ProcessAlong();
                else
                {
                    ProcessBlock(FInBlock);
                    // The processed block becomes the one read out; both
                    // hold a whole block, so trading them is the copy.
                    std::swap(FInBlock, FOutBlock);
                    FInBlock.SetLength(0);
                }
            }
        }

        FHostBlock.StoreToHost(data, FormatCode, Channels, frames);
    }
    catch (...)
    {
        // Errors are discarded; the host's buffer keeps what was written.
    }
    return 0;
}

void tQuillorn::RunAlong(int32_t from, int32_t count, float* out)
{
    const int32_t to = from + count;
    if (FVocoderInput.Capacity() < to)
    {
        // A new buffer holds nothing yet: the stretch before is filtered
        // again below.
        SettleAlong();
        FVocoderInput.SetCapacity(FBlockLength);
    }
    const float* input = FInBlock.Left();
    float* low = FOutBlock.Left();
    float* high = FVocoderInput.Left();
    tFilterLanes::tNoStep none;
    if (FInputFiltered == 0)
    {
        FBlockHighPass = FInputHighPass;
        FBlockLowPass = FInputLowPass;
    }
    if (FInputFiltered < from)
    {
        const int32_t f = FInputFiltered;
        tCascadeRun<tFilterLanes::tNoStep> behind(FInputHighPass, FInputLowPass, input + f, low + f,
                                                  high + f, nullptr, from - f, none);
        behind.Begin();
        behind.Finish(none);
    }
    tCascadeRun<tFilterLanes::tNoStep> filters(FInputHighPass, FInputLowPass, input + from,
                                               low + from, high + from, nullptr, count, none);
    if (FOutputPending && filters.Lanes())
    {
        // The filters write each low-passed sample after the output stage
        // has read the one there.
        filters.Begin();
        RunOutputRange(to, out, filters);
    }
    else
    {
        if (FOutputPending)
        {
            tOutputChain::tNoSide alone;
            RunOutputRange(to, out, alone);
        }
        else
            std::copy(low + from, low + to, out);
        filters.Begin();
    }
    filters.Finish(none);
    FInputFiltered = to;
    if (FOutputPending && FOutputDone >= FOutputLength)
    {
        FOutputPending = false;
        FOutputChain.ResetIfNotFinite();
    }
}

void tQuillorn::ProcessAlong()
{
    FAlongBlock = true;
    ProcessBlock(FOutBlock);
    FAlongBlock = false;
    FInBlock.SetLength(0);
    FInputFiltered = 0;
}

void tQuillorn::SettleAlong() noexcept
{
    ScopedFloatMode mode;
    if (FOutputPending)
    {
        tOutputChain::tNoSide alone;
        RunOutputRange(FOutputLength, FOutBlock.Left() + FOutputDone, alone);
        FOutputPending = false;
        FOutputChain.ResetIfNotFinite();
    }
    if (FInputFiltered > 0)
    {
        FInputHighPass = FBlockHighPass;
        FInputLowPass = FBlockLowPass;
        FInputFiltered = 0;
    }
}

} // namespace quillorn
