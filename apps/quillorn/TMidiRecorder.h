#pragma once
// The note follower over an analysis: fed with every block the analysis
// engine processes, it collects the MIDI events of the notes the effect
// hears, timed as render's output (after the effect's latency: one block,
// and the spectral stage's delay when that runs) or, aligned, as the input.
// Part of the program's way into its linked engine (beside TEffectEngine).
// Thread: the analysis's.

#include "TAnalysisListener.h"
#include "engine/tMidiEvent.h"
#include "engine/tNoteFollowerSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillorn
{

class tNoteFollower;

class TMidiRecorder : public TAnalysisListener
{
public:
    TMidiRecorder(const tNoteFollowerSettings& settings, bool align);
    ~TMidiRecorder() override;
    TMidiRecorder(const TMidiRecorder&) = delete;
    TMidiRecorder& operator=(const TMidiRecorder&) = delete;

    void Block(const TEffectEngine& engine, int64_t start) override;
    void Finish(const TEffectEngine& engine, int64_t length) override;

    // After Finish: every event in time order, the notes among them, the
    // latency the times carry (samples), and the end of the stream (the
    // input's length after the latency).
    const std::vector<tMidiEvent>& Events() const noexcept { return FEvents; }
    int32_t NoteCount() const noexcept;
    int32_t Latency() const noexcept { return FLatency; }
    int64_t End() const noexcept { return FEnd; }
    // Hz, from the first block on.
    int32_t SampleRate() const noexcept { return FSampleRate; }

private:
    void TakeBefore(int64_t before);

    std::unique_ptr<tNoteFollower> FFollower;
    bool FAlign = false;
    int32_t FLatency = -1; // known from the first block
    int32_t FSampleRate = 0;
    int64_t FEnd = 0;
    std::vector<tMidiEvent> FEvents;
};

} // namespace quillorn
