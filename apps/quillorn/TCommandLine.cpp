/*
 * Turns the program's arguments into a TOptions and holds the help text. Parse settles the command
 * first, because RulesFor gives each command its own table of options, and that table decides
 * whether an argument is accepted and whether it takes a value. Values are then converted by the
 * small Parse functions or stored as text, and checks that involve several options run after the
 * loop, so the order of options does not matter to them. Problems with the command line are thrown
 * as usage errors that name the option and what is allowed.
 */
#include "TCommandLine.h"

#include "EffectFacts.h"
#include "TCliError.h"
#include "TMidiOptions.h"

#include <charconv>
#include <set>

namespace quillorn
{

namespace
{

// What the argument loop must know of an option before it looks at the meaning: whether it exists
// for the command and whether a value belongs to it.
struct TOptionRule
{
    // Only the pointer is kept, so the text must live as long as the tables, which last for the
    // whole run. Dashes are included, and names are compared whole.
    const char* Name;
    bool TakesValue;
};

// The options each command takes.
const std::vector<TOptionRule>& RulesFor(const std::string& command)
{
    // The tables are static because Parse keeps a reference to one and a pointer into it. Each
    // spelling needs its own row: "-o" and "--output" are unrelated names here, and only the
    // branches in Parse treat them alike. An option added to a table also needs a branch there, or
    // it would be accepted and have no effect.
    static const std::vector<TOptionRule> render = {
        {"-o", true},        {"--output", true},        {"--type", true},
        {"--preset", true},  {"--settings", true},      {"--settings-file", true},
        {"--set", true},     {"--channel", true},       {"--mix", false},
        {"--block", true},   {"--sample-format", true}, {"--align", false},
        {"--library", true}, {"--quiet", false},        {"-q", false},
        {"--detector", true}};
    // Built once by the lambda on first use, since the MIDI options have to be appended at run
    // time.
    static const std::vector<TOptionRule> analyse = []
    {
        std::vector<TOptionRule> rules = {
            {"--csv", true}, {"--preset", true},  {"--settings", true}, {"--settings-file", true},
            {"--set", true}, {"--channel", true}, {"--mix", false},     {"--quiet", false},
            {"-q", false},   {"--detector", true}};
        // Names and value rules of the MIDI options come from TMidiOptions, which also parses
        // them, so they are not repeated here.
        for (const TMidiOptions::TRule& r : TMidiOptions::Rules(true))
            rules.push_back({r.Name, r.TakesValue});
        return rules;
    }();
    static const std::vector<TOptionRule> presets = {{"--text", false}};
    static const std::vector<TOptionRule> info = {{"--library", true},
                                                  {"--preset", true},
                                                  {"--settings", true},
                                                  {"--settings-file", true},
                                                  {"--set", true}};
    static const std::vector<TOptionRule> snapshot = {{"-o", true},
                                                      {"--output", true},
                                                      {"--preset", true},
                                                      {"--settings", true},
                                                      {"--settings-file", true},
                                                      {"--set", true},
                                                      {"--collecting", false},
                                                      {"--quiet", false},
                                                      {"-q", false}};
    static const std::vector<TOptionRule> editor = {
        {"--library", true}, {"--preset", true}, {"--settings", true}, {"--settings-file", true},
        {"--set", true},     {"--quiet", false}, {"-q", false}};
    // Same scheme as for analyse, but with the set of MIDI options that TMidiOptions gives for
    // false.
    static const std::vector<TOptionRule> live = []
    {
        std::vector<TOptionRule> rules = {
            {"--preset", true}, {"--settings", true},   {"--settings-file", true},
            {"--set", true},    {"--no-window", false}, {"--connect", false},
            {"--name", true},   {"--save", true},       {"--detector", true}};
        for (const TMidiOptions::TRule& r : TMidiOptions::Rules(false))
            rules.push_back({r.Name, r.TakesValue});
        return rules;
    }();
    static const std::vector<TOptionRule> none;
    if (command == "render")
        return render;
    if (command == "analyse")
        return analyse;
    if (command == "presets")
        return presets;
    if (command == "info")
        return info;
    if (command == "snapshot")
        return snapshot;
    if (command == "editor")
        return editor;
    if (command == "live")
        return live;
    return none;
}

// Joins the names in table order for the message about an unknown option, so the message follows
// the tables by itself.
std::string AllowedOptions(const std::vector<TOptionRule>& rules)
{
    std::string s;
    for (const TOptionRule& r : rules)
        s += (s.empty() ? "" : ", ") + std::string(r.Name);
    return s.empty() ? "none" : s;
}

// Parses into 64 bits so that a number too large for the result is still read as a number and
// reported as out of range, not as malformed. With the limits the help gives, 1 to 65536, "70000"
// and "-5" are out of range, while "512k" and "" are not whole numbers.
int32_t ParseBlock(const std::string& text)
{
    int64_t n = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces, accepts no plus sign and ignores the locale; ptr shows where it
    // stopped, so anything left over is found by comparing it with end.
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc() && ptr == end &&
         (n < TCommandLine::MinBlockFrames || n > TCommandLine::MaxBlockFrames)))
        throw UsageError("--block: " + text + " frames is out of range; give " +
                         std::to_string(TCommandLine::MinBlockFrames) + " to " +
                         std::to_string(TCommandLine::MaxBlockFrames));
    if (ec != std::errc() || ptr != end || text.empty())
        throw UsageError("--block: '" + text + "' is not a whole number of frames; give " +
                         std::to_string(TCommandLine::MinBlockFrames) + " to " +
                         std::to_string(TCommandLine::MaxBlockFrames));
    // The range check above has already bounded n, so narrowing loses nothing.
    return static_cast<int32_t>(n);
}

