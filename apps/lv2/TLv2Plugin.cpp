#include "TLv2Plugin.h"

#include "params/FaceplateValue.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quillorn::lv2
{

TLv2Plugin::TLv2Plugin(double sampleRate) : FEffect(sampleRate) {}

void TLv2Plugin::ConnectPort(uint32_t port, void* data) noexcept
{
    if (port < PortCount)
        FPorts[port] = static_cast<float*>(data);
}

void TLv2Plugin::Activate()
{
    FEffect.Activate();
}

void TLv2Plugin::Deactivate()
{
    FEffect.Deactivate();
}

float TLv2Plugin::ControlIn(uint32_t port) const noexcept
{
    return FPorts[port] != nullptr ? *FPorts[port] : 0.0f;
}

void TLv2Plugin::ApplyControls() noexcept
{
    for (int32_t index = 0; index < ParamCount; ++index)
    {
        const uint32_t first = ParamPort(index);
        const uint32_t count = PortsOfParam(index);
        bool changed = !FAnyApplied;
        for (uint32_t port = first; port < first + count; ++port)
        {
            if (FPorts[port] == nullptr)
                continue;
            const uint32_t bits = std::bit_cast<uint32_t>(*FPorts[port]);
            changed = changed || bits != FApplied[port];
            FApplied[port] = bits;
        }
        if (!changed)
            continue;
        if (ParamInfo(index).Kind == pkNoteSet)
        {
            TNoteSet notes = 0;
            for (int32_t note = 0; note < NoteCount; ++note)
                notes = WithNote(notes, note, ControlIn(ScaleNotePort(note)) > 0.5f);
            FEffect.SetParameter(index, NoteSetToValue(notes));
        }
        else if (FPorts[first] != nullptr && std::isfinite(*FPorts[first]))
        {
            // A value a host should never send is ignored; the last one stays.
            FEffect.SetParameter(index, NormalisedFromFaceplate(index, *FPorts[first]));
        }
    }
    FAnyApplied = true;
}

void TLv2Plugin::WriteOutputs() noexcept
{
    auto write = [this](uint32_t port, float value)
    {
        if (FPorts[port] != nullptr)
            *FPorts[port] = value;
    };
    write(PortLatency, static_cast<float>(FEffect.Latency()));
    write(PortPitch, FEffect.PitchHz());
    write(PortLevel, FEffect.InputLevel());
    write(PortShortage, static_cast<float>(FEffect.ShortBlockLength()));
    write(PortCollecting, FEffect.Collecting() ? 1.0f : 0.0f);
}

void TLv2Plugin::Run(uint32_t frames) noexcept
{
    ApplyControls();
    const float* in = FPorts[PortAudioIn];
    float* out = FPorts[PortAudioOut];
    if (in != nullptr && out != nullptr)
    {
        // Host blocks of any length: the effect splits them itself.
        const auto n = static_cast<int32_t>(std::min<uint32_t>(frames, INT32_MAX));
        FEffect.Process(in, out, n);
    }
    WriteOutputs();
}

} // namespace quillorn::lv2
