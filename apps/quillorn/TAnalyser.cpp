/*
 * Streams an audio file through the effect engine in whole blocks and turns the control points of
 * each block into timed frames. The reader delivers interleaved samples, the effect input reduces
 * them to one channel, and the engine analyses that channel; a listener, if given, sees the engine
 * after each block. The engine must have its parameters and format before its block length is
 * asked for and it is started. The CSV functions work on the finished frames alone.
 */
#include "TAnalyser.h"

#include "EffectFacts.h"
#include "Interruption.h"
#include "TAudioReader.h"
#include "TCliError.h"
#include "TEffectEngine.h"
#include "TEffectInput.h"
#include "TEffectInstance.h"
#include "TProgress.h"

#include <algorithm>
#include <cstdio>

namespace quillorn
{

// The options are kept by reference and the listener as a plain pointer, so both must outlive the
// analyser. The listener may be null.
TAnalyser::TAnalyser(const TOptions& options, std::vector<TParameterWrite> writes,
                     TAnalysisListener* listener)
    : FOptions(options), FWrites(std::move(writes)), FListener(listener)
{
}

std::vector<TAnalysisFrame> TAnalyser::Run()
{
    TAudioReader reader(FOptions.Input);
    TEffectInput input(FOptions, reader.Channels());
    if (const std::string advice = SampleRateAdvice(reader.SampleRate());
        !advice.empty() && !FOptions.Quiet)
        std::fprintf(stderr, "quillorn: %s\n", advice.c_str());
    TEffectEngine engine;
    engine.SetRobustDetector(FOptions.RobustDetector);
    for (const TParameterWrite& w : FWrites)
        engine.SetParameter(w.Index, w.Value);
    // One channel whatever the file has, since the input stage has already picked or mixed the
    // channels.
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
    TProgress progress("analysing", reader.DeclaredFrames(), !FOptions.Quiet);
    engine.Start();
    int64_t blockStart = 0;
    for (;;)
    {
        if (Interrupted())
            throw TCliError("interrupted");
        // Every call must carry exactly one block; the last is filled up with silence.
        int64_t n = 0;
        // Gathers a full block unless the file ends. With blocks of 1024, a file of 2500 frames
        // gives 1024, 1024 and 452, the last followed by 572 zeros.
        while (n < block)
        {
            const int64_t got = reader.Read(fileData.data() + n * channels, block - n);
            if (got == 0)
                break;
            n += got;
        }
        // A file whose length is an exact multiple of the block ends here, without an extra block
        // of silence.
        if (n == 0)
            break;
        input.Take(fileData.data(), n, mono.data());
        std::fill(mono.begin() + n, mono.end(), 0.0f);
        engine.Transform(mono.data(), block);
        if (FListener)
            FListener->Block(engine, blockStart);
        // Control points are numbered from 1.
        for (int32_t k = 1; k <= engine.PointCount(); ++k)
        {
            const tControlPoint& p = engine.ControlPoint(k);
            const int64_t at = blockStart + p.Position;
            // Only a filled-up block is cut: with n = 452 a point at position 500 is dropped, and
            // the break relies on positions that rise with k.
            if (at >= blockStart + n && n < block)
                break; // in the silence after the end
            TAnalysisFrame f;
            f.Time = static_cast<double>(at) / fs;
            f.Level = p.Level;
            f.Period = p.Period;
            // The period is tested first, so a zero never reaches the division. A period of 200
            // samples at 48000 Hz gives 240 Hz.
            f.Pitch = p.Period > 0.0f && p.Level > threshold ? fs / p.Period : 0.0;
            frames.push_back(f);
        }
        blockStart += n;
        progress.Update(blockStart);
        if (n < block)
            break;
    }
    // Checked before Finish, so that the listener is not told of a normal end when the file was
    // cut short.
    reader.CheckComplete();
    if (FListener)
        FListener->Finish(engine, blockStart);
    engine.Stop();
    progress.Finish();
    for (const std::string& note : {input.Describe(), input.SilenceHint(), input.NonFiniteNote()})
        if (!note.empty())
            FNotes.push_back(note);
    return frames;
}

// Fixed decimals: time 0.5, pitch 240, level 0.25 and period 200 give
// "0.500000,240.000,0.250000,200.000".
std::string TAnalyser::CsvLine(const TAnalysisFrame& f)
{
    char line[160];
    std::snprintf(line, sizeof(line), "%.6f,%.3f,%.6f,%.3f\n", f.Time, f.Pitch, f.Level, f.Period);
    return line;
}

void TAnalyser::WriteCsv(const std::vector<TAnalysisFrame>& frames, TOutputFile& output)
{
    output.Open();
    std::string text;
    for (const TAnalysisFrame& f : frames)
    {
        text += CsvLine(f);
        // Lines are collected to about 64 KiB for each write; what remains goes out after the
        // loop, before Commit.
        if (text.size() >= 65536)
        {
            output.Write(text.data(), text.size());
            text.clear();
        }
    }
    output.Write(text.data(), text.size());
    output.Commit();
}

} // namespace quillorn
