#pragma once
// The voice-controlled synthesiser effect: the one effect class the library
// registers. It owns everything the signal processing needs (parameter set,
// framing channels, filters, limiters, pitch analysis, buffers) and the state
// of the processing loop; it never owns the editor window.
//
// Threads: TransformInPlace, ProcessBlock and StopTransform run on the host's
// streaming thread; SetParameter and GetParameter on any thread; the format,
// editor and construction operations on the user-interface thread. No locks:
// parameter values are relaxed atomics read once per block, the scale table is
// published whole by the quantiser, and the status for the editor is recorded
// in atomics.
//
// The editor (a TEditorLink) is only ever called on the thread that connected
// it. A parameter set on that thread is shown at once (ParameterChanged, then
// ParamToEditor); one set on any other thread only marks its index in a
// lock-free set, and the status calls of the streaming thread only record
// the latest status: the editor's UpdateFromEffect shows both on its thread.

#include "dsp/TChannel.h"
#include "dsp/tBufferCalculator.h"
#include "dsp/tFilter.h"
#include "dsp/tLimiter.h"
#include "dsp/tSmartBuffer.h"
#include "engine/TPitchDetector.h"
#include "engine/tBlockSnapshot.h"
#include "engine/tControlPoint.h"
#include "engine/tOscillatorPair.h"
#include "engine/tOutputChain.h"
#include "host/TDelphiDirectXPluginBase.h"
#include "link/TEffectLink.h"
#include "params/tParams.h"
#include "pitch/tPitchTrackerB.h"
#include "pitch/tScaleQuantiser.h"
#include "pitch/tYinDetector.h"
#include "platform/core/ThreadIdentity.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace quillorn
{

// Blocking of the host's blocks, chosen by the first block of a stream.
enum TBlockMode : uint8_t
{
    bmUndecided = 0,
    bmDirect = 1,
    bmReblocking = 2,
};

constexpr int32_t ControlPointCapacity = 1024;
constexpr int32_t LevelRingSize = 64;

// Frame geometry by rate factor (1, 2 or 4): frame size S, overlap V = 0.375 S,
// fade F = 0.0625 S, hop S - V.
constexpr int32_t FrameSizeFor(int32_t rateFactor)
{
    return 2048 * rateFactor;
}
constexpr int32_t HopFor(int32_t rateFactor)
{
    return 1280 * rateFactor;
}

class tQuillorn : public TDelphiDirectXPluginBase, public TEffectLink
{
public:
    tQuillorn();
    ~tQuillorn() override;

    // The class reference registered for the effect.
    static TDelphiDirectXPluginBase* CreateInstance();

    // Overrides of the base's operations.
    int32_t SetInputFormat(const TWaveFormatEx* format) override;  // [ui]
    float GetParameter(int32_t index) override;                    // [any]
    int32_t SetParameter(int32_t index, float value) override;     // [any]
    void EditorConnected() override;                               // [ui]
    void ParameterChanged(int32_t index, float value) override;    // [any]
    int32_t StopTransform() override;                              // [audio]
    int32_t TransformInPlace(void* data, int32_t frames) override; // [audio]

    // Rate-dependent settings from the base's SampleRate. [ui]
    void UpdateRateSettings();
    // Hands the scale and middle-A settings to the quantiser; calls on
    // several threads at once are carried out one after the other. [any]
    void UpdateScale();
    // [any] How many times the settings went to the quantiser (construction
    // included): a diagnostic of the rebuild rules.
    uint32_t ScaleUpdates() const noexcept { return FScaleUpdates.load(std::memory_order_relaxed); }
    // Processes one block of mono samples in place. Raises nothing. [audio]
    void ProcessBlock(tSmartBuffer& block) noexcept;

    // The pitch detector, beside the parameters: not in the settings text,
    // not saved with them. The processing reads it once per block, so a
    // change takes effect from the next block. A value outside TPitchDetector
    // is taken as pdAsParameters. [any]
    void SetPitchDetector(int32_t detector) noexcept;
    TPitchDetector PitchDetector() const noexcept;
    // [any] Whether the vocoder limiter may run inside the input filters'
    // pass (the default, which lets the recursions overlap) or runs as a
    // pass of its own after them: the same bits either way, the second kept
    // as the reference. Read once per block.
    void SetLimiterInFilterPass(bool on) noexcept
    {
        FLimiterInFilterPass.store(on, std::memory_order_relaxed);
    }

    // [any] Whether re-blocking runs the output stage and the input filters
    // as the samples pass through (the default, so that their recursions
    // overlap) or both inside ProcessBlock on the filled block: the same
    // bits either way, the second kept as the reference. Read once per
    // transform.
    void SetRunAlong(bool on) noexcept { FRunAlong.store(on, std::memory_order_relaxed); }

    // The editor link (TEffectLink), on the editor's thread. [ui]
    void ParamFromEditor(TEditorLink* editor, int32_t index) override;
    void UpdateEditor(TEditorLink& editor) override;
    // Shows parameter index (0..25) in editor with its setter, with the echo
    // guard UpdatingEditor up meanwhile. [ui]
    void ParamToEditor(TEditorLink* editor, int32_t index);
    // [ui] True while ParamToEditor runs: the editor's pushes are ignored.
    bool UpdatingEditor() const noexcept { return FUpdatingEditor.load(std::memory_order_relaxed); }

    // Status for the editor, recorded without locks; nothing while no editor
    // is connected. [audio]
    void ShowStatus(int32_t shortBlockLength) noexcept; // "Buffers too small (n)"
    void RestoreStatus() noexcept;
    void ShowAccumulation(bool on) noexcept;
    // The latest recorded status. [any]
    // The shortage message, or the empty text after RestoreStatus.
    std::string StatusText() const;
    // -1 until the first ShowAccumulation, else 0 or 1.
    int32_t AccumulationShown() const noexcept;

    // Sizes every buffer of the transform and the processing, at the current
    // rate, for host blocks of up to maxFrames frames and for the fixed
    // blocks, so that streaming allocates nothing from the first block on.
    // What it grows starts silent, as it would when the processing grew it,
    // so the sound does not change. [ui]
    void PrepareBuffers(int32_t maxFrames);

    // What the last processed block did, whether or not an editor is
    // connected; read on the streaming thread after a transform. [audio]
    // The block's length when it and the block before it were too short for
    // a frame (the shortage message), else 0.
    int32_t ShortBlockLength() const noexcept { return FShortBlockLength; }
    // Whether the spectral stage ran: its output lags the oscillators by
    // 640 x RateFactor samples.
    bool MorphedLastBlock() const noexcept { return FMorphedLastBlock; }

    // [ui] Loads a settings text into the parameter set and hands the scale
    // to the quantiser, as construction does with factory preset 1: the
    // host's store and the dirty flag stay as they are. Throws what the
    // parameter set's LoadFromText throws.
    void LoadSettings(const std::string& text);

    // Read access for hosts that look inside and for tests; values change
    // only through the effect's operations (SetParameter, LoadSettings, the
    // editor's), which keep the quantiser up to date.
    const tParams& Params() const { return FParams; }
    const tScaleQuantiser& Quantiser() const { return FQuantiser; }
    int32_t RateFactor() const { return FRateFactor; }
    int32_t BlockLength() const { return FBlockLength; }
    uint8_t BlockMode() const { return FBlockMode; }
    // The points of the last processed block, 0..PointCount.
    int32_t PointCount() const { return FPointCount; }
    const tControlPoint& ControlPoint(int32_t i) const
    {
        return FControlPoints[static_cast<size_t>(i)];
    }
    const tFilter& ToneFilter(int32_t i) const { return FOutputChain.Section(i); }

private:
    // The stages of ProcessBlock.
    // highPassed holds the high-passed input, which the robust detector
    // frames.
    void AnalyseFrames(tSmartBuffer& block, const tSmartBuffer& highPassed,
                       const tBlockSnapshot& snap);
    void SmoothLevels(const tBlockSnapshot& snap) noexcept;
    void TrackZeroCrossings(const tSmartBuffer& block, const tBlockSnapshot& snap) noexcept;
    // The oscillators over the block's n samples into out.
    void SynthesiseOscillators(float* out, int32_t n) noexcept;
    // VocoderInput holds the high-passed input through the vocoder limiter.
    void MorphSpectrum(tSmartBuffer& block, const tBlockSnapshot& snap);
    void RunOutputStage(float* x, int32_t n) noexcept;
    void CarryOver() noexcept;
    // Filter, limiter, tracker, channel and oscillator state that is NaN or
    // infinite (left by values far outside their range, or by such samples)
    // is reset, so that the next block sounds again; finite state stays.
    void ResetNonFiniteState() noexcept;
    tBlockSnapshot TakeSnapshot() const noexcept;
    // One block of at most 1023 frames.
    void ProcessPiece(tSmartBuffer& block) noexcept;
    void SetUpReblocking();

    // Re-blocking runs the output stage of the block being read out as its
    // samples are read, and the input filters of the block being filled as
    // its samples come in, in one loop, so that their recursions overlap.
    // The filled block's low-passed input goes where the samples just read
    // out were (OutBlock, which ProcessAlong then processes), its
    // high-passed input to VocoderInput, and InBlock keeps the input as it
    // came. Every sample goes through the same operations in the same order
    // as when ProcessBlock runs on the filled block.
    // RunAlong: samples from..from+count-1 of the blocks, the host's output
    // for them into out.
    void RunAlong(int32_t from, int32_t count, float* out);
    // ProcessBlock on the filled block, its output stage left pending.
    void ProcessAlong();
    // What is pending, settled before a change of format or buffers or a
    // stop: the output stage through the rest of its block (in place), and
    // the input filters back to where the filled block started, so that
    // its samples are filtered again as ProcessBlock would filter them.
    void SettleAlong() noexcept;
    // The pending output stage from FOutputDone to to, the output of sample
    // s into out[s - FOutputDone], with side as the chain's side job.
    template <class Side> void RunOutputRange(int32_t to, float* out, Side& side) noexcept;
    // Whether the segments of the last block's points cover its n samples
    // one after the other, so that the output stage can run in stretches.
    bool SegmentsInTurn(int32_t n) const noexcept;

    tBufferCalculator FCalculator;
    TChannel FAnalysisChannel;
    TChannel FSynthChannel;
    TChannel FInputChannel;
    tParams FParams;
    tOscillatorPair FOscillators;
    std::array<float, LevelRingSize> FLevelRing{};
    int32_t FLevelRingPos = 0;
    std::atomic<bool> FBusy{false};
    tScaleQuantiser FQuantiser;
    std::array<tControlPoint, ControlPointCapacity> FControlPoints{};
    std::array<tControlPoint, ControlPointCapacity> FPrevControlPoints{};
    int32_t FPointCount = 0;
    int32_t FPrevPointCount = 0;
    tSmartBuffer FHostBlock;
    tSmartBuffer FSynthBlock;
    tSmartBuffer FVocoderInput;
    std::atomic<bool> FUpdatingEditor{false};
    int32_t FPrevShortage = 0;
    tFilter FInputLowPass;
    tFilter FInputHighPass;
    tLimiter FVocoderLimiter;
    std::atomic<bool> FLimiterInFilterPass{true};
    tOutputChain FOutputChain;
    int32_t FRateFactor = 1;
    int32_t FBlockLength = 2458;
    uint8_t FBlockMode = bmUndecided;
    tSmartBuffer FInBlock;
    tSmartBuffer FOutBlock;
    // Re-blocking's pending work (RunAlong): the output stage of OutBlock's
    // FOutputLength samples, done up to FOutputDone, and the segment the
    // next sample lies in; the input filters through InBlock's first
    // FInputFiltered samples, and as they were before its first.
    bool FOutputPending = false;
    int32_t FOutputLength = 0;
    int32_t FOutputDone = 0;
    int32_t FOutputSegment = 1;
    int32_t FInputFiltered = 0;
    tFilter FBlockHighPass;
    tFilter FBlockLowPass;
    // ProcessPiece runs for ProcessAlong.
    bool FAlongBlock = false;
    std::atomic<bool> FRunAlong{true};
    tPitchTrackerB FPitchTracker;
    // The robust detector, the frames it reads (of the input after the
    // high-pass only, kept in VocoderInput: the low-pass before the other
    // detectors would take the harmonics that tell a weak fundamental from
    // the octave above), and the choice of detector. The channel is fed in
    // every mode, so that a switch finds its history current.
    tYinDetector FRobustDetector;
    TChannel FRobustChannel;
    std::atomic<int32_t> FPitchDetector{pdAsParameters};

    // Direct mode: a piece of a host block longer than the point tables allow.
    tSmartBuffer FPiece;
    // No samples are touched until the host has set a format.
    bool FFormatSet = false;
    // The last processed block's status (ShortBlockLength, MorphedLastBlock).
    int32_t FShortBlockLength = 0;
    bool FMorphedLastBlock = false;
    // Editor status, each a record of the streaming thread's latest call: a
    // count of the calls in the high 32 bits, the value in the low 32 bits
    // (the short block length, or -1 for RestoreStatus; the accumulation
    // flag). A record with count 0 holds no call yet.
    std::atomic<uint64_t> FStatusRecord{0};
    std::atomic<uint64_t> FAccumulationRecord{0};
    // The editor's side: the calls shown so far (their counts), the editor's
    // thread, and the parameters changed elsewhere since the last update
    // (bit i for host index i).
    uint32_t FStatusShown = 0;
    uint32_t FAccumulationShown = 0;
    std::atomic<TThreadId> FEditorThread{NoThreadId};
    std::atomic<uint32_t> FChangedParams{0};
    // UpdateScale from several threads: a rebuild is asked for, and one
    // thread at a time carries the requests out.
    std::atomic<bool> FScaleRequested{false};
    std::atomic<bool> FScaleWriting{false};
    std::atomic<uint32_t> FScaleUpdates{0};
};

} // namespace quillorn
