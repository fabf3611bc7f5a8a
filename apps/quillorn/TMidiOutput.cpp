/*
 * Ties one analysis run to the MIDI file that comes out of it. The constructor vets the path
 * before any audio is processed, the analysis then feeds the recorder through its listener
 * interface, and the collected events go to the output once the run is over. The recorder's end
 * time and last events are set when the analysis finishes, so writing has to wait until then. The
 * options are held by reference and must outlive the object.
 */
#include "TMidiOutput.h"

#include "TCliError.h"
#include "TMidiFile.h"
#include "TRenderer.h"

namespace quillorn
{

namespace
{

// Runs inside the constructor's initialiser list, so a clash throws before the output or the
// recorder is built.
const std::string& CheckedPath(const TOptions& options)
{
    const std::string& path = options.Midi.Path;
    TRenderer::CheckDistinct(options.Input, path);
    // An empty CSV path means no CSV was asked for and cannot clash. Two "-" paths do clash, since
    // both would share standard output.
    if (!options.Csv.empty() && options.Csv == path)
        throw UsageError(path == "-" ? "--csv and --midi cannot both go to standard output"
                                     : "--csv and --midi name the same file '" + path +
                                           "'; give two files");
    return path;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TMidiOutput::TMidiOutput(const TOptions& options)
    : FOptions(options), FOutput(CheckedPath(options), "--midi"),
      FRecorder(options.Midi.Follower, options.Midi.Align)
{
}

void TMidiOutput::Write()
{
    TMidiFile::Write(FRecorder.Events(), FRecorder.SampleRate(), FRecorder.End(),
                     FileName(FOptions.Input), FOutput);
}

std::string TMidiOutput::Describe() const
{
    const tNoteFollowerSettings& s = FOptions.Midi.Follower;
    const int32_t notes = FRecorder.NoteCount();
    // Without alignment the latency is one effect block plus any spectral lag: a block of 512 at
    // rate factor 1 with the spectral stage running gives 512 + 640 = 1152 samples.
    const std::string timing = FOptions.Midi.Align
                                   ? "lined up with the input"
                                   : "lined up with render's output (" +
                                         std::to_string(FRecorder.Latency()) + " samples late)";
    return "MIDI: " + std::to_string(notes) + (notes == 1 ? " note" : " notes") + " on channel " +
           std::to_string(s.Channel) + ", bend range " + std::to_string(s.BendRange) +
           " semitones, " + timing + ", " +
           (FOutput.StandardOutput() ? "on standard output" : "in '" + FOutput.Path() + "'");
}

} // namespace quillorn
