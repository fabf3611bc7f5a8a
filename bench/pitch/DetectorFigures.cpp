// Prints the table of gross pitch errors of the effect's three pitch
// detectors on sung tones of exact pitch, at 44100 and 48000 Hz: for each
// voice, the share of voiced frames whose pitch is more than 50 cents off.
// Usage: detector_figures

#include "common/DetectorFrames.h"

#include <cstdio>

int main()
{
    using namespace quillorn::testing;
    const std::vector<TSungVoice> choir = TSungVoice::Choir();
    PrintScoresHeader(stdout);
    for (const int32_t rate : {44100, 48000})
    {
        std::vector<TDetectorScores> rows;
        for (const TSungVoice& voice : choir)
        {
            rows.push_back(ScoreVoice(voice, rate));
            PrintScores(stdout, rows.back());
        }
        PrintScores(stdout, Total(rows));
    }
    return 0;
}
