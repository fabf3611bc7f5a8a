#include "TAnalyser.h"

#include "Interruption.h"
#include "TAudioReader.h"
#include "TCliError.h"
#include "TEffectEngine.h"
#include "TEffectInstance.h"
#include "TProgress.h"

#include <algorithm>
#include <cstdio>

namespace quillorn
{

TAnalyser::TAnalyser(const TOptions& options, std::vector<TParameterWrite> writes)
    : FOptions(options), FWrites(std::move(writes))
{
}

std::vector<TAnalysisFrame> TAnalyser::Run()
{
    TAudioReader reader(FOptions.Input);
    TEffectEngine engine;
    for (const TParameterWrite& w : FWrites)
        engine.SetParameter(w.Index, w.Value);
    const TWaveFormatEx format = TEffectInstance::WaveFormat(true, 1, reader.SampleRate());
    engine.SetFormat(format);
    const double fs = reader.SampleRate();
    // The engine takes a frame as voiced only above a fifteenth of the
    // tracking threshold.
    const float threshold = engine.GetParameter(0) / 15.0f;
    const int32_t block = engine.BlockLength();

    const int32_t channels = reader.Channels();
    std::vector<float> fileData(static_cast<size_t>(block) * static_cast<size_t>(channels));
    std::vector<float> mono(static_cast<size_t>(block));
    std::vector<TAnalysisFrame> frames;
    TProgress progress("analysing", reader.DeclaredFrames());
    engine.Start();
    int64_t blockStart = 0;
    for (;;)
    {
        if (Interrupted())
            throw TCliError("interrupted");
        // Every call must carry exactly one block; the last is filled up with silence.
        int64_t n = 0;
        while (n < block)
        {
            const int64_t got = reader.Read(fileData.data() + n * channels, block - n);
            if (got == 0)
                break;
            n += got;
        }
        if (n == 0)
            break;
        for (int64_t i = 0; i < block; ++i)
            mono[static_cast<size_t>(i)] = i < n ? fileData[static_cast<size_t>(i * channels)] : 0;
        engine.Transform(mono.data(), block);
        for (int32_t k = 1; k <= engine.PointCount(); ++k)
        {
            const tControlPoint& p = engine.ControlPoint(k);
            const int64_t at = blockStart + p.Position;
            if (at >= blockStart + n && n < block)
                break; // in the silence after the end
            TAnalysisFrame f;
            f.Time = static_cast<double>(at) / fs;
            f.Level = p.Level;
            f.Period = p.Period;
            f.Pitch = p.Period > 0.0f && p.Level > threshold ? fs / p.Period : 0.0;
            frames.push_back(f);
        }
        blockStart += n;
        progress.Update(blockStart);
        if (n < block)
            break;
    }
    reader.CheckComplete();
    engine.Stop();
    progress.Finish();
    return frames;
}

std::string TAnalyser::CsvLine(const TAnalysisFrame& f)
{
    char line[160];
    std::snprintf(line, sizeof(line), "%.6f,%.3f,%.6f,%.3f\n", f.Time, f.Pitch, f.Level, f.Period);
    return line;
}

TAnalysisSummary TAnalysisSummary::Of(const std::vector<TAnalysisFrame>& frames)
{
    TAnalysisSummary s;
    s.Frames = static_cast<int64_t>(frames.size());
    std::vector<double> voiced;
    for (const TAnalysisFrame& f : frames)
        if (f.Pitch > 0.0)
            voiced.push_back(f.Pitch);
    if (frames.empty() || voiced.empty())
        return s;
    s.VoicedShare = static_cast<double>(voiced.size()) / static_cast<double>(frames.size());
    std::sort(voiced.begin(), voiced.end());
    const size_t mid = voiced.size() / 2;
    s.MedianPitch = voiced.size() % 2 == 1 ? voiced[mid] : (voiced[mid - 1] + voiced[mid]) / 2.0;
    s.LowestPitch = voiced.front();
    s.HighestPitch = voiced.back();
    return s;
}

std::string TAnalysisSummary::Describe(const std::string& input) const
{
    char line[512];
    if (MedianPitch > 0.0)
        std::snprintf(line, sizeof(line),
                      "%s: %lld frames, %.1f%% voiced, median pitch %.1f Hz, range %.1f to %.1f Hz",
                      input.c_str(), static_cast<long long>(Frames), VoicedShare * 100.0,
                      MedianPitch, LowestPitch, HighestPitch);
    else
        std::snprintf(line, sizeof(line), "%s: %lld frames, none voiced", input.c_str(),
                      static_cast<long long>(Frames));
    return line;
}

} // namespace quillorn
