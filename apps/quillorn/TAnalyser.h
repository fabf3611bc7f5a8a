#pragma once
// The analyse command: runs the engine's own analysis on the first channel of
// an audio file and reports, for every analysis frame, what the effect heard:
// time, pitch after scale snapping (0 when unvoiced), level and period, in the
// detection mode the settings choose. The exports do not report the analysis,
// so this command drives the engine class directly, in fixed blocks of its
// block length. Thread: the main thread.

#include "TOptions.h"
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
    TAnalyser(const TOptions& options, std::vector<TParameterWrite> writes);

    // Throws a TCliError on any failure.
    std::vector<TAnalysisFrame> Run();

    // The CSV line of a frame: time, pitch, level, period, without a header
    // so that pitch-evaluation tools read the file as it is.
    static std::string CsvLine(const TAnalysisFrame& frame);
    // All frames as CSV to a file, or to standard output for "-". A file is
    // written aside and renamed when complete.
    static void WriteCsv(const std::vector<TAnalysisFrame>& frames, const std::string& path);

private:
    const TOptions& FOptions;
    std::vector<TParameterWrite> FWrites;
};

} // namespace quillorn
