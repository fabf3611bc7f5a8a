#pragma once
// Runs sung takes (TSungVoice) through the effect's processing loop with each
// of its three pitch detectors, and scores the pitch the effect plays for
// every analysis frame against the takes' exact pitch (TPitchScore): the
// table of gross pitch errors that the tests check and the benchmarks print.
// Parameters are factory preset 1's with tuning off, so the periods are
// unsnapped. For targets that link the engine.

#include "common/TPitchScore.h"
#include "common/TSungVoice.h"
#include "common/WaveFormat.h"
#include "dsp/tSmartBuffer.h"
#include "engine/tQuillorn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace quillorn::testing
{

enum TDetectorUnderTest : int32_t
{
    duAutocorrelation = 0,
    duZeroCrossings = 1,
    duRobust = 2,
};

constexpr const char* DetectorUnderTestName(TDetectorUnderTest d)
{
    return d == duAutocorrelation ? "autocorr" : d == duZeroCrossings ? "zero-cross" : "robust";
}

struct TAnalysedFrame
{
    int64_t Begin = 0; // first sample of the frame in the take
    int64_t End = 0;   // one past its last
    double Frequency = 0.0;
};

inline std::vector<TAnalysedFrame> AnalyseTake(const TSungTake& take, TDetectorUnderTest detector)
{
    auto fx = std::make_unique<tQuillorn>();
    const TWaveFormatEx format = WaveFormat(3, 1, static_cast<uint32_t>(take.SampleRate), 32);
    fx->SetInputFormat(&format);
    fx->SetParameter(piTuning, 0.0f);
    fx->SetParameter(piZeroCrossing, detector == duZeroCrossings ? 1.0f : 0.0f);
    fx->SetPitchDetector(detector == duRobust ? pdRobust : pdAsParameters);
    const int32_t length = fx->BlockLength();
    const int64_t S = FrameSizeFor(fx->RateFactor());
    const double fs = take.SampleRate;
    tSmartBuffer block(false, length);
    std::vector<TAnalysedFrame> frames;
    const int64_t total = static_cast<int64_t>(take.Samples.size());
    for (int64_t start = 0; start + length <= total; start += length)
    {
        block.SetLength(length);
        std::memcpy(block.Left(), take.Samples.data() + start,
                    sizeof(float) * static_cast<size_t>(length));
        fx->ProcessBlock(block);
        for (int32_t k = 1; k <= fx->PointCount(); ++k)
        {
            const tControlPoint& p = fx->ControlPoint(k);
            // The last point sits one past the frame's last sample.
            const int64_t last = start + p.Position - (k == fx->PointCount() ? 1 : 0);
            frames.push_back({last - S + 1, last + 1, p.Period > 0.0f ? fs / p.Period : 0.0});
        }
    }
    return frames;
}

// One voice of the choir at one rate.
struct TDetectorScores
{
    const TSungVoice* Voice = nullptr;
    int32_t SampleRate = 0;
    int32_t VoicedFrames = 0;
    // Share of voiced frames more than 50 cents off, by TDetectorUnderTest.
    double Gross[3] = {};
    // The robust detector's share more than 100 cents off.
    double RobustBeyondSemitone = 0.0;
};

inline TDetectorScores ScoreVoice(const TSungVoice& voice, int32_t sampleRate)
{
    TDetectorScores scores;
    scores.Voice = &voice;
    scores.SampleRate = sampleRate;
    const TSungTake take = voice.Render(sampleRate);
    for (const TDetectorUnderTest d : {duAutocorrelation, duZeroCrossings, duRobust})
    {
        TPitchScore score(take);
        for (const TAnalysedFrame& f : AnalyseTake(take, d))
            score.Add(f.Begin, f.End, f.Frequency);
        scores.Gross[d] = score.ShareBeyond(50.0);
        scores.VoicedFrames = score.VoicedFrames();
        if (d == duRobust)
            scores.RobustBeyondSemitone = score.ShareBeyond(100.0);
    }
    return scores;
}

// The shares of all voiced frames of rows, weighted by their frame counts.
inline TDetectorScores Total(const std::vector<TDetectorScores>& rows)
{
    TDetectorScores total;
    for (const TDetectorScores& r : rows)
    {
        total.SampleRate = r.SampleRate;
        total.VoicedFrames += r.VoicedFrames;
        for (int d = 0; d < 3; ++d)
            total.Gross[d] += r.Gross[d] * r.VoicedFrames;
        total.RobustBeyondSemitone += r.RobustBeyondSemitone * r.VoicedFrames;
    }
    if (total.VoicedFrames > 0)
    {
        for (double& g : total.Gross)
            g /= total.VoicedFrames;
        total.RobustBeyondSemitone /= total.VoicedFrames;
    }
    return total;
}

inline void PrintScoresHeader(FILE* out)
{
    std::fprintf(out, "Gross pitch errors: voiced frames more than 50 cents off (robust: also "
                      "more than 100 cents)\n");
    std::fprintf(out, "%6s  %-11s %-24s %-12s %6s %10s %10s %10s %8s\n", "rate", "voice", "timbre",
                 "notes", "frames", "autocorr", "zero-cross", "robust", ">100ct");
}

// A row; a row without a voice is the total.
inline void PrintScores(FILE* out, const TDetectorScores& s)
{
    char notes[32] = "";
    if (s.Voice != nullptr)
        std::snprintf(notes, sizeof notes, "%.0f-%.0f Hz", s.Voice->LowestNote(),
                      s.Voice->HighestNote());
    std::fprintf(out, "%6d  %-11s %-24s %-12s %6d %9.2f%% %9.2f%% %9.2f%% %7.2f%%\n", s.SampleRate,
                 s.Voice != nullptr ? s.Voice->Name().c_str() : "all",
                 s.Voice != nullptr ? TimbreName(s.Voice->Singer().Timbre) : "", notes,
                 s.VoicedFrames, 100.0 * s.Gross[0], 100.0 * s.Gross[1], 100.0 * s.Gross[2],
                 100.0 * s.RobustBeyondSemitone);
}

} // namespace quillorn::testing
