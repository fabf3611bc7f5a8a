#pragma once
// One instance of the Quillorn LV2 plug-in: the fixed-latency effect behind
// the ports of Lv2PortLayout. The control inputs are in faceplate units;
// each value a host changes reaches the effect as a host's SetParameter with
// its normalised value (the twelve note toggles as one note set), at the
// start of the next run, so a change takes effect from the next processed
// block. The control outputs give the constant latency, the last analysed
// pitch and level, and the status the editor shows.
//
// Threads, as LV2 gives them: construction, Activate, Deactivate and
// destruction on the host's set-up thread (the instantiation class);
// ConnectPort and Run on the audio thread. Run takes no lock, makes no
// system call and allocates nothing.

#include "Lv2PortLayout.h"
#include "engine/tFixedLatencyEffect.h"

#include <array>
#include <cstdint>

namespace quillorn::lv2
{

class TLv2Plugin
{
public:
    // [ui] sampleRate in Hz.
    explicit TLv2Plugin(double sampleRate);

    void ConnectPort(uint32_t port, void* data) noexcept; // [audio]
    void Activate();                                      // [ui]
    void Deactivate();                                    // [ui]
    void Run(uint32_t frames) noexcept;                   // [audio]

private:
    void ApplyControls() noexcept;
    void WriteOutputs() noexcept;
    float ControlIn(uint32_t port) const noexcept;

    tFixedLatencyEffect FEffect;
    std::array<float*, PortCount> FPorts{};
    // The bits of each control input as last applied; every input is applied
    // on the first run.
    std::array<uint32_t, PortCount> FApplied{};
    bool FAnyApplied = false;
};

} // namespace quillorn::lv2
