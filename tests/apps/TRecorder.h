#pragma once
// A JACK client of the tests: records its input port "in" into a buffer of a
// fixed capacity from its first period on, with the frame time of that
// period, so that what it heard can be lined up with what a player played.
// Thread: the test's; the process callback on JACK's.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quillorn::testing
{

class TRecorder
{
public:
    // Opens and activates the client; a failure is a test failure (Ok false).
    TRecorder(const std::string& name, size_t capacityFrames);
    ~TRecorder();
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;

    bool Ok() const noexcept { return FClient != nullptr; }
    std::string Port() const;

    // Frames recorded so far, and the frame time of the first of them.
    int64_t Recorded() const noexcept { return FRecorded.load(std::memory_order_acquire); }
    int64_t FirstFrame() const noexcept { return FFirstFrame.load(std::memory_order_relaxed); }
    // count frames from frame time from on (fewer where the recording ends).
    std::vector<float> From(int64_t from, size_t count) const;
    // Whether a period's frame time did not follow on from the one before
    // (the server skipped frames): the recording no longer lines up.
    bool Gap() const noexcept { return FGap.load(std::memory_order_relaxed); }

private:
    static int OnProcess(jack_nframes_t frames, void* arg) noexcept;

    std::vector<float> FSamples;
    jack_client_t* FClient = nullptr;
    jack_port_t* FIn = nullptr;
    std::atomic<int64_t> FRecorded{0};
    std::atomic<int64_t> FFirstFrame{-1};
    std::atomic<bool> FGap{false};
};

} // namespace quillorn::testing
