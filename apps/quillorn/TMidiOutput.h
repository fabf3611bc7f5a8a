#pragma once
// The analyse command's MIDI file: where it goes (checked before the
// analysis runs), the recorder that follows the analysis, and the file
// written after it. Thread: the main thread.

#include "TMidiRecorder.h"
#include "TOptions.h"
#include "TOutputFile.h"

#include <string>

namespace quillorn
{

class TMidiOutput
{
public:
    // Checks options.Midi.Path against the input and the CSV output; throws
    // a TCliError (a usage error for a clash).
    explicit TMidiOutput(const TOptions& options);

    TAnalysisListener* Listener() noexcept { return &FRecorder; }

    // After the analysis: writes the file (aside, then renamed into place).
    void Write();
    // One line for the summary: how many notes went where, and how they
    // are timed.
    std::string Describe() const;

private:
    const TOptions& FOptions;
    TOutputFile FOutput;
    TMidiRecorder FRecorder;
};

} // namespace quillorn
