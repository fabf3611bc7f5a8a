/*
 * Connects the host's port pointers to the effect. Each Run reads the control inputs, passes on
 * what changed, processes the audio, and then writes the control outputs and the MIDI notes.
 * Changes are found against stored copies: raw bits for the parameters, the whole settings for the
 * note follower, the last number for the detector. A port may be unconnected, so its pointer is
 * tested before use. A MIDI event that does not fit is kept in the object for the next Run.
 */
#include "TLv2Plugin.h"

#include "params/FaceplateValue.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace quillorn::lv2
{

namespace
{

// A port value as a whole number in lo..hi; a value that is no number gives
// fallback.
int32_t WholeIn(float v, int32_t lo, int32_t hi, int32_t fallback) noexcept
{
    if (!std::isfinite(v))
        return fallback;
    // Clamping comes before rounding, so the result stays within lo..hi. With 1..16, a value of 20
    // gives 16, and 2.6 gives 3 in the default rounding mode.
    return static_cast<int32_t>(
        std::lrint(std::clamp(double(v), static_cast<double>(lo), static_cast<double>(hi))));
}

} // namespace

TLv2Plugin::TLv2Plugin(double sampleRate, const LV2_Feature* const* features) : FEffect(sampleRate)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0 && (*f)->data != nullptr)
        {
            const auto* map = static_cast<const LV2_URID_Map*>((*f)->data);
            // The URIs are mapped once here because a host's map call need not be fit for the
            // audio thread.
            FMidiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
            FSequence = map->map(map->handle, LV2_ATOM__Sequence);
        }
}

void TLv2Plugin::ConnectPort(uint32_t port, void* data) noexcept
{
    // The MIDI output is an atom sequence and not a float, so its pointer is kept apart and
    // FPorts[PortMidiOut] stays null. An index beyond the layout is ignored.
    if (port == PortMidiOut)
        FMidiOut = static_cast<LV2_Atom_Sequence*>(data);
    else if (port < PortCount)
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
    // An unconnected port reads as 0, so a caller that wants another default has to test the
    // pointer itself.
    return FPorts[port] != nullptr ? *FPorts[port] : 0.0f;
}

