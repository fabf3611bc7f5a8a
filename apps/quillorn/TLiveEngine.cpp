/*
 * Runs each audio period through the effect in a work block and passes blocks between threads by
 * atomic pointers. A block travels from Resize through FPending to the audio thread, then through
 * FRetired to CollectRetired, so the audio thread itself never allocates or frees. Process sets
 * the period's start and length, which NextMidiEvent then needs.
 */
#include "TLiveEngine.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

// At least one frame, because Process advances by the block's size and would loop forever on zero.
TLiveEngine::TWorkBlock::TWorkBlock(int32_t frames)
    : Samples(std::make_unique<float[]>(static_cast<size_t>(std::max(frames, 1)))),
      Frames(std::max(frames, 1))
{
}

TLiveEngine::TLiveEngine(int32_t sampleRate, int32_t periodFrames)
    : FEffect(std::make_unique<tFixedLatencyEffect>(static_cast<double>(sampleRate))),
      FActive(new TWorkBlock(periodFrames))
{
    FBlockFrames.store(FActive->Frames, std::memory_order_relaxed);
    FEffect->Activate();
}

TLiveEngine::~TLiveEngine()
{
    CollectRetired();
    delete FPending.exchange(nullptr, std::memory_order_acquire);
    delete FActive;
}

void TLiveEngine::Resize(int32_t periodFrames)
{
    auto* block = new TWorkBlock(periodFrames);
    // Whatever the audio thread has not taken is nobody's but ours.
    delete FPending.exchange(block, std::memory_order_acq_rel);
}

void TLiveEngine::CollectRetired() noexcept
{
    // Detaches the whole list in one step, so blocks retired from now on start a new list and the
    // walk below has these to itself.
    TWorkBlock* block = FRetired.exchange(nullptr, std::memory_order_acquire);
    while (block != nullptr)
    {
        TWorkBlock* next = block->NextRetired;
        delete block;
        block = next;
    }
}

void TLiveEngine::TakePendingBlock() noexcept
{
    // A plain load keeps the usual period, with nothing pending, free of an atomic exchange.
    // Resize may still swap the block before the exchange below, which then takes the newer one.
    if (FPending.load(std::memory_order_relaxed) == nullptr)
        return;
    TWorkBlock* block = FPending.exchange(nullptr, std::memory_order_acquire);
    if (block == nullptr)
        return;
    // The old block goes onto the list of retired ones (a lock-free push).
    TWorkBlock* old = FActive;
    old->NextRetired = FRetired.load(std::memory_order_relaxed);
    // On failure the exchange writes the current head into old->NextRetired, so the retry already
    // links to the right block.
    while (!FRetired.compare_exchange_weak(old->NextRetired, old, std::memory_order_release,
                                           std::memory_order_relaxed))
    {
    }
    FActive = block;
    FBlockFrames.store(block->Frames, std::memory_order_relaxed);
}

void TLiveEngine::Process(const float* in, float* outLeft, float* outRight, int32_t n) noexcept
{
    TakePendingBlock();
    FPeriodStart = FEffect->StreamPosition();
    FPeriodFrames = std::max(n, 0);
    float* work = FActive->Samples.get();
    const int32_t capacity = FActive->Frames;
    float peak = 0.0f;
    int64_t nonFinite = 0;
    // With a block of 256 frames, a period of 600 runs as pieces of 256, 256 and 88.
    for (int32_t pos = 0; pos < n; pos += capacity)
    {
        const int32_t k = std::min(capacity, n - pos);
        for (int32_t i = 0; i < k; ++i)
        {
            float x = in[pos + i];
            // As for files: what is no number reaches the effect as silence,
            // which would otherwise keep its filters at NaN for good.
            if (!std::isfinite(x))
            {
                x = 0.0f;
                ++nonFinite;
            }
            peak = std::max(peak, std::fabs(x));
            work[i] = x;
        }
        FEffect->Process(work, work, k);
        // Written only after this piece's input has been read, and never beyond it, so an input
        // sharing a buffer with an output keeps its later samples intact.
        std::copy(work, work + k, outLeft + pos);
        std::copy(work, work + k, outRight + pos);
    }
    float shown = FPeak.load(std::memory_order_relaxed);
    // TakeInputPeak may reset the peak meanwhile; a failed exchange reloads shown, and the
    // comparison is made afresh.
    while (peak > shown && !FPeak.compare_exchange_weak(shown, peak, std::memory_order_relaxed))
    {
    }
    FFrames.fetch_add(n, std::memory_order_relaxed);
    if (nonFinite > 0)
        FNonFinite.fetch_add(nonFinite, std::memory_order_relaxed);
}

bool TLiveEngine::NextMidiEvent(tMidiEvent& event, int32_t& offset) noexcept
{
    if (!FEffect->TakeMidiEvent(FPeriodStart + FPeriodFrames, event))
        return false;
    // With a period starting at 1000, an event at 1010 gets offset 10, and one at 990 gets 0.
    offset = static_cast<int32_t>(std::max<int64_t>(0, event.Time - FPeriodStart));
    return true;
}

float TLiveEngine::TakeInputPeak() noexcept
{
    return FPeak.exchange(0.0f, std::memory_order_relaxed);
}

} // namespace quillorn
