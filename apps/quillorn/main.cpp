// quillorn: a command-line host of the plug-in library. It renders audio files
// through the effect, reports what the effect hears, plays it live as a JACK
// client, and lists its presets and identity. Every failure ends with one
// line on standard error and a non-zero exit status.

#include "EditorCommands.h"
#include "InfoCommands.h"
#include "Interruption.h"
#ifdef QUILLORN_LIVE
#include "LiveCommand.h"
#endif
#include "QuillornLibrary.h"
#include "TAnalyser.h"
#include "TAnalysisSummary.h"
#include "TCliError.h"
#include "TCommandLine.h"
#include "TEffectEngine.h"
#include "TEffectInstance.h"
#include "TMidiOutput.h"
#include "TOutputFile.h"
#include "TRenderer.h"
#include "TSettingsResolver.h"

#include <sndfile.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace quillorn;

namespace
{

void LoadLibrary(TQuillornLibrary& library, const TOptions& options)
{
    const std::string path = options.Library.empty() ? TQuillornLibrary::ExecutableFolder() +
                                                           TQuillornLibrary::DefaultFileName()
                                                     : options.Library;
    if (!library.Load(path))
        throw TCliError("library: " + library.Error());
}

// Notes on how --set values were read, on standard error.
std::vector<TParameterWrite> ResolveSettings(const TOptions& options)
{
    std::vector<std::string> notes;
    std::vector<TParameterWrite> writes = TSettingsResolver::Resolve(options.Settings, &notes);
    if (!options.Quiet)
        for (const std::string& note : notes)
            std::fprintf(stderr, "quillorn: note: %s\n", note.c_str());
    return writes;
}

int Render(const TOptions& options)
{
    std::vector<TParameterWrite> writes = ResolveSettings(options);
    TRenderer::CheckDistinct(options.Input, options.Output);
    // The exports carry the 26 parameters only: the robust detector needs the
    // program's own engine, and the library is then not loaded at all.
    TQuillornLibrary library;
    std::unique_ptr<TStreamedEffect> effect;
    if (options.RobustDetector)
    {
        auto engine = std::make_unique<TEffectEngine>();
        engine->SetRobustDetector(true);
        effect = std::move(engine);
    }
    else
    {
        LoadLibrary(library, options);
        effect = std::make_unique<TEffectInstance>(library.Exports());
    }
    TRenderer renderer(*effect, options, std::move(writes));
    const TRenderResult result = renderer.Run();
    // With the audio on standard output the summary goes to standard error.
    if (!options.Quiet)
        std::fprintf(options.Output == "-" ? stderr : stdout, "%s\n",
                     TRenderer::Describe(options.Output, result).c_str());
    return 0;
}

int Analyse(const TOptions& options)
{
    std::unique_ptr<TOutputFile> csv;
    if (!options.Csv.empty())
    {
        TRenderer::CheckDistinct(options.Input, options.Csv);
        csv = std::make_unique<TOutputFile>(options.Csv, "--csv");
    }
    std::unique_ptr<TMidiOutput> midi;
    if (!options.Midi.Path.empty())
        midi = std::make_unique<TMidiOutput>(options);
    TAnalyser analyser(options, ResolveSettings(options), midi ? midi->Listener() : nullptr);
    const std::vector<TAnalysisFrame> frames = analyser.Run();
    std::string summary = TAnalysisSummary::Of(frames).Describe(options.Input);
    for (const std::string& note : analyser.Notes())
        summary += "\n  " + note;
    if (csv)
        TAnalyser::WriteCsv(frames, *csv);
    if (midi)
    {
        midi->Write();
        summary += "\n  " + midi->Describe();
    }
    // With the frames or the notes on standard output the summary goes to
    // standard error.
    if (!options.Quiet)
        std::fprintf(options.Csv == "-" || options.Midi.Path == "-" ? stderr : stdout, "%s\n",
                     summary.c_str());
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    const TOptions options = TCommandLine::Parse(args);
    if (options.Command == "help")
    {
        std::fputs(TCommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (options.Command == "version")
    {
        std::printf("quillorn %s (%s)\n", QUILLORN_VERSION, sf_version_string());
        return 0;
    }
    if (options.Command == "presets")
        return RunPresets(options.ShowText);
    if (options.Command == "analyse")
        return Analyse(options);
    if (options.Command == "snapshot")
        return RunSnapshot(options);
    if (options.Command == "editor")
        return RunEditor(options);
    if (options.Command == "live")
#ifdef QUILLORN_LIVE
        return RunLive(options, ResolveSettings(options));
#else
        throw TCliError("live: this build of quillorn has no JACK support");
#endif
    if (options.Command == "info")
    {
        const std::vector<TParameterWrite> writes = ResolveSettings(options);
        TQuillornLibrary library;
        LoadLibrary(library, options);
        return RunInfo(library.Exports(), writes);
    }
    return Render(options);
}

// A run ended by a signal: one line, and 128 + its number.
int Interruption()
{
    std::fflush(stdout);
    const int signal = InterruptSignal();
    const char* name = signal == SIGINT    ? "SIGINT (Ctrl-C)"
                       : signal == SIGTERM ? "SIGTERM"
                       : signal == SIGHUP  ? "SIGHUP (the terminal closed)"
                       : signal == SIGQUIT ? "SIGQUIT"
                                           : "a signal";
    std::fprintf(stderr, "quillorn: interrupted by %s; nothing unfinished was left behind\n", name);
    return InterruptExitStatus();
}

} // namespace

int main(int argc, char** argv)
{
    InstallInterruptHandlers();
    try
    {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const TCliError& e)
    {
        if (Interrupted())
            return Interruption();
        std::fflush(stdout);
        std::fprintf(stderr, "quillorn: %s\n", e.what());
        return e.ExitCode();
    }
    catch (const std::exception& e)
    {
        if (Interrupted())
            return Interruption();
        std::fflush(stdout);
        std::fprintf(stderr, "quillorn: %s\n", e.what());
        return ExitFailure;
    }
}
