#pragma once
// A JACK client of the tests: plays a sound in a loop on its output port
// "out" from the period after Start on (silence before), and tells the frame
// time of the period in which it began. Thread: the test's; the process
// callback on JACK's.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quillorn::testing
{

class TLoopPlayer
{
public:
    // Opens and activates the client; a failure is a test failure (Ok false).
    TLoopPlayer(const std::string& name, std::vector<float> loop);
    ~TLoopPlayer();
    TLoopPlayer(const TLoopPlayer&) = delete;
    TLoopPlayer& operator=(const TLoopPlayer&) = delete;

    bool Ok() const noexcept { return FClient != nullptr; }
    jack_client_t* Client() const noexcept { return FClient; }
    std::string Port() const;

    void Start() noexcept { FStartAsked.store(true, std::memory_order_relaxed); }
    // The frame time of the first period played; -1 until then.
    int64_t StartFrame() const noexcept { return FStartFrame.load(std::memory_order_relaxed); }
    int64_t Xruns() const noexcept { return FXruns.load(std::memory_order_relaxed); }

private:
    static int OnProcess(jack_nframes_t frames, void* arg) noexcept;
    static int OnXrun(void* arg) noexcept;

    std::vector<float> FLoop;
    jack_client_t* FClient = nullptr;
    jack_port_t* FOut = nullptr;
    size_t FPosition = 0;
    bool FPlaying = false;
    std::atomic<bool> FStartAsked{false};
    std::atomic<int64_t> FStartFrame{-1};
    std::atomic<int64_t> FXruns{0};
};

} // namespace quillorn::testing
