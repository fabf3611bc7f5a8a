#pragma once
// The ports of the Quillorn LV2 plug-in, by index: mono audio in and out,
// then one control input per parameter in host index order (the scale as
// twelve note toggles, A to Ab, in its place), the host's bypass switch
// (lv2:enabled), then the control outputs, then the MIDI output of the notes
// the effect hears and the four control inputs of its note follower, then the
// choice of pitch detector (none of them parameters of the effect). Ports
// added later come at the end, so that a session saved with an older layout
// finds every port it knows where it was. The plug-in and the generator of
// its description both take the layout from here, and the layout follows the
// parameter table. [any]

#include "params/NoteSet.h"
#include "params/ParamTable.h"

#include <cstdint>

namespace quillorn::lv2
{

inline constexpr const char* PluginUri = "urn:quillorn:lv2:quillorn";
// Factory preset i (1..10) is PresetUriPrefix followed by i.
inline constexpr const char* PresetUriPrefix = "urn:quillorn:lv2:quillorn:preset:";
// The editor, an X11 UI.
inline constexpr const char* UiUri = "urn:quillorn:lv2:quillorn:ui";

constexpr uint32_t PortAudioIn = 0;
constexpr uint32_t PortAudioOut = 1;
constexpr uint32_t FirstControlPort = 2;

// Control input ports that parameter index takes: the scale's twelve, one
// for every other.
constexpr uint32_t PortsOfParam(int32_t index)
{
    return ParamInfo(index).Kind == pkNoteSet ? static_cast<uint32_t>(NoteCount) : 1u;
}

// The first control input port of parameter index 0..ParamCount (the end).
constexpr uint32_t ParamPort(int32_t index)
{
    uint32_t port = FirstControlPort;
    for (int32_t i = 0; i < index && i < ParamCount; ++i)
        port += PortsOfParam(i);
    return port;
}

// The toggle of note i (0..11, NoteNames order) of the scale.
constexpr uint32_t ScaleNotePort(int32_t note)
{
    return ParamPort(piScaleStr) + static_cast<uint32_t>(note);
}

// 1: the effect; 0: bypassed, the input as late as the effect's output.
constexpr uint32_t PortEnabled = ParamPort(ParamCount);

// The control outputs.
constexpr uint32_t PortLatency = PortEnabled + 1;    // samples
constexpr uint32_t PortPitch = PortLatency + 1;      // Hz, 0 when unvoiced
constexpr uint32_t PortLevel = PortLatency + 2;      // input level 0..1
constexpr uint32_t PortShortage = PortLatency + 3;   // short block length, 0 when none
constexpr uint32_t PortCollecting = PortLatency + 4; // 1 while blocks are collected

// The notes: an atom sequence of MIDI events, and the follower's settings.
constexpr uint32_t PortMidiOut = PortLatency + 5;
constexpr uint32_t PortMinNote = PortLatency + 6;     // ms
constexpr uint32_t PortHysteresis = PortLatency + 7;  // semitones
constexpr uint32_t PortBendRange = PortLatency + 8;   // semitones
constexpr uint32_t PortMidiChannel = PortLatency + 9; // 1..16

// The pitch detector, a TPitchDetector: 0 as the ZCrossings parameter says,
// 1 the robust one.
constexpr uint32_t PortDetector = PortLatency + 10;
constexpr uint32_t PortCount = PortLatency + 11;

// The parameter whose control input port is port, or -1 for any other port.
constexpr int32_t ParamOfPort(uint32_t port)
{
    for (int32_t i = 0; i < ParamCount; ++i)
        if (port >= ParamPort(i) && port < ParamPort(i + 1))
            return i;
    return -1;
}

static_assert(ParamPort(ParamCount) == FirstControlPort + ParamCount - 1 + NoteCount);
static_assert(ParamOfPort(ScaleNotePort(11)) == piScaleStr && ParamOfPort(PortLatency) == -1);
// The indices that sessions and presets already hold.
static_assert(PortEnabled == 39 && PortLatency == 40 && PortMidiOut == 45 &&
              PortMidiChannel == 49 && PortDetector == 50);

} // namespace quillorn::lv2
