#pragma once
// One instance of the Quillorn LV2 plug-in: the fixed-latency effect behind
// the ports of Lv2PortLayout. The control inputs are in faceplate units;
// each value a host changes reaches the effect as a host's SetParameter with
// its normalised value (the twelve note toggles as one note set), at the
// start of the next run, so a change takes effect from the next processed
// block. The control outputs give the constant latency, the last analysed
// pitch and level, and the status the editor shows. The MIDI output carries
// the notes the effect hears (tFixedLatencyEffect's note follower, with the
// settings of the four note ports), at the frames of the run whose samples
// they belong to; it needs the host's URID map, without which it stays empty.
// The detector port chooses the effect's pitch detector (tQuillorn's
// SetPitchDetector), outside the parameters: unconnected, or at a value that
// is no number, the one the ZCrossings parameter picks.
//
// Threads, as LV2 gives them: construction, Activate, Deactivate and
// destruction on the host's set-up thread (the instantiation class);
// ConnectPort and Run on the audio thread. Run takes no lock, makes no
// system call and allocates nothing.

#include "Lv2PortLayout.h"
#include "engine/tFixedLatencyEffect.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>

namespace quillorn::lv2
{

class TLv2Plugin
{
public:
    // [ui] sampleRate in Hz; features as the host gives them (may be null).
    TLv2Plugin(double sampleRate, const LV2_Feature* const* features);

    void ConnectPort(uint32_t port, void* data) noexcept; // [audio]
    void Activate();                                      // [ui]
    void Deactivate();                                    // [ui]
    void Run(uint32_t frames) noexcept;                   // [audio]

private:
    void ApplyControls() noexcept;
    void WriteOutputs() noexcept;
    void ApplyNoteSettings() noexcept;
    void ApplyDetector() noexcept;
    void WriteMidi() noexcept;
    // Appends one event to the MIDI output; false when it is full.
    bool AppendMidi(const tMidiEvent& event, int32_t offset, uint32_t capacity) noexcept;
    float ControlIn(uint32_t port) const noexcept;

    tFixedLatencyEffect FEffect;
    std::array<float*, PortCount> FPorts{};
    // The bits of each control input as last applied; every input is applied
    // on the first run.
    std::array<uint32_t, PortCount> FApplied{};
    bool FAnyApplied = false;

    LV2_Atom_Sequence* FMidiOut = nullptr;
    LV2_URID FMidiEvent = 0; // 0 without the host's URID map
    LV2_URID FSequence = 0;
    tNoteFollowerSettings FNoteSettings;
    bool FNotesApplied = false;
    // The detector as last given to the effect; -1 before the first run.
    int32_t FDetector = -1;
    // An event the full output could not take, sent first next run.
    tMidiEvent FCarry{};
    bool FHasCarry = false;
};

} // namespace quillorn::lv2
