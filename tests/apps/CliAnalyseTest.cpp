// quillorn analyse, end to end: the pitch the effect hears in a tone of known
// pitch, with each detector and after snapping to a scale; and the robust
// detector, which a render reaches through the program's own engine.

#include "CliHarness.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quillorn::testing
{
namespace
{

struct TCsvRow
{
    double Time, Pitch, Level, Period;
};

std::vector<TCsvRow> ReadCsv(const std::string& text)
{
    std::vector<TCsvRow> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        TCsvRow r{};
        char tail = 0;
        const int n = std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf%c", &r.Time, &r.Pitch, &r.Level,
                                  &r.Period, &tail);
        EXPECT_EQ(n, 4) << "not four numbers: " << line;
        rows.push_back(r);
    }
    return rows;
}

double MedianVoicedPitch(const std::vector<TCsvRow>& rows)
{
    std::vector<double> p;
    for (const TCsvRow& r : rows)
        if (r.Pitch > 0)
            p.push_back(r.Pitch);
    if (p.empty())
        return 0.0;
    std::sort(p.begin(), p.end());
    return p[p.size() / 2];
}

TEST_F(CliTest, AnalyseReportsThePitchTheEffectHears)
{
    // Silence, then a 220 Hz tone: unvoiced frames first, then voiced ones.
    const TAudio in = MakeAudio(44100, 1, 2.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                [](int32_t, double t)
                                { return t < 0.5 ? 0.0 : 0.5 * std::sin(2 * M_PI * 220 * t); });
    WriteAudio(File("in.wav"), in);
    struct Case
    {
        std::vector<std::string> Options;
        double Pitch;
    };
    const Case cases[] = {
        {{}, 220.0},
        {{"--set", "ZCrossings=Yes"}, 220.0},
        {{"--detector", "robust"}, 220.0},
        // A scale of C, E and G with full tuning: 220 Hz lies nearest to G, 196 Hz.
        {{"--set", "Scale=C,E,G", "--set", "Tuning=1"}, 196.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Options.empty() ? std::string("defaults") : c.Options.back());
        std::vector<std::string> args{"analyse", File("in.wav"), "--csv", File("pitch.csv")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find("voiced, median pitch"), std::string::npos) << run.Out;
        const std::vector<TCsvRow> rows = ReadCsv(ReadText(File("pitch.csv")));
        ASSERT_GT(rows.size(), 10u);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_GT(rows[i].Time, rows[i - 1].Time);
        EXPECT_LE(rows.back().Time, 2.0);
        EXPECT_EQ(rows.front().Pitch, 0.0) << "silence is unvoiced";
        EXPECT_NEAR(MedianVoicedPitch(rows), c.Pitch, c.Pitch * 0.02);
        for (const TCsvRow& r : rows)
        {
            if (r.Pitch > 0)
            {
                EXPECT_NEAR(r.Pitch * r.Period, 44100.0, 1.0);
            }
        }
    }
}

TEST_F(CliTest, TheRobustDetectorHearsALowVoiceTheDefaultReadsHigh)
{
    // 98 Hz with its third harmonic strongest, as a formant makes it: the
    // autocorrelation detector takes that harmonic for the pitch.
    const double amplitudes[] = {0.05, 0.1, 0.3, 0.15, 0.1, 0.08, 0.05, 0.04};
    const TAudio in = MakeAudio(44100, 1, 2.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                [&](int32_t, double t)
                                {
                                    double v = 0.0;
                                    for (int k = 0; k < 8; ++k)
                                        v += amplitudes[k] * std::sin(2 * M_PI * 98 * (k + 1) * t);
                                    return 0.6 * v;
                                });
    WriteAudio(File("in.wav"), in);
    auto median = [&](const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"analyse", File("in.wav"), "--csv", File("pitch.csv")};
        args.insert(args.end(), options.begin(), options.end());
        const TRun run = Run(args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        return MedianVoicedPitch(ReadCsv(ReadText(File("pitch.csv"))));
    };
    EXPECT_GT(median({}), 98.0 * 1.5);
    EXPECT_GT(median({"--detector", "robust", "--detector", "default"}), 98.0 * 1.5);
    EXPECT_NEAR(median({"--detector", "robust"}), 98.0, 1.0);

    // A render with it plays that pitch (oscillator 1 alone, at octave 0),
    // and says which detector it used.
    const TRun run = Run({"render", File("in.wav"), "-o", File("out.wav"), "--detector=robust",
                          "--set", "Osc2Level=0", "--set", "EnvFollow=0"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Out.find("pitch detector: robust"), std::string::npos) << run.Out;
    const TAudio out = ReadAudio(File("out.wav"));
    EXPECT_EQ(out.Frames(), in.Frames());
    EXPECT_NEAR(EstimatePitch(Middle(out.Channel(0), 0.5, 0.9), 44100), 98.0, 98.0 * 0.03);
}

} // namespace
} // namespace quillorn::testing
