/*
 * Appends each JACK period to a buffer allocated in full beforehand, so the process callback never
 * allocates. OnProcess writes the samples and then publishes their count, while the test's thread
 * reads the count and copies out only what it covers. Frame times turn into buffer positions by
 * subtracting the first period's time.
 */
#include "TRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillorn::testing
{

TRecorder::TRecorder(const std::string& name, size_t capacityFrames)
    : FSamples(capacityFrames, 0.0f)
{
    jack_status_t status{};
    FClient = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (FClient == nullptr)
    {
        ADD_FAILURE() << "the recorder cannot open a JACK client (status " << status << ")";
        return;
    }
    FIn = jack_port_register(FClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(FClient, OnProcess, this);
    // The callback is already set, as JACK wants it before activation. On failure the client is
    // closed and nulled, which makes Ok false.
    if (FIn == nullptr || jack_activate(FClient) != 0)
    {
        ADD_FAILURE() << "the recorder cannot start";
        jack_client_close(FClient);
        FClient = nullptr;
    }
}

TRecorder::~TRecorder()
{
    if (FClient != nullptr)
        jack_client_close(FClient);
}

std::string TRecorder::Port() const
{
    return jack_port_name(FIn);
}

std::vector<float> TRecorder::From(int64_t from, size_t count) const
{
    const int64_t first = FirstFrame();
    const int64_t recorded = Recorded();
    // The first frame is -1 until a period has run. A start before the recording or past its end
    // gives an empty result.
    if (first < 0 || from < first || from - first >= recorded)
        return {};
    const auto begin = static_cast<size_t>(from - first);
    // With the first frame at 1000 and 512 recorded, asking for 100 from 1500 begins at 500 and
    // yields the 12 left.
    const size_t n = std::min(count, static_cast<size_t>(recorded) - begin);
    return std::vector<float>(FSamples.begin() + static_cast<ptrdiff_t>(begin),
                              FSamples.begin() + static_cast<ptrdiff_t>(begin + n));
}

int TRecorder::OnProcess(jack_nframes_t frames, void* arg) noexcept
{
    auto* self = static_cast<TRecorder*>(arg);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->FIn, frames));
    const int64_t recorded = self->FRecorded.load(std::memory_order_relaxed);
    const int64_t now = jack_last_frame_time(self->FClient);
    // Once the buffer is full the count stands still while time goes on, so the gap check stops
    // there.
    if (recorded == 0)
        self->FFirstFrame.store(now, std::memory_order_relaxed);
    else if (now != self->FFirstFrame.load(std::memory_order_relaxed) + recorded &&
             static_cast<size_t>(recorded) < self->FSamples.size())
        self->FGap.store(true, std::memory_order_relaxed);
    // Zero when the buffer is full; later periods then copy nothing.
    const size_t room = self->FSamples.size() - static_cast<size_t>(recorded);
    const size_t n = std::min<size_t>(frames, room);
    std::copy(in, in + n, self->FSamples.begin() + static_cast<ptrdiff_t>(recorded));
    // The samples are in place before the count that shows them.
    self->FRecorded.store(recorded + static_cast<int64_t>(n), std::memory_order_release);
    return 0;
}

} // namespace quillorn::testing