// Channels count from 1. As 0 is refused, a channel that was given is always above 0, which the
// check against --mix in Parse relies on. Whether the input has that many channels cannot be known
// here, as no file is opened while parsing.
int32_t ParseChannel(const std::string& text)
{
    int32_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // One message covers text, trailing characters, values below 1 and numbers too large for 32
    // bits.
    if (ec != std::errc() || ptr != end || n < 1)
        throw UsageError("--channel: '" + text +
                         "' is not a channel number; give 1 for the first channel, 2 for the "
                         "second, ...");
    return n;
}

// Exact, lower-case names only; "Float" is refused.
TSampleFormat ParseSampleFormat(const std::string& text)
{
    if (text == "float")
        return smpFloat32;
    if (text == "pcm16")
        return smpPCM16;
    throw UsageError("--sample-format: '" + text + "' is not a sample format; give float or pcm16");
}

// True means the robust detector. "default" gives false, so a later "--detector default" undoes an
// earlier "robust".
bool ParseDetector(const std::string& text)
{
    if (text == "robust")
        return true;
    if (text == "default")
        return false;
    throw UsageError("--detector: '" + text +
                     "' is not a pitch detector; give robust or default (the one ZCrossings "
                     "picks)");
}

} // namespace

// Reads the arguments from left to right, the first being the command and not the program's name.
// Settings options are collected in the order given, as steps, because later ones override earlier
// ones. Most other options simply keep their last value, but the output may be given only once.
// Nothing is opened or looked up for the settings here; preset names and settings texts are passed
// on as typed.
TOptions TCommandLine::Parse(const std::vector<std::string>& args)
{
    TOptions o;
    if (args.empty())
        throw UsageError("no command given; try 'quillorn help'");
    o.Command = args[0];
    // Help ignores whatever follows it, while version below refuses extra arguments.
    if (o.Command == "help" || o.Command == "--help" || o.Command == "-h")
    {
        o.Command = "help";
        return o;
    }
    if (o.Command == "--version" || o.Command == "version" || o.Command == "-V")
    {
        if (args.size() > 1)
            throw UsageError("--version takes nothing more, but '" + args[1] + "' follows it");
        o.Command = "version";
        return o;
    }
    // Made one spelling before anything compares the command, so the rest of Parse and RulesFor
    // know only "analyse".
    if (o.Command == "analyze")
        o.Command = "analyse";
    // A new command must be added here, in the message and in RulesFor; otherwise it is refused or
    // has no options.
    if (o.Command != "render" && o.Command != "analyse" && o.Command != "presets" &&
        o.Command != "info" && o.Command != "snapshot" && o.Command != "editor" &&
        o.Command != "live")
        throw UsageError("unknown command '" + o.Command +
                         "'; the commands are render, analyse, live, presets, info, snapshot, "
                         "editor and help (and --version)");

    const std::vector<TOptionRule>& rules = RulesFor(o.Command);
    // Collected and judged after the loop, so the input file may stand before, between or after
    // the options, and a surplus one can be quoted together with the first.
    std::vector<std::string> positional;
    // Shared by both spellings, so "-o a.wav --output b.wav" counts as two outputs and is refused.
    bool seenOutput = false;
    for (size_t i = 1; i < args.size(); ++i)
    {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Help wins over the rest of the line, but not over an error in an earlier argument. As
        // the value of a preceding option, "--help" is consumed there and never seen here.
        if (name == "--help" || name == "-h")
        {
            o.Command = "help";
            return o;
        }
        // A lone "-" and an empty argument count as file names; the empty one is refused further
        // down. An input whose name starts with a dash has to be written with a path, as in
        // "./-take.wav".
        if (name.size() < 2 || name[0] != '-')
        {
            positional.push_back(name);
            continue;
        }
        // Only long options can carry a value after "="; "-o=x" is looked up whole and is unknown.
        // The split is at the first "=", so "--set=Cutoff=0.4" gives the name "--set" and the
        // value "Cutoff=0.4".
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            // The value has to be taken before name is shortened, as it is cut from the same
            // string.
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            // Remembered apart from the value, because "--type=" has an inline value that is
            // empty; without the flag the next argument would be taken instead.
            inlineValue = true;
        }
        const TOptionRule* rule = nullptr;
        for (const TOptionRule& r : rules)
            if (name == r.Name)
                rule = &r;
        // Options of other commands fail here too: "--align" is known to render but unknown to
        // analyse. The branches below therefore need not check the command.
        if (rule == nullptr)
            throw UsageError("unknown option '" + name + "' for " + o.Command +
                             "; its options are " + AllowedOptions(rules));
        if (rule->TakesValue && !inlineValue)
        {
            // The next argument is taken whatever it looks like. That lets "-o -" name standard
            // output, but it also means "--preset --mix" asks for a preset called "--mix".
            if (i + 1 >= args.size())
                throw UsageError("option " + name + " needs a value");
            // Moves the loop past the value, so it is not read again as an option or a file.
            value = args[++i];
        }
        else if (!rule->TakesValue && inlineValue)
            throw UsageError("option " + name + " takes no value");

        // The MIDI options get the first look, for the two commands whose tables include them;
        // true means the option was dealt with, and the branches below are skipped.
        if ((o.Command == "analyse" || o.Command == "live") && TMidiOptions::Parse(name, value, o))
            continue;
        if (name == "-o" || name == "--output")
        {
            if (seenOutput)
                throw UsageError("option " + name + ": give only one output file");
            // Refused here so that a blank, for instance from an unset shell variable, is reported
            // as such.
            if (value.empty())
                throw UsageError("option " + name + ": the output file name is empty");
            o.Output = value;
            seenOutput = true;
        }
        else if (name == "--preset")
            o.Settings.push_back({TSettingStep::skPreset, value});
        else if (name == "--settings")
            o.Settings.push_back({TSettingStep::skSettingsText, value});
        else if (name == "--settings-file")
            o.Settings.push_back({TSettingStep::skSettingsFile, value});
        else if (name == "--set")
            o.Settings.push_back({TSettingStep::skField, value});
        else if (name == "--type")
        {
            if (value.empty())
                throw UsageError("option --type: the type is empty");
            o.Type = value;
        }
        else if (name == "--channel")
            o.Channel = ParseChannel(value);
        else if (name == "--mix")
            o.Mix = true;
        else if (name == "--collecting")
            o.Collecting = true;
        else if (name == "--quiet" || name == "-q")
            o.Quiet = true;
        else if (name == "--block")
            o.BlockFrames = ParseBlock(value);
        else if (name == "--sample-format")
            o.SampleFormat = ParseSampleFormat(value);
        else if (name == "--align")
            o.Align = true;
        else if (name == "--library")
        {
            // An empty path must not pass: the check against the robust detector below takes an
            // empty Library to mean that none was given.
            if (value.empty())
                throw UsageError("option --library: the library path is empty");
            o.Library = value;
        }
        else if (name == "--csv")
        {
            if (value.empty())
                throw UsageError("option --csv: the file name is empty");
            o.Csv = value;
        }
        else if (name == "--text")
            o.ShowText = true;
        else if (name == "--no-window")
            o.NoWindow = true;
        else if (name == "--connect")
            o.Connect = true;
        else if (name == "--name" || name == "--save")
        {
            // Both options share this branch, differing only in the wording and in the field that
            // the conditional on the left of the assignment selects.
            if (value.empty())
                throw UsageError("option " + name + ": the " +
                                 (name == "--name" ? "name" : "file name") + " is empty");
            (name == "--name" ? o.ClientName : o.Save) = value;
        }
        else if (name == "--detector")
            o.RobustDetector = ParseDetector(value);
    }

    // Only these two commands read an audio file; for the others any positional argument is an
    // error, so a misplaced file name is not silently dropped.
    const bool takesInput = o.Command == "render" || o.Command == "analyse";
    if (takesInput)
    {
        if (positional.empty())
            throw UsageError(o.Command + ": no input file given");
        if (positional.size() > 1)
            throw UsageError(o.Command + ": one input file only, but '" + positional[1] +
                             "' follows '" + positional[0] + "'");
        o.Input = positional[0];
        // An empty argument was collected as a positional one, so the count above does not catch
        // it.
        if (o.Input.empty())
            throw UsageError(o.Command + ": the input file name is empty");
    }
    else if (!positional.empty())
        throw UsageError(o.Command + " takes no file, but '" + positional[0] + "' was given");
    if (o.Command == "render" && !seenOutput)
        throw UsageError("render: no output file given; add -o OUT");
    // Comes after the loop so that it holds in either order. "--detector default" together with
    // --library passes, since it leaves the flag false.
    if (o.RobustDetector && !o.Library.empty())
        throw UsageError("--library and --detector robust: the robust detector renders through "
                         "the program's own engine, not a library; give one of them");
    // Channel is above 0 only when --channel was given, so this finds the pair without a flag of
    // its own.
    if (o.Mix && o.Channel > 0)
        throw UsageError("--channel and --mix: give one of them; the effect hears one channel or "
                         "the mix of all");
    // Last, when all options are known, so that TMidiOptions can judge its own options together
    // with the rest.
    TMidiOptions::Check(o);
    return o;
}

