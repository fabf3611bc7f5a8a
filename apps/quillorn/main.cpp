// quillorn: a command-line host of the plug-in library. It renders audio files
// through the effect, reports what the effect hears, and lists its presets and
// identity. Every failure ends with one line on standard error and a non-zero
// exit status.

#include "InfoCommands.h"
#include "Interruption.h"
#include "QuillornLibrary.h"
#include "TAnalyser.h"
#include "TAnalysisSummary.h"
#include "TCliError.h"
#include "TCommandLine.h"
#include "TRenderer.h"
#include "TSettingsResolver.h"

#include <cstdio>
#include <exception>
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

int Render(const TOptions& options)
{
    std::vector<TParameterWrite> writes = TSettingsResolver::Resolve(options.Settings);
    TRenderer::CheckDistinct(options.Input, options.Output);
    TQuillornLibrary library;
    LoadLibrary(library, options);
    TRenderer renderer(library.Exports(), options, std::move(writes));
    const TRenderResult result = renderer.Run();
    std::printf("%s\n", TRenderer::Describe(options.Output, result).c_str());
    return 0;
}

int Analyse(const TOptions& options)
{
    if (!options.Csv.empty() && options.Csv != "-")
        TRenderer::CheckDistinct(options.Input, options.Csv);
    TAnalyser analyser(options, TSettingsResolver::Resolve(options.Settings));
    const std::vector<TAnalysisFrame> frames = analyser.Run();
    const std::string summary = TAnalysisSummary::Of(frames).Describe(options.Input);
    if (!options.Csv.empty())
        TAnalyser::WriteCsv(frames, options.Csv);
    // With the frames on standard output the summary goes to standard error.
    std::fprintf(options.Csv == "-" ? stderr : stdout, "%s\n", summary.c_str());
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    const TOptions options = TCommandLine::Parse(args);
    if (options.Command == "help")
    {
        std::fputs(TCommandLine::Usage(), stdout);
        return 0;
    }
    if (options.Command == "presets")
        return RunPresets(options.ShowText);
    if (options.Command == "analyse")
        return Analyse(options);
    if (options.Command == "info")
    {
        TQuillornLibrary library;
        LoadLibrary(library, options);
        return RunInfo(library.Exports());
    }
    return Render(options);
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
        std::fflush(stdout);
        std::fprintf(stderr, "quillorn: %s\n", e.what());
        return e.ExitCode();
    }
    catch (const std::exception& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "quillorn: %s\n", e.what());
        return ExitFailure;
    }
}