void TLv2Plugin::ApplyControls() noexcept
{
    for (int32_t index = 0; index < ParamCount; ++index)
    {
        const uint32_t first = ParamPort(index);
        const uint32_t count = PortsOfParam(index);
        // On the first run every parameter counts as changed. Without this, a port that starts at
        // 0.0 would match the zero bits FApplied begins with and would not be applied.
        bool changed = !FAnyApplied;
        for (uint32_t port = first; port < first + count; ++port)
        {
            if (FPorts[port] == nullptr)
                continue;
            // Bits are compared because a NaN never equals itself as a float, and a port left at
            // NaN would then look changed in every run.
            const uint32_t bits = std::bit_cast<uint32_t>(*FPorts[port]);
            changed = changed || bits != FApplied[port];
            // Stored for every connected port of the group, even after a change was found, so that
            // several toggles moved together count as one change.
            FApplied[port] = bits;
        }
        if (!changed)
            continue;
        // The effect takes the scale as a single value, so one moved toggle rebuilds the whole set
        // from all the note ports. An unconnected toggle counts as off.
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
    // Unconnected, or a value that is not a number: enabled.
    FEffect.SetBypassed(FPorts[PortEnabled] != nullptr && *FPorts[PortEnabled] < 0.5f);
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

void TLv2Plugin::ApplyNoteSettings() noexcept
{
    // Without the mapped event type WriteMidi sends no events, so the follower's settings have no
    // use.
    if (FMidiEvent == 0)
        return;
    const tNoteFollowerSettings defaults;
    tNoteFollowerSettings s = defaults;
    const float minNote = ControlIn(PortMinNote);
    const float hysteresis = ControlIn(PortHysteresis);
    s.MinNoteMs =
        FPorts[PortMinNote] != nullptr && std::isfinite(minNote) ? minNote : defaults.MinNoteMs;
    s.Hysteresis = FPorts[PortHysteresis] != nullptr && std::isfinite(hysteresis)
                       ? hysteresis
                       : defaults.Hysteresis;
    if (FPorts[PortBendRange] != nullptr)
        s.BendRange = WholeIn(ControlIn(PortBendRange), tNoteFollowerSettings::BendRangeLowest,
                              tNoteFollowerSettings::BendRangeHighest, defaults.BendRange);
    if (FPorts[PortMidiChannel] != nullptr)
        s.Channel = WholeIn(ControlIn(PortMidiChannel), tNoteFollowerSettings::ChannelLowest,
                            tNoteFollowerSettings::ChannelHighest, defaults.Channel);
    // Clamping comes before the comparison, so a port that moves about outside its range does not
    // give new settings each time. FNotesApplied makes the first run pass the settings on even
    // when they equal the defaults.
    s = s.Clamped();
    if (FNotesApplied && s == FNoteSettings)
        return;
    FNoteSettings = s;
    FNotesApplied = true;
    FEffect.SetNoteSettings(s);
}

void TLv2Plugin::ApplyDetector() noexcept
{
    const int32_t detector =
        FPorts[PortDetector] != nullptr
            ? WholeIn(ControlIn(PortDetector), 0, PitchDetectorCount - 1, pdAsParameters)
            : pdAsParameters;
    // FDetector starts at -1, below the range WholeIn can return, so the first run passes its
    // choice on.
    if (detector == FDetector)
        return;
    FDetector = detector;
    // An atomic store: the effect reads it at the start of its next block.
    FEffect.Effect().SetPitchDetector(detector);
}

bool TLv2Plugin::AppendMidi(const tMidiEvent& event, int32_t offset, uint32_t capacity) noexcept
{
    // The append call copies the header and then the body.size bytes that directly follow it, so
    // the data has to lie behind Head in the same struct. event.Size must not exceed the 3 bytes
    // of Data.
    struct
    {
        LV2_Atom_Event Head;
        uint8_t Data[3];
    } e{};
    e.Head.time.frames = offset;
    e.Head.body.size = event.Size;
    e.Head.body.type = FMidiEvent;
    std::copy(event.Data.begin(), event.Data.begin() + event.Size, e.Data);
    return lv2_atom_sequence_append_event(FMidiOut, capacity, &e.Head) != nullptr;
}

void TLv2Plugin::WriteMidi() noexcept
{
    if (FMidiOut == nullptr)
        return;
    // The host gives the space in the atom's size.
    const uint32_t capacity = FMidiOut->atom.size;
    FMidiOut->atom.type = FSequence;
    FMidiOut->body.unit = 0; // times in frames
    FMidiOut->body.pad = 0;
    // The capacity has to be read before this call, which sets atom.size to that of an empty
    // sequence; each append then raises it.
    lv2_atom_sequence_clear(FMidiOut);
    if (FMidiEvent == 0 || capacity < sizeof(LV2_Atom_Sequence_Body))
        return;
    // The carried event goes out first to keep the notes in order, and at frame 0 because its own
    // offset belonged to an earlier run. If it still does not fit, it stays carried.
    if (FHasCarry)
    {
        if (!AppendMidi(FCarry, 0, capacity))
            return;
        FHasCarry = false;
    }
    tMidiEvent event;
    int32_t offset = 0;
    // When an append fails, the event has already been taken from the follower, so FCarry is the
    // only place that still holds it.
    while (FEffect.NextMidiEvent(event, offset))
        if (!AppendMidi(event, offset, capacity))
        {
            // The rest waits in the follower and comes next run.
            FCarry = event;
            FHasCarry = true;
            return;
        }
}

void TLv2Plugin::Run(uint32_t frames) noexcept
{
    // Settings go in before Process so that they act on this block, and the outputs are read after
    // it so that they describe it. With an audio port unconnected only the processing is skipped.
    ApplyControls();
    ApplyNoteSettings();
    ApplyDetector();
    const float* in = FPorts[PortAudioIn];
    float* out = FPorts[PortAudioOut];
    if (in != nullptr && out != nullptr)
    {
        // Host blocks of any length: the effect splits them itself.
        const auto n = static_cast<int32_t>(std::min<uint32_t>(frames, INT32_MAX));
        FEffect.Process(in, out, n);
    }
    WriteOutputs();
    WriteMidi();
}

} // namespace quillorn::lv2
