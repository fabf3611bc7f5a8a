/*
 * Turns each frame that counts into one error in cents, then tells what share of the errors lies
 * beyond a limit. The take is held by reference and read in Add, so it must outlive the calls to
 * Add.
 */
#include "common/TPitchScore.h"

#include "common/TSungVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillorn::testing
{

TPitchScore::TPitchScore(const TSungTake& take) : FTake(take) {}

void TPitchScore::Add(int64_t begin, int64_t end, double frequency)
{
    if (begin < 0 || end > static_cast<int64_t>(FTake.Pitch.size()) || begin >= end)
        return;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = 0.0f;
    for (int64_t i = begin; i < end; ++i)
    {
        const float p = FTake.Pitch[static_cast<size_t>(i)];
        if (p <= 0.0f)
            return;
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    // Stays infinite for an estimate that is zero, negative or not finite, and so exceeds every
    // finite limit. With pitches of 200 to 210 Hz in the frame, 220 Hz gives 1200 * log2(220 /
    // 210), about 81 cents.
    double error = std::numeric_limits<double>::infinity();
    if (frequency > 0.0 && std::isfinite(frequency))
    {
        if (frequency < lowest)
            error = 1200.0 * std::log2(lowest / frequency);
        else if (frequency > highest)
            error = 1200.0 * std::log2(frequency / highest);
        else
            error = 0.0;
    }
    FErrors.push_back(error);
}

double TPitchScore::ShareBeyond(double cents) const
{
    if (FErrors.empty())
        return 0.0;
    const auto beyond =
        std::count_if(FErrors.begin(), FErrors.end(), [cents](double e) { return e > cents; });
    return static_cast<double>(beyond) / static_cast<double>(FErrors.size());
}

} // namespace quillorn::testing
