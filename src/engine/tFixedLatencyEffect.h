#pragma once
// tFixedLatencyEffect: the effect with a latency that never changes, for hosts
// that compensate a reported delay (plug-in formats, the JACK program). It
// drives one tQuillorn through its transform in mono float blocks, always in
// the collecting mode, so that every processed block is BlockLength samples
// long whatever the host's block sizes; a longer host block is split. The
// spectral stage, when a block uses it, delays that block's output by
// 640 x RateFactor samples more; blocks without it are delayed by the same
// amount here, so the output is always Latency() = BlockLength +
// 640 x RateFactor samples late. (Switching the spectral stage on or off
// mid-stream drops or repeats that many samples at the switch, as the stage
// itself does.)
//
// Bypassed (SetBypassed), the output is the input itself, delayed by the
// same Latency(), so that a host's compensation holds through a bypass; the
// effect goes on processing meanwhile, and the output crosses between the two
// over BypassRamp samples, so that switching makes no click.
//
// Besides the audio it reports, after each processed block, the status that
// the editor shows (the shortage block length and whether blocks are being
// collected) and the latest analysis: the tracked pitch in Hz, 0 when
// unvoiced, and the input level 0..1, from the block's last control point.
//
// Once given note settings it also plays what it hears as MIDI (a
// tNoteFollower fed with every processed block), timed like its output: after
// each Process the events that fall into the samples it returned are taken
// with NextMidiEvent. Its clock runs on across Deactivate and Activate, so
// the note-off that a deactivation sends comes with the first samples of
// the next stream. Bypassed, it ends a sounding note and plays none.
//
// Threads: construction, Activate and Deactivate on a set-up thread while no
// Process runs; Process on one streaming thread at a time, allocation- and
// lock-free; SetParameter and the status readers on any thread. Every call
// into the engine runs in the library's floating-point mode. Units: samples
// and Hz.