// Puts the help together from fixed text and from parts that other code supplies: the MIDI
// options, the tracking range and the sample rates. The rest is typed by hand, so a new option,
// command or output type has to be added here as well as in the code that accepts it.
std::string TCommandLine::Usage()
{
    // The raw literal keeps its line breaks and columns exactly as printed. The block limits in it
    // are plain text, whereas ParseBlock takes them from MinBlockFrames and MaxBlockFrames, so the
    // two must be changed together. Wrapping the literal in std::string is what makes the
    // additions below join strings.
    return std::string(R"(quillorn: the Quillorn voice-controlled synthesiser on audio files.

  quillorn render IN -o OUT [options]
      Renders IN through the effect into OUT (same rate and channels). OUT's
      type comes from its extension: .wav .flac .aiff .ogg .opus .caf .au .w64
      .rf64 .mp3; OUT may be "-" (standard output), a device or a named pipe,
      which are written directly (a pipe takes .flac .au .ogg .opus .mp3).
      An existing OUT is replaced only when complete and keeps its permissions;
      a link is followed and kept.
      --type EXT               OUT's type when its name does not tell (default
                               for "-" and devices: the input's type)
      --preset N|NAME          factory preset 1..10 or its name (see 'presets')
      --settings TEXT          a settings text ("Name|Tracking   = 0.3|...")
      --settings-file FILE     a settings text from a file
      --set KEY=VALUE          one setting as on the faceplate or in 'info':
                               Cutoff=0.4, Scale="C E G", ZCrossings=On,
                               Osc1Wave=square, Osc1Octave=-1, Poles=4,
                               MiddleA=442, EnvGain=-3dB, RingMod=ring;
                               'info' lists what each key takes (later options
                               override earlier ones; the effect starts from
                               preset 1)
      --channel N              the input channel the effect hears (default 1)
      --mix                    the effect hears the average of all channels
      --block FRAMES           host block size, 1..65536 (default 512)
      --sample-format F        format negotiated with the effect: float or pcm16
      --align                  remove the effect's latency, so OUT lines up with IN
      --detector D             pitch detector: default (the one ZCrossings picks)
                               or robust (60 to 1500 Hz, few octave jumps; runs
                               the program's own engine, not the library)
      --library PATH           the plug-in library (default: next to the program)
      --quiet, -q              print nothing but errors

  quillorn analyse IN [--csv FILE|-] [--midi FILE|- ...] [--preset ...]
                   [--settings ...] [--set ...] [--channel N | --mix] [--detector D]
                   [--quiet]
      What the effect hears: one CSV line per analysis frame with time (s),
      pitch (Hz, 0 when unvoiced), level (0..1) and period (samples), after
      scale snapping, with the chosen detector; then a summary.
)" + TMidiOptions::Usage() +
                       R"(
  quillorn live [--preset ...] [--settings ...] [--set ...] [--no-window]
                [--connect] [--name NAME] [--save FILE] [--detector D]
      Plays the effect live as a JACK client: sing into its input "in" and
      hear it on "out_1" and "out_2" (the same mono result on both), at a
      constant latency that JACK is told, with the editor window to play
      with. Needs a running JACK server (or PipeWire: pw-jack quillorn live).
      A status line shows the pitch heard, the input's level, the LCD and the
      xruns. Ctrl-C or closing the window ends it and prints the settings
      text, to pass back with --settings.
      --no-window              no editor window; the terminal only
      --connect                the first physical capture port to the input,
                               the outputs to the first two playback ports
      --name NAME              the client's name (default quillorn)
      --save FILE              also write the settings text to FILE
      --detector D             pitch detector: default (the one ZCrossings picks)
                               or robust (60 to 1500 Hz, few octave jumps)
      The MIDI output "midi_out" plays the notes the effect hears, as late as
      the sound; --min-note, --hysteresis, --bend-range and --midi-channel
      set it as for analyse --midi.

  quillorn presets [--text]    the ten factory presets, with their settings texts
  quillorn info [--library PATH] [--preset ...] [--settings ...] [--set ...]
      the effect's identity, formats and ranges, its parameters (after the
      settings options given) and what --set takes for each key
  quillorn snapshot -o OUT.png [--preset ...] [--settings ...] [--set ...] [--collecting]
      the editor window as a PNG, as the user sees it for the settings (a
      first --preset is pressed on the editor; no display needed); with
      --collecting, as an effect that collects blocks shows it (the LV2
      plug-in always does)
  quillorn editor [--library PATH] [--preset ...] [--settings ...] [--set ...]
      the editor in a window of its own on the X display, connected to an
      effect; prints every parameter change the host would see
  quillorn --version

Pitch tracking
)") + TrackingRange() +
           "Sample rates\n" + SampleRateRange() +
           "\nAn interrupted run (Ctrl-C, a closed terminal) removes what it had begun to\n"
           "write and ends with status 128 + the signal's number.\n";
}

} // namespace quillorn
