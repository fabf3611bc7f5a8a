#pragma once
// Scores pitch estimates of analysis frames against the exact pitch of a sung
// take (TSungVoice). A frame counts when the take is voiced over all of its
// samples; its error is the distance in cents from the estimate to the
// nearest pitch the voice had during the frame (0 inside the pitch's range
// there), so that a frame over a scoop or a vibrato is not blamed for where
// in the frame its estimate belongs. An estimate of 0 Hz on a voiced frame is
// an error of any size.

#include <cstdint>
#include <vector>

namespace quillorn::testing
{

struct TSungTake;

class TPitchScore
{
public:
    explicit TPitchScore(const TSungTake& take);

    // A frame of samples [begin, end) of the take, and its estimate in Hz.
    // Frames reaching outside the take do not count.
    void Add(int64_t begin, int64_t end, double frequency);

    int32_t VoicedFrames() const noexcept { return static_cast<int32_t>(FErrors.size()); }
    // The share of voiced frames, 0..1, whose error exceeds cents.
    double ShareBeyond(double cents) const;

private:
    const TSungTake& FTake;
    std::vector<double> FErrors; // cents, per voiced frame
};

} // namespace quillorn::testing
