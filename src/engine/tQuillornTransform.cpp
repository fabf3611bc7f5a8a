// tQuillorn: the transform. Converts the host's block to mono floats, runs the
// processing directly on it or through fixed blocks of BlockLength samples (at
// the price of exactly BlockLength samples of latency), and writes the mono
// result back to every channel of the host's buffer.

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
            int32_t pos = 0;
            while (pos < length)
            {
                const int32_t k = std::min(length - pos, FBlockLength - FInBlock.Length());
                const int32_t w = FInBlock.Length();
                FInBlock.LoadFrom(FHostBlock, pos, k, w, true);
                FHostBlock.LoadFrom(FOutBlock, w, k, pos, false);
                pos += k;
                if (FInBlock.Length() == FBlockLength)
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

} // namespace quillorn
