#pragma once
// TLiveSession: the engine of `quillorn live` as a running JACK client. It
// registers one audio input ("in") and two audio outputs ("out_1", "out_2",
// the mono result on both), and a MIDI output ("midi_out") of the notes the
// effect hears, as late as the sound; sets the callbacks and activates the
// client; the destructor deactivates it, so that nothing calls the engine
// afterwards.
//
// Callbacks, each on the thread JACK gives it:
// - process (the audio thread): the ports' buffers through TLiveEngine, and
//   the period's MIDI events into the MIDI port's buffer at their frames.
// - buffer size (a notification thread, while no period runs): a work block
//   of the new size, handed over by the engine.
// - latency (a notification thread): the outputs' capture latency is the
//   input's plus the engine's latency, the input's playback latency the
//   outputs' plus the same, so that clients downstream and the server know
//   the real delay.
// - sample rate, xrun, shutdown (notification threads): recorded in atomics
//   for the main thread.
// Thread: the main thread for everything else.

#include "TJackClient.h"
#include "TLiveEngine.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TLiveSession
{
public:
    // Registers the ports, sets the callbacks and activates the client;
    // throws a TCliError if the server refuses any of it.
    TLiveSession(TJackClient& client, TLiveEngine& engine);
    ~TLiveSession();
    TLiveSession(const TLiveSession&) = delete;
    TLiveSession& operator=(const TLiveSession&) = delete;

    // Connects the first physical capture port to the input and the outputs
    // to the first two physical playback ports; returns one line for each
    // connection made or missing.
    std::vector<std::string> ConnectPhysical();

    // The ports' full names ("quillorn:in").
    std::string InputName() const;
    std::string OutputName(int32_t i) const; // i 0 or 1

    // [any] Xruns the server reported since activation.
    int64_t Xruns() const noexcept { return FXruns.load(std::memory_order_relaxed); }
    // [any] The server's load, percent of a period.
    float CpuLoad() const noexcept;
    // [any] The server's period, in frames.
    int32_t PeriodFrames() const noexcept { return FPeriod.load(std::memory_order_relaxed); }

    // The server went away; Ended() then says why.
    bool ServerGone() const noexcept { return FGone.load(std::memory_order_acquire); }
    // The server's rate differs from the engine's (0 while it does not).
    int32_t ChangedRate() const noexcept { return FChangedRate.load(std::memory_order_relaxed); }
    // Why the session cannot go on, as a sentence part; empty while it can.
    std::string Ended() const;

    std::string MidiName() const;

    // Ends a sounding note on the MIDI output and waits (a second at most)
    // for the period that sends its note-off: the first step of stopping.
    void EndNotes() noexcept;
    // Deactivates the client: no callback runs after it returns.
    void Stop() noexcept;

private:
    static int OnProcess(jack_nframes_t frames, void* arg) noexcept;
    static int OnBufferSize(jack_nframes_t frames, void* arg) noexcept;
    static int OnSampleRate(jack_nframes_t rate, void* arg) noexcept;
    static int OnXrun(void* arg) noexcept;
    static void OnLatency(jack_latency_callback_mode_t mode, void* arg) noexcept;
    static void OnShutdown(jack_status_t code, const char* reason, void* arg) noexcept;

    jack_port_t* Register(const char* name, unsigned long flags,
                          const char* type = JACK_DEFAULT_AUDIO_TYPE);
    // [audio] The period's events into the MIDI port's buffer.
    void WriteMidi(jack_nframes_t frames) noexcept;

    TJackClient& FClient;
    TLiveEngine& FEngine;
    jack_port_t* FIn = nullptr;
    jack_port_t* FOut[2] = {nullptr, nullptr};
    jack_port_t* FMidiOut = nullptr;
    bool FActive = false;
    // An event a full MIDI buffer could not take, sent first next period.
    tMidiEvent FCarry{};
    bool FHasCarry = false;
    // The notes' end, asked by the main thread and done by a period.
    std::atomic<bool> FEndNotesAsked{false};
    std::atomic<bool> FNotesEnded{false};

    std::atomic<int64_t> FXruns{0};
    std::atomic<int32_t> FPeriod{0};
    std::atomic<int32_t> FChangedRate{0};
    // The shutdown's reason, complete before the flag is set.
    char FGoneReason[256] = {};
    std::atomic<bool> FGone{false};
};

} // namespace quillorn
