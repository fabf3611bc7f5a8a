/*
 * Sets up, runs and winds down one live session on the calling thread. The server's rate and
 * period size the engine, the settings are written into its effect, and only then is the session
 * made over client and engine, with a window if one is wanted and can be shown. One loop then
 * pumps the window and redraws the status until a signal, the window's closing or the session's
 * end stops it. Once the session has stopped, the settings are printed and, if asked, saved; a
 * session failure is thrown last.
 */
#include "LiveCommand.h"

#include "EffectFacts.h"
#include "Interruption.h"
#include "TCliError.h"
#include "TEditorWindow.h"
#include "TJackClient.h"
#include "TLiveEngine.h"
#include "TLiveSession.h"
#include "TLiveStatusLine.h"
#include "TLiveWindow.h"
#include "TOutputFile.h"
#include "params/FactoryPresets.h"
#include "params/ParamValue.h"
#include "params/SettingsText.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace quillorn
{

namespace
{

// How often the main thread looks at the session and redraws the status,
// and how often it delivers the window's events.
constexpr int StatusIntervalMs = 100;
// Short enough for several passes to the window between two status redraws: 100 / 15 gives about
// six.
constexpr int WindowIntervalMs = 15;

void Say(const std::string& line)
{
    // Messages go to standard error, which leaves standard output to the settings text when it is
    // redirected.
    std::fprintf(stderr, "quillorn live: %s\n", line.c_str());
}

// The factory preset whose values the effect holds, as the editor would show
// it on the LCD after connecting: 0 when the settings are no preset's.
int32_t MatchingPreset(const tParams& params)
{
    // All values must be equal for a match, and the first matching preset wins. Presets count from
    // 1, which leaves 0 free for no match.
    const TParamValues values = ParamValuesOf(params);
    for (int32_t i = 1; i <= FactoryPresetCount; ++i)
    {
        // A new object for each preset, so that no value of the one before carries over.
        tParams preset;
        preset.LoadFromText(FactoryPresetText(i));
        if (ParamValuesOf(preset) == values)
            return i;
    }
    return 0;
}

// The LCD without an editor window: the shortage message while it lasts,
// else the preset's name (or nothing).
std::string LcdText(const tFixedLatencyEffect& effect, const std::string& presetName)
{
    if (const int32_t shortBlock = effect.ShortBlockLength(); shortBlock > 0)
        return "Buffers too small (" + std::to_string(shortBlock) + ")";
    return presetName;
}

// The factor 1000.0 makes the product a double before the division: 1024 frames at 48000 Hz give
// "21.3 ms".
std::string Milliseconds(int32_t frames, int32_t rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", 1000.0 * frames / rate);
    return text;
}

void WriteSettings(const std::string& text, const std::string& path)
{
    TOutputFile file(path, "--save");
    file.Open();
    const std::string line = text + "\n";
    // The final newline is written with the text in one call, and Commit follows only when the
    // whole line has been handed over.
    file.Write(line.data(), line.size());
    file.Commit();
}

} // namespace

int RunLive(const TOptions& options, const std::vector<TParameterWrite>& writes)
{
    const std::string name = options.ClientName.empty() ? "quillorn" : options.ClientName;
    TJackClient::CheckName(name, "--name");
    // A --save that cannot be written is refused before anything starts.
    if (!options.Save.empty())
        TOutputFile check(options.Save, "--save");

    TJackClient::QuietLibrary();
    TJackClient client(name, !options.ClientName.empty());
    // Rate and period are the server's, so the engine can be built only once the client is open.
    const auto rate = static_cast<int32_t>(jack_get_sample_rate(client.Handle()));
    const auto period = static_cast<int32_t>(jack_get_buffer_size(client.Handle()));

    TLiveEngine engine(rate, period);
    tFixedLatencyEffect& effect = engine.Effect();
    for (const TParameterWrite& w : writes)
        effect.SetParameter(w.Index, w.Value);
    // Beside the parameters: not in the settings printed at the end.
    effect.Effect().SetPitchDetector(options.RobustDetector ? pdRobust : pdAsParameters);
    // Matched after the settings writes, so a preset changed by a single parameter gives 0 and an
    // empty name.
    const int32_t preset = MatchingPreset(effect.Effect().Params());
    const std::string presetName = preset > 0 ? FactoryPresetName(preset) : std::string();

    effect.SetNoteSettings(options.Midi.Follower);
    // Declared after the client and the engine it is given and before the window, so that
    // destruction runs in reverse: window, session, engine, client.
    TLiveSession session(client, engine);
    std::unique_ptr<TLiveWindow> window;
    if (!options.NoWindow)
    {
        window = std::make_unique<TLiveWindow>(effect.Effect(), preset);
        if (!window->OnScreen())
        {
            Say("note: no X display can be reached (is DISPLAY set?); going on without the "
                "editor window, as with --no-window");
            // From here on a null window selects the same paths as --no-window.
            window.reset();
        }
    }
    const int32_t latency = engine.Latency();
    Say("client '" + client.Name() + "' at " + std::to_string(rate) + " Hz, " +
        std::to_string(period) + " frames a period; latency " + std::to_string(latency) +
        " frames (" + Milliseconds(latency, rate) + ")");
    if (const std::string advice = SampleRateAdvice(rate); !advice.empty())
        Say(advice);
    if (options.RobustDetector)
        Say("pitch detector: robust");
    Say("input " + session.InputName() + ", outputs " + session.OutputName(0) + " and " +
        session.OutputName(1));
    Say("notes on " + session.MidiName() + ", MIDI channel " +
        std::to_string(options.Midi.Follower.Channel) + ", bend range " +
        std::to_string(options.Midi.Follower.BendRange) + " semitones");
    if (options.Connect)
        for (const std::string& line : session.ConnectPhysical())
            Say(line);
    Say(window != nullptr ? "Ctrl-C or closing the window ends it and prints the settings"
                          : "Ctrl-C ends it and prints the settings");

    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope ends the status line before the summary is written.
        TLiveStatusLine status(true);
        TLiveStatus shown;
        // The values last shown, so that the window's edits are listed above
        // the status line as they come.
        std::array<float, ParamCount> listed{};
        // Starts from the values in force, so that only later edits are listed.
        for (int32_t i = 0; i < ParamCount; ++i)
            listed[static_cast<size_t>(i)] = effect.GetParameter(i);
        // Due at once: the first pass draws the status without waiting.
        auto next = std::chrono::steady_clock::now();
        while (!Interrupted() && session.Ended().empty())
        {
            // Pumped on every pass, ahead of the time check, so that the window keeps responding
            // between redraws.
            if (window != nullptr && !window->Pump())
                break;
            if (std::chrono::steady_clock::now() < next)
            {
                // With no descriptors poll is a plain sleep. A signal cuts it short, so the loop
                // condition sees the interruption without waiting out the interval.
                poll(nullptr, 0, WindowIntervalMs);
                continue;
            }
            // Counted from now rather than from the old deadline, so that a late pass is not
            // followed by a burst of redraws.
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(StatusIntervalMs);
            engine.CollectRetired();
            if (window != nullptr && status.Shown())
                for (int32_t i = 0; i < ParamCount; ++i)
                {
                    const float value = effect.GetParameter(i);
                    float& last = listed[static_cast<size_t>(i)];
                    if (value == last)
                        continue;
                    last = value;
                    // The status line is taken away first so that the edit gets a line of its own;
                    // Draw below puts it back in the same pass.
                    status.Erase();
                    std::printf("%s\n", TEditorWindow::Describe(i, value).c_str());
                }
            shown.PitchHz = effect.PitchHz();
            shown.MiddleA = effect.Effect().Params().Typed<piMiddleA>();
            shown.InputPeak = engine.TakeInputPeak();
            shown.Lcd = window != nullptr ? window->LcdText() : LcdText(effect, presetName);
            shown.Collecting =
                window != nullptr ? window->AccumulationShown() : effect.Collecting();
            shown.Xruns = session.Xruns();
            shown.Load = session.CpuLoad();
            status.Draw(shown);
            if (window == nullptr)
                poll(nullptr, 0, StatusIntervalMs);
        }
        // Notes are ended before the session stops, and the window goes only after that, while the
        // effect it was given still exists.
        session.EndNotes();
        session.Stop();
        window.reset();
    }
    const std::string ended = session.Ended();
    // The signal ended the run as asked; a further one may interrupt what
    // follows.
    ResetInterruption();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char summary[160];
    std::snprintf(summary, sizeof summary, "played %.1f s; %lld xrun%s", seconds,
                  static_cast<long long>(session.Xruns()), session.Xruns() == 1 ? "" : "s");
    Say(summary);
    if (const int64_t n = engine.NonFiniteSamples(); n > 0)
        Say(std::to_string(n) + " input sample" + (n == 1 ? "" : "s") +
            " not finite (NaN or infinity), given to the effect as 0");

    // Formatted after the session has stopped and the window is gone, so the text holds the last
    // edits.
    const std::string settings = FormatSettingsText(effect.Effect().Params());
    std::printf("%s\n", settings.c_str());
    // Flushed before saving, so that the settings have left the buffer even if writing the file
    // throws.
    std::fflush(stdout);
    if (!options.Save.empty())
    {
        WriteSettings(settings, options.Save);
        Say("settings saved to '" + options.Save + "'");
    }
    if (!ended.empty())
        throw TCliError(ended);
    return 0;
}

} // namespace quillorn
