/*
 * Carries out the two commands that show the editor. Both turn the settings steps into parameter
 * writes through Resolve; the snapshot then draws, encodes and saves a picture, while the live
 * editor loads the effect library, applies the writes and runs its window until it ends. Failures
 * found here leave as exceptions, so a return value of 0 means success.
 */
#include "EditorCommands.h"

#include "Interruption.h"
#include "QuillornLibrary.h"
#include "TCliError.h"
#include "TEditorSnapshot.h"
#include "TEditorWindow.h"
#include "TOutputFile.h"
#include "TPngEncoder.h"
#include "TSettingsResolver.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quillorn
{

namespace
{

// Notes go to stderr, which keeps them out of a picture written to standard output. With quiet set
// they are dropped, but the steps are resolved just the same.
std::vector<TParameterWrite> Resolve(const std::vector<TSettingStep>& steps, bool quiet)
{
    std::vector<std::string> notes;
    std::vector<TParameterWrite> writes = TSettingsResolver::Resolve(steps, &notes);
    if (!quiet)
        for (const std::string& note : notes)
            std::fprintf(stderr, "quillorn: note: %s\n", note.c_str());
    return writes;
}

} // namespace

int RunSnapshot(const TOptions& options)
{
    if (options.Output.empty())
        throw UsageError("snapshot: no output file given; add -o OUT.png");
    // A leading preset is pressed on the editor; the rest come as a host's
    // parameter changes.
    int32_t preset = 0;
    // A copy, since the leading preset is taken out of it. Only the first step is treated so: for
    // preset, key, preset, the last two remain and are resolved as writes. Without a leading
    // preset the number stays 0.
    std::vector<TSettingStep> rest = options.Settings;
    if (!rest.empty() && rest.front().Kind == TSettingStep::skPreset)
    {
        preset = TSettingsResolver::FindPreset(rest.front().Argument);
        rest.erase(rest.begin());
    }
    const std::vector<TParameterWrite> writes = Resolve(rest, options.Quiet);
    TOutputFile out(options.Output, "output");
    const TEditorPicture picture = TEditorSnapshot::Take(preset, writes, options.Collecting);
    const std::vector<uint8_t> png =
        TPngEncoder::Encode(picture.Width, picture.Height, picture.Rgb);
    // Opened only when the picture is drawn and encoded, so a failure in either comes before the
    // output is touched.
    out.Open();
    out.Write(png.data(), png.size());
    out.Commit();
    // On standard output this line would end up among the PNG's bytes.
    if (!options.Quiet && !out.StandardOutput())
        std::printf("%s: the editor, %d x %d\n", out.TargetPath().c_str(), picture.Width,
                    picture.Height);
    return 0;
}

int RunEditor(const TOptions& options)
{
    const std::vector<TParameterWrite> writes = Resolve(options.Settings, options.Quiet);
    const std::string path = options.Library.empty() ? TQuillornLibrary::ExecutableFolder() +
                                                           TQuillornLibrary::DefaultFileName()
                                                     : options.Library;
    // Declared before the window, which uses its exports, so that it is destroyed after it.
    TQuillornLibrary library;
    if (!library.Load(path))
        throw TCliError("library: " + library.Error());
    TEditorWindow window(library.Exports());
    // Applied before Show, so the window opens with the settings in place.
    for (const TParameterWrite& w : writes)
        window.SetParameter(w.Index, w.Value);
    window.Show();
    std::printf("The editor is open: close its window or press Ctrl-C to end. Parameter changes "
                "as the host sees them:\n");
    // Without the flush, output sent to a pipe or file could sit in the buffer while the window is
    // open.
    std::fflush(stdout);
    window.Run([] { return Interrupted(); },
               [](const std::string& line)
               {
                   std::printf("%s\n", line.c_str());
                   std::fflush(stdout);
               });
    // Ended by a signal: main reports it and ends with its status.
    if (Interrupted())
        throw TCliError("editor: interrupted");
    return 0;
}

} // namespace quillorn
