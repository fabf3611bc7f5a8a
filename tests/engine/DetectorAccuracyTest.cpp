// The effect's three pitch detectors on sung tones of exact pitch, as the
// processing loop runs them: the share of voiced frames whose pitch is off by
// more than 50 cents (gross pitch errors), per voice and sample rate, printed
// as a table. The robust detector must stay under 1 % over all voices and
// follow a low and a high voice within a semitone on 95 % of their frames.

#include "common/DetectorFrames.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

TEST(DetectorAccuracy, GrossPitchErrorsOnSungTones)
{
    const std::vector<TSungVoice> choir = TSungVoice::Choir();
    PrintScoresHeader(stdout);
    for (const int32_t rate : {44100, 48000})
    {
        std::vector<TDetectorScores> rows;
        for (const TSungVoice& voice : choir)
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, " << voice.Name());
            rows.push_back(ScoreVoice(voice, rate));
            const TDetectorScores& s = rows.back();
            PrintScores(stdout, s);
            EXPECT_GT(s.VoicedFrames, 200);
            if (voice.Name() == "low voice" || voice.Name() == "high voice")
            {
                EXPECT_LE(s.RobustBeyondSemitone, 0.05);
            }
        }
        const TDetectorScores total = Total(rows);
        PrintScores(stdout, total);
        EXPECT_LT(total.Gross[duRobust], 0.01) << rate;
    }
}

} // namespace
} // namespace quillorn
