#pragma once
// The summary of an analysis: how much of it was voiced, and the median and
// range of the voiced pitches.

#include "TAnalyser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

struct TAnalysisSummary
{
    int64_t Frames = 0;
    double VoicedShare = 0.0; // 0..1
    double MedianPitch = 0.0; // Hz over the voiced frames; 0 when none
    double LowestPitch = 0.0;
    double HighestPitch = 0.0;

    static TAnalysisSummary Of(const std::vector<TAnalysisFrame>& frames);
    std::string Describe(const std::string& input) const;
};

} // namespace quillorn
