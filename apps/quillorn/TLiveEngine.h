#pragma once
// TLiveEngine: the audio side of `quillorn live`, kept apart from JACK so that
// it can be driven without a server. Each period of the server goes through
// the effect at its constant latency (tFixedLatencyEffect): the period's input
// is copied into a work block, processed there and copied to both outputs
// (the mono result on each); input samples that are not finite reach the
// effect as silence, as they do from files. The copy lets the input be either output's
// buffer: JACK hands an input port fed by one output that output's buffer,
// and a user may loop the program's own output back into it. The engine also keeps what the status
// line shows of the audio: the input's peak since the last look and the frames played.
//
// The effect's buffers are sized from the sample rate when the engine is
// made; the work block from the server's period. A new period size is built
// by Resize on a thread other than the audio thread and handed over without
// a lock: the audio thread takes the new block at the start of its next
// period and hands back the old one, which CollectRetired frees. A period
// longer than the block in use (only until the hand-over has arrived) is
// processed in pieces, so no period is ever refused or cut.
//
// Threads: construction, Resize, CollectRetired and destruction on control
// threads, Resize possibly on another one than the others (JACK's
// notification thread) but never two Resize at once; destruction only while
// Process cannot run. Process on one audio thread: no lock, no allocation, no
// system call. The readers on any thread. Units: frames, Hz, full scale 1.0.

#include "engine/tFixedLatencyEffect.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quillorn
{

class TLiveEngine
{
public:
    // [ui] The effect at sampleRate Hz (factory preset 1) and a work block of
    // periodFrames frames (at least 1).
    TLiveEngine(int32_t sampleRate, int32_t periodFrames);
    ~TLiveEngine();
    TLiveEngine(const TLiveEngine&) = delete;
    TLiveEngine& operator=(const TLiveEngine&) = delete;

    // [ui] The effect, for its parameters and status.
    tFixedLatencyEffect& Effect() noexcept { return *FEffect; }
    const tFixedLatencyEffect& Effect() const noexcept { return *FEffect; }

    // [any] The delay of every output sample behind its input, in frames:
    // the effect's constant latency.
    int32_t Latency() const noexcept { return FEffect->Latency(); }
    int32_t SampleRate() const noexcept { return FEffect->SampleRate(); }

    // [control] Builds a work block of periodFrames frames (at least 1) and
    // hands it to the audio thread; a block handed over earlier that the
    // audio thread has not taken yet is freed at once.
    void Resize(int32_t periodFrames);
    // [control] Frees the blocks the audio thread has handed back.
    void CollectRetired() noexcept;

    // [audio] One period of n frames: in to both outputs; in may be the
    // buffer of either. No lock, no allocation, no system call.
    void Process(const float* in, float* outLeft, float* outRight, int32_t n) noexcept;

    // [audio] After Process: the next MIDI event of the notes the effect
    // hears (once its note settings are given) among the frames of that
    // period, with its offset into them (a late one at 0).
    bool NextMidiEvent(tMidiEvent& event, int32_t& offset) noexcept;

    // [any] The largest input magnitude since the last call, and starts
    // anew.
    float TakeInputPeak() noexcept;
    // [any] Frames processed since the start.
    int64_t FramesProcessed() const noexcept { return FFrames.load(std::memory_order_relaxed); }
    // [any] Input samples that were not finite (NaN, an infinity), given to
    // the effect as 0.
    int64_t NonFiniteSamples() const noexcept { return FNonFinite.load(std::memory_order_relaxed); }
    // [any] The frames of the work block in use (after a Resize, once the
    // audio thread has taken it).
    int32_t BlockFrames() const noexcept { return FBlockFrames.load(std::memory_order_relaxed); }

private:
    struct TWorkBlock
    {
        explicit TWorkBlock(int32_t frames);
        std::unique_ptr<float[]> Samples;
        int32_t Frames;
        TWorkBlock* NextRetired = nullptr;
    };

    void TakePendingBlock() noexcept;

    std::unique_ptr<tFixedLatencyEffect> FEffect;
    // The block the audio thread works in; only that thread touches it once
    // streaming runs.
    TWorkBlock* FActive = nullptr;
    // Handed from a control thread to the audio thread, and back: the
    // pointers carry the blocks, so they are published with release and
    // taken with acquire.
    std::atomic<TWorkBlock*> FPending{nullptr};
    std::atomic<TWorkBlock*> FRetired{nullptr};
    std::atomic<int32_t> FBlockFrames{0};
    std::atomic<float> FPeak{0.0f};
    std::atomic<int64_t> FFrames{0};
    std::atomic<int64_t> FNonFinite{0};
    // The effect's clock at the start of the last period, and its frames.
    int64_t FPeriodStart = 0;
    int32_t FPeriodFrames = 0;
};

} // namespace quillorn
