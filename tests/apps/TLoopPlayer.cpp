/*
 * Feeds a stored loop to a JACK output port, one period at a time. The constructor opens, sets up
 * and activates the client, after which JACK calls OnProcess on its own thread. Start only raises
 * an atomic flag; the next OnProcess sees it, notes the frame time and plays from the loop's first
 * sample.
 */
#include "TLoopPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillorn::testing
{

TLoopPlayer::TLoopPlayer(const std::string& name, std::vector<float> loop) : FLoop(std::move(loop))
{
    jack_status_t status{};
    FClient = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (FClient == nullptr)
    {
        ADD_FAILURE() << "the player cannot open a JACK client (status " << status << ")";
        return;
    }
    FOut = jack_port_register(FClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(FClient, OnProcess, this);
    jack_set_xrun_callback(FClient, OnXrun, this);
    // The callbacks are set before activation, as JACK requires. An empty loop is refused here
    // because OnProcess reads FLoop without checking.
    if (FOut == nullptr || FLoop.empty() || jack_activate(FClient) != 0)
    {
        ADD_FAILURE() << "the player cannot start";
        jack_client_close(FClient);
        FClient = nullptr;
    }
}

TLoopPlayer::~TLoopPlayer()
{
    if (FClient != nullptr)
        jack_client_close(FClient);
}

std::string TLoopPlayer::Port() const
{
    // Needs Ok, since without a client there is no port to name.
    return jack_port_name(FOut);
}

int TLoopPlayer::OnProcess(jack_nframes_t frames, void* arg) noexcept
{
    auto* self = static_cast<TLoopPlayer*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(self->FOut, frames));
    // FPlaying and FPosition belong to the process callback alone, so they need not be atomic.
    if (!self->FPlaying && self->FStartAsked.load(std::memory_order_relaxed))
    {
        self->FPlaying = true;
        self->FStartFrame.store(jack_last_frame_time(self->FClient), std::memory_order_relaxed);
    }
    if (!self->FPlaying)
    {
        std::fill(out, out + frames, 0.0f);
        return 0;
    }
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        out[i] = self->FLoop[self->FPosition];
        self->FPosition = self->FPosition + 1 == self->FLoop.size() ? 0 : self->FPosition + 1;
    }
    return 0;
}

int TLoopPlayer::OnXrun(void* arg) noexcept
{
    static_cast<TLoopPlayer*>(arg)->FXruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

} // namespace quillorn::testing
