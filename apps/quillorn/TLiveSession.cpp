/*
 * Runs the live engine inside a JACK client. The constructor registers the ports, sets the
 * callbacks and activates the client, in that order; from then on JACK's threads enter through the
 * static callbacks, which get the object back from their void pointer. The main thread and those
 * threads share atomics: a stop request and its answer, the xrun count, the period, a changed rate
 * and the gone flag. To stop with the sounding note ended, call EndNotes before Stop, because it
 * needs periods that still run.
 */
#include "TLiveSession.h"

#include "TCliError.h"

#include <jack/midiport.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace quillorn
{

namespace
{

// A port list from jack_get_ports, freed with the object.
class TPortList
{
public:
    // Takes over the array, which may be null when no port matched. Copying is deleted below
    // because two owners would free the same array twice.
    explicit TPortList(const char** ports) : FPorts(ports) {}
    ~TPortList()
    {
        if (FPorts != nullptr)
            jack_free(FPorts);
    }
    TPortList(const TPortList&) = delete;
    TPortList& operator=(const TPortList&) = delete;
    size_t Count() const
    {
        // JACK ends the array with a null pointer, so the count is found by walking to it. A null
        // array counts as 0, and operator[] needs an index below this count.
        size_t n = 0;
        while (FPorts != nullptr && FPorts[n] != nullptr)
            ++n;
        return n;
    }
    const char* operator[](size_t i) const { return FPorts[i]; }

private:
    const char** FPorts;
};

} // namespace

TLiveSession::TLiveSession(TJackClient& client, TLiveEngine& engine)
    : FClient(client), FEngine(engine)
{
    jack_client_t* c = FClient.Handle();
    FIn = Register("in", JackPortIsInput);
    FOut[0] = Register("out_1", JackPortIsOutput);
    FOut[1] = Register("out_2", JackPortIsOutput);
    FMidiOut = Register("midi_out", JackPortIsOutput, JACK_DEFAULT_MIDI_TYPE);
    // Seeded here so that PeriodFrames has a value before any buffer size callback; OnBufferSize
    // keeps it current afterwards.
    FPeriod.store(static_cast<int32_t>(jack_get_buffer_size(c)), std::memory_order_relaxed);
    // JACK takes callbacks while the client is inactive, so they are set before jack_activate. The
    // chain stops at the first refusal.
    if (jack_set_process_callback(c, OnProcess, this) != 0 ||
        jack_set_buffer_size_callback(c, OnBufferSize, this) != 0 ||
        jack_set_sample_rate_callback(c, OnSampleRate, this) != 0 ||
        jack_set_xrun_callback(c, OnXrun, this) != 0 ||
        jack_set_latency_callback(c, OnLatency, this) != 0)
        throw TCliError("the JACK server refused the program's callbacks");
    jack_on_info_shutdown(c, OnShutdown, this);
    if (jack_activate(c) != 0)
        throw TCliError("the JACK server did not let the client '" + FClient.Name() + "' run");
    // Set after activation has succeeded, because Stop and EndNotes do nothing while it is false.
    FActive = true;
    // Unconnected ports get their latency now, not only at the first
    // connection.
    jack_recompute_total_latencies(c);
}

TLiveSession::~TLiveSession()
{
    Stop();
}

void TLiveSession::Stop() noexcept
{
    if (!FActive)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Stop, returns at
    // once. When the server is gone the deactivation is skipped.
    FActive = false;
    if (!ServerGone())
        jack_deactivate(FClient.Handle());
}

void TLiveSession::EndNotes() noexcept
{
    if (!FActive || ServerGone())
        return;
    // First half of a handshake with OnProcess: the request goes out here, and the period that
    // handles it sets FNotesEnded after its MIDI has been written. The flags are never reset, so a
    // later call finds the answer already there.
    FEndNotesAsked.store(true, std::memory_order_release);
    // Polling no descriptors is a sleep of 1 ms, so 1000 rounds make about a second. The bound
    // matters when no period runs to answer, and a server that goes away ends the wait early.
    for (int i = 0; i < 1000 && !FNotesEnded.load(std::memory_order_acquire) && !ServerGone(); ++i)
        poll(nullptr, 0, 1);
}

jack_port_t* TLiveSession::Register(const char* name, unsigned long flags, const char* type)
{
    // The last argument is a buffer size, which JACK ignores for its built-in audio and MIDI
    // types.
    jack_port_t* port = jack_port_register(FClient.Handle(), name, type, flags, 0);
    if (port == nullptr)
        throw TCliError("the JACK server refused the port '" + FClient.Name() + ":" + name + "'");
    return port;
}

std::string TLiveSession::InputName() const
{
    return jack_port_name(FIn);
}

std::string TLiveSession::OutputName(int32_t i) const
{
    // An index other than 0 means the second output, so the array is never read past its end.
    return jack_port_name(FOut[i == 0 ? 0 : 1]);
}

std::string TLiveSession::MidiName() const
{
    return jack_port_name(FMidiOut);
}

float TLiveSession::CpuLoad() const noexcept
{
    return jack_cpu_load(FClient.Handle());
}

std::string TLiveSession::Ended() const
{
    // The acquire load in ServerGone pairs with the release store in OnShutdown, so FGoneReason is
    // complete when it is read here. A stopped server takes precedence over a changed rate.
    if (ServerGone())
        return std::string("the JACK server stopped") +
               (FGoneReason[0] != '\0' ? std::string(" (") + FGoneReason + ")" : std::string());
    // For an engine at 48000 and a server now at 44100, the text reads "from 48000 to 44100 Hz".
    if (const int32_t rate = ChangedRate(); rate != 0)
        return "the JACK server changed its sample rate from " +
               std::to_string(FEngine.SampleRate()) + " to " + std::to_string(rate) +
               " Hz; start quillorn live again";
    return std::string();
}

std::vector<std::string> TLiveSession::ConnectPhysical()
{
    jack_client_t* c = FClient.Handle();
    std::vector<std::string> lines;
    auto connect = [&](const std::string& from, const std::string& to)
    {
        // jack_connect takes the source first and the destination second. EEXIST means that the
        // connection was already there, which counts as success.
        const int result = jack_connect(c, from.c_str(), to.c_str());
        lines.push_back(result == 0 || result == EEXIST
                            ? "connected " + from + " to " + to
                            : "could not connect " + from + " to " + to);
    };
    {
        // JACK names directions from the graph's side: a physical capture port delivers sound to
        // clients, so it is an output port. Playback ports below are inputs for the same reason.
        const TPortList capture(jack_get_ports(c, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsOutput));
        if (capture.Count() == 0)
            lines.push_back("no physical capture port to connect to " + InputName());
        else
            connect(capture[0], InputName());
    }
    const TPortList playback(
        jack_get_ports(c, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
    const size_t n = playback.Count();
    if (n == 0)
        lines.push_back("no physical playback port to connect the outputs to");
    // With 1 playback port the loop connects out_1 and the line below reports out_2 as
    // unconnected; with 8 ports it uses the first 2.
    for (size_t i = 0; i < std::min<size_t>(n, 2); ++i)
        connect(OutputName(static_cast<int32_t>(i)), playback[i]);
    if (n == 1)
        lines.push_back("only one physical playback port: " + OutputName(1) +
                        " is left unconnected");
    return lines;
}

int TLiveSession::OnProcess(jack_nframes_t frames, void* arg) noexcept
{
    auto* self = static_cast<TLiveSession*>(arg);
    // The buffers are asked for anew in each period, since JACK does not promise the same address
    // in the next one.
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->FIn, frames));
    auto* left = static_cast<float*>(jack_port_get_buffer(self->FOut[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(self->FOut[1], frames));
    // Stopping: the sounding note ends at this period's first frame.
    const bool ending = self->FEndNotesAsked.load(std::memory_order_acquire) &&
                        !self->FNotesEnded.load(std::memory_order_relaxed);
    // The request must reach the effect before Process, so that the note-off is among the events
    // WriteMidi fetches afterwards. FNotesEnded, which this thread alone writes, keeps later
    // periods from asking again.
    if (ending)
        self->FEngine.Effect().EndNotes();
    self->FEngine.Process(in, left, right, static_cast<int32_t>(frames));
    self->WriteMidi(frames);
    // Set after WriteMidi, with release order, so that EndNotes stops waiting once this period's
    // MIDI has been handled and not before.
    if (ending)
        self->FNotesEnded.store(true, std::memory_order_release);
    // A nonzero result would make JACK drop the client from its processing.
    return 0;
}

void TLiveSession::WriteMidi(jack_nframes_t frames) noexcept
{
    void* buffer = jack_port_get_buffer(FMidiOut, frames);
    // JACK requires the MIDI buffer to be cleared in each period before events are written, even
    // when there are none to send.
    jack_midi_clear_buffer(buffer);
    auto write = [&](const tMidiEvent& e, int32_t offset)
    {
        // Keeps the frame inside the period: with 256 frames, an offset of 300 becomes 255 and one
        // of -3 becomes 0.
        const auto at = static_cast<jack_nframes_t>(
            std::clamp<int64_t>(offset, 0, static_cast<int64_t>(frames) - 1));
        return jack_midi_event_write(buffer, at, e.Data.data(), e.Size) == 0;
    };
    // The carried event is older than what the engine still holds, so it goes first, at frame 0;
    // JACK wants events in order of time. If it does not fit even now, it stays carried and
    // nothing newer is fetched.
    if (FHasCarry)
    {
        if (!write(FCarry, 0))
            return;
        FHasCarry = false;
    }
    tMidiEvent event;
    int32_t offset = 0;
    while (FEngine.NextMidiEvent(event, offset))
        if (!write(event, offset))
        {
            // The rest waits in the follower and comes next period.
            FCarry = event;
            FHasCarry = true;
            return;
        }
}

int TLiveSession::OnBufferSize(jack_nframes_t frames, void* arg) noexcept
{
    auto* self = static_cast<TLiveSession*>(arg);
    // An exception must not leave a noexcept callback, since that would end the program.
    try
    {
        self->FEngine.Resize(static_cast<int32_t>(frames));
    }
    catch (...)
    {
        // Out of memory: the block in use serves, in pieces.
    }
    // Stored even when Resize failed, because it reports the server's period and not the engine's
    // block.
    self->FPeriod.store(static_cast<int32_t>(frames), std::memory_order_relaxed);
    return 0;
}

int TLiveSession::OnSampleRate(jack_nframes_t rate, void* arg) noexcept
{
    auto* self = static_cast<TLiveSession*>(arg);
    if (static_cast<int32_t>(rate) != self->FEngine.SampleRate())
        self->FChangedRate.store(static_cast<int32_t>(rate), std::memory_order_relaxed);
    return 0;
}

int TLiveSession::OnXrun(void* arg) noexcept
{
    // Relaxed order is enough: the count stands alone and no other data is read on the strength of
    // it.
    static_cast<TLiveSession*>(arg)->FXruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void TLiveSession::OnLatency(jack_latency_callback_mode_t mode, void* arg) noexcept
{
    auto* self = static_cast<TLiveSession*>(arg);
    const auto latency = static_cast<jack_nframes_t>(self->FEngine.Latency());
    jack_latency_range_t range{};
    if (mode == JackCaptureLatency)
    {
        // How long ago what leaves the outputs entered the system.
        jack_port_get_latency_range(self->FIn, JackCaptureLatency, &range);
        range.min += latency;
        range.max += latency;
        for (jack_port_t* out : self->FOut)
            jack_port_set_latency_range(out, JackCaptureLatency, &range);
        jack_port_set_latency_range(self->FMidiOut, JackCaptureLatency, &range);
    }
    else
    {
        // How long until what enters the input leaves the system.
        jack_latency_range_t a{};
        jack_latency_range_t b{};
        jack_port_get_latency_range(self->FOut[0], JackPlaybackLatency, &a);
        jack_port_get_latency_range(self->FOut[1], JackPlaybackLatency, &b);
        // The input feeds both outputs, so its range must cover the two: with 256 to 512 on one,
        // 128 to 300 on the other and a latency of 1024, it becomes 1152 to 1536.
        range.min = std::min(a.min, b.min) + latency;
        range.max = std::max(a.max, b.max) + latency;
        jack_port_set_latency_range(self->FIn, JackPlaybackLatency, &range);
    }
}

void TLiveSession::OnShutdown(jack_status_t, const char* reason, void* arg) noexcept
{
    auto* self = static_cast<TLiveSession*>(arg);
    if (reason != nullptr)
    {
        // strncpy writes no terminator when the reason fills the space, hence the explicit one in
        // the last byte. A null reason leaves the text empty, and Ended then omits the
        // parentheses.
        std::strncpy(self->FGoneReason, reason, sizeof self->FGoneReason - 1);
        self->FGoneReason[sizeof self->FGoneReason - 1] = '\0';
    }
    self->FGone.store(true, std::memory_order_release);
}

} // namespace quillorn
