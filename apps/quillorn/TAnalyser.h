#pragma once
// The analyse command: runs the engine's own analysis on what the effect
// hears of an audio file (one channel or the mix, TEffectInput) and reports, for every analysis
// frame, what the effect heard: time, pitch after scale snapping (0 when unvoiced), level and
// period, in the detection mode the settings choose. The exports do not report the analysis, so
// this command drives the engine class directly, in fixed blocks of its block length. Thread: the
// main thread.

#include "TAnalysisListener.h"
#include "TOptions.h"
#include "TOutputFile.h"
#include "TSettingsResolver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

// One analysis frame.
struct TAnalysisFrame
{
    double Time = 0.0;   // seconds from the start of the file
    double Pitch = 0.0;  // Hz; 0 when no pitch or the frame is below the threshold
    double Level = 0.0;  // 0..1
    double Period = 0.0; // samples
};

class TAnalyser
{
public:
    // listener, if any, follows the analysis block by block.
    TAnalyser(const TOptions& options, std::vector<TParameterWrite> writes,
              TAnalysisListener* listener = nullptr);

    // Throws a TCliError on any failure.
    std::vector<TAnalysisFrame> Run();

    // Further lines for the summary after Run (what the effect heard, samples
    // replaced), each a sentence.
    const std::vector<std::string>& Notes() const noexcept { return FNotes; }

    // The CSV line of a frame: time, pitch, level, period, without a header
    // so that pitch-evaluation tools read the file as it is.
    static std::string CsvLine(const TAnalysisFrame& frame);
    // All frames as CSV to an output (a file, a device or standard output).
    static void WriteCsv(const std::vector<TAnalysisFrame>& frames, TOutputFile& output);

private:
    const TOptions& FOptions;
    std::vector<TParameterWrite> FWrites;
    std::vector<std::string> FNotes;
    TAnalysisListener* FListener = nullptr;
};

} // namespace quillorn
