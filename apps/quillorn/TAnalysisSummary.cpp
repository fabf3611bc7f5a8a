/*
 * Reduces analysis frames to a count, a voiced share and pitch statistics, where a pitch above 0
 * marks a frame as voiced, and words the result as one line.
 */
#include "TAnalysisSummary.h"

#include <algorithm>
#include <cstdio>

namespace quillorn
{

TAnalysisSummary TAnalysisSummary::Of(const std::vector<TAnalysisFrame>& frames)
{
    TAnalysisSummary s;
    s.Frames = static_cast<int64_t>(frames.size());
    std::vector<double> voiced;
    for (const TAnalysisFrame& f : frames)
        if (f.Pitch > 0.0)
            voiced.push_back(f.Pitch);
    // Keeps the share's division and the median's indexing off empty lists; the zero median left
    // behind makes Describe say "none voiced".
    if (frames.empty() || voiced.empty())
        return s;
    s.VoicedShare = static_cast<double>(voiced.size()) / static_cast<double>(frames.size());
    std::sort(voiced.begin(), voiced.end());
    const size_t mid = voiced.size() / 2;
    // An even count takes the mean of the middle two: 200, 210, 220, 240 give 215.
    s.MedianPitch = voiced.size() % 2 == 1 ? voiced[mid] : (voiced[mid - 1] + voiced[mid]) / 2.0;
    s.LowestPitch = voiced.front();
    s.HighestPitch = voiced.back();
    return s;
}

std::string TAnalysisSummary::Describe(const std::string& input) const
{
    char line[256];
    if (MedianPitch > 0.0)
        std::snprintf(line, sizeof(line),
                      ": %lld frames, %.1f%% voiced, median pitch %.1f Hz, range %.1f to %.1f Hz",
                      static_cast<long long>(Frames), VoicedShare * 100.0, MedianPitch, LowestPitch,
                      HighestPitch);
    else
        std::snprintf(line, sizeof(line), ": %lld frames, none voiced",
                      static_cast<long long>(Frames));
    return input + line;
}

} // namespace quillorn