#include "engine/tNoteFollower.h"
#include "engine/tQuillorn.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quillorn
{

class tFixedLatencyEffect
{
public:
    // [ui] A new effect (factory preset 1) at sampleRate Hz, rounded to a
    // whole number (as the host format gives it), with every buffer sized.
    explicit tFixedLatencyEffect(double sampleRate);
    ~tFixedLatencyEffect();
    tFixedLatencyEffect(const tFixedLatencyEffect&) = delete;
    tFixedLatencyEffect& operator=(const tFixedLatencyEffect&) = delete;

    // [ui] Starts a stream: the next Process begins a new collection, and
    // the first Latency() output samples are silence (to within the
    // processing's 1e-20 offsets).
    void Activate();
    // [ui] Ends the stream as the host's stop does: the effect chooses its
    // blocking anew and clears its frame histories and pitch tracker; the
    // next stream starts as after Activate.
    void Deactivate();

    // [any] A normalised parameter value, set as a host sets it (a change of
    // middle A or the scale rebuilds the quantiser). Index 0..25.
    void SetParameter(int32_t index, float value) noexcept;
    float GetParameter(int32_t index) const noexcept;

    // [audio] n samples from in to out; in and out may be the same buffer.
    // Any n >= 0; nothing allocates or locks.
    void Process(const float* in, float* out, int32_t n) noexcept;

    // [any] Bypassed: the input, Latency() samples late, instead of the
    // effect's output, from the next Process on.
    void SetBypassed(bool bypassed) noexcept
    {
        FBypassed.store(bypassed, std::memory_order_relaxed);
    }
    bool Bypassed() const noexcept { return FBypassed.load(std::memory_order_relaxed); }
    // The length of the crossing between the effect's output and the input.
    static constexpr int32_t BypassRamp = 256;

    // [any] Samples per processed block, the spectral stage's delay, and the
    // delay of every output sample (their sum).
    int32_t BlockLength() const noexcept { return FBlockLength; }
    int32_t SpectralLag() const noexcept { return FSpectralLag; }
    int32_t Latency() const noexcept { return FBlockLength + FSpectralLag; }
    int32_t SampleRate() const noexcept { return FSampleRate; }

    // [any] Status after the last processed block: the length of a block too
    // short for a frame twice running (the shortage message), else 0; and
    // whether the effect collects the host's blocks (from the first Process
    // of a stream on).
    int32_t ShortBlockLength() const noexcept
    {
        return FShortBlockLength.load(std::memory_order_relaxed);
    }
    bool Collecting() const noexcept { return FCollecting.load(std::memory_order_relaxed); }
    // [any] The last analysed frame: pitch in Hz after scale snapping, 0 when
    // the frame is at or below the tracking threshold or has no pitch; level
    // 0..1.
    float PitchHz() const noexcept { return FPitchHz.load(std::memory_order_relaxed); }
    float InputLevel() const noexcept { return FInputLevel.load(std::memory_order_relaxed); }

    // [audio] Turns the note follower on, or gives it new settings.
    void SetNoteSettings(const tNoteFollowerSettings& settings) noexcept;
    // [audio] After Process: the next MIDI event among the samples it
    // returned, with its offset into them (an event that belonged before
    // them, a note decided late, comes at offset 0). False when none is left.
    bool NextMidiEvent(tMidiEvent& event, int32_t& offset) noexcept;
    // [audio] The same for any stretch: the next event before output sample
    // before, its time on the clock of StreamPosition.
    bool TakeMidiEvent(int64_t before, tMidiEvent& event) noexcept;
    // [audio] Samples returned since construction: the time of the next one.
    int64_t StreamPosition() const noexcept { return FInputPos; }
    // [audio] Ends a sounding note at StreamPosition and starts no more
    // notes until SetNoteSettings is called again: for a host about to stop
    // for good.
    void EndNotes() noexcept;

    // [ui] The effect, for hosts that look inside and for tests.
    const tQuillorn& Effect() const noexcept { return *FEffect; }
    // [ui] The effect, for a host that connects an editor to it in-process
    // (ConnectEditor), and on any thread for its [any] calls (such as
    // SetPitchDetector); the streaming calls stay Process's.
    tQuillorn& Effect() noexcept { return *FEffect; }

private:
    void ResetStream() noexcept;
    void TakeBlockResults() noexcept;

    std::unique_ptr<tQuillorn> FEffect;
    int32_t FSampleRate = 0;
    int32_t FBlockLength = 0;
    int32_t FSpectralLag = 0;
    // Samples of the block being collected so far, 0..BlockLength - 1.
    int32_t FFill = 0;
    // The samples handed to the transform, and what it hands back.
    std::unique_ptr<float[]> FChunk;
    // The spectral stage's delay for blocks that do not use it: a ring of
    // SpectralLag samples, always fed with the transform's output.
    std::unique_ptr<float[]> FDelay;
    int32_t FDelayPos = 0;
    // Whether the block whose output comes out now used the spectral stage.
    bool FEmergingMorphed = false;
    // The input, Latency() samples late, for the bypass: a ring always fed.
    std::unique_ptr<float[]> FDry;
    int32_t FDryPos = 0;
    // The effect's share of the output, 0..1, moving towards the bypass's.
    float FWetGain = 1.0f;
    std::atomic<bool> FBypassed{false};

    // The note follower and its clock: input samples since construction,
    // where the block being collected began, and the samples the last
    // Process returned (output side).
    std::unique_ptr<tNoteFollower> FFollower;
    bool FFollowing = false;
    bool FNotesBypassed = false; // the notes were ended for a bypass
    int64_t FInputPos = 0;
    int64_t FBlockStart = 0;
    int64_t FRunStart = 0;
    int32_t FRunLength = 0;

    std::atomic<int32_t> FShortBlockLength{0};
    std::atomic<bool> FCollecting{false};
    std::atomic<float> FPitchHz{0.0f};
    std::atomic<float> FInputLevel{0.0f};
};

} // namespace quillorn
