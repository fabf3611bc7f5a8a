/*
 * Handles the command line options for the MIDI notes: which exist, how their values are parsed
 * and what the help says. Parse stores values in options.Midi and notes in Given the names it
 * accepted, apart from --midi. Check reads that list and needs the complete command line, so it
 * belongs after the last Parse. The limits and defaults come from tNoteFollowerSettings in the
 * parser and the help alike, so changing them there changes both.
 */
#include "TMidiOptions.h"

#include "TCliError.h"
#include "TOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillorn
{

namespace
{

using TSettings = tNoteFollowerSettings;

// %g drops trailing zeros, so 50.0 prints as "50" and 0.5 as "0.5"; it keeps six significant
// digits.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

// A number in lo..hi (a whole one if whole is set), or a usage error that
// says what the option takes.
double ParseNumber(const std::string& name, const std::string& text, double lo, double hi,
                   bool whole, const char* unit)
{
    double v = 0.0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point whatever the user's settings.
    // It also accepts no leading space or plus sign.
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    const std::string range = (whole ? "a whole number of " : "") + std::string(unit) + " from " +
                              Number(lo) + " to " + Number(hi);
    // ptr must reach the end, which refuses "50ms" although its start is a number. from_chars
    // reads "inf" and "nan" as values, hence the test for a finite one.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
        throw UsageError(name + ": '" + text + "' is not a number; give " + range);
    // Both limits are allowed. A whole number is judged by its value and not its spelling: "2.0"
    // passes and "2.5" does not.
    if (v < lo || v > hi || (whole && v != std::floor(v)))
        throw UsageError(name + ": " + text + " is out of range; give " + range);
    return v;
}

} // namespace

std::vector<TMidiOptions::TRule> TMidiOptions::Rules(bool withFile)
{
    // The flag is false for --align, the one option whose value Parse does not use, and true for
    // those that need one.
    std::vector<TRule> rules = {{"--min-note", true},
                                {"--hysteresis", true},
                                {"--bend-range", true},
                                {"--midi-channel", true}};
    // --midi and --align concern a file, so without one they are left out and the note settings
    // remain.
    if (withFile)
        rules.insert(rules.begin(), {{"--midi", true}, {"--align", false}});
    return rules;
}

bool TMidiOptions::Parse(const std::string& name, const std::string& value, TOptions& options)
{
    TMidiOptions& m = options.Midi;
    TSettings& s = m.Follower;
    if (name == "--midi")
    {
        // An empty Path is how Check recognises that --midi was not given, so an empty name cannot
        // be accepted.
        if (value.empty())
            throw UsageError("option --midi: the file name is empty");
        m.Path = value;
        // Returns before the list at the end, so --midi does not count among the options that need
        // it.
        return true;
    }
    if (name == "--align")
        m.Align = true;
    else if (name == "--min-note")
        s.MinNoteMs = static_cast<float>(ParseNumber(name, value, TSettings::MinNoteMsLowest,
                                                     TSettings::MinNoteMsHighest, false, "ms"));
    else if (name == "--hysteresis")
        s.Hysteresis =
            static_cast<float>(ParseNumber(name, value, TSettings::HysteresisLowest,
                                           TSettings::HysteresisHighest, false, "semitones"));
    else if (name == "--bend-range")
        s.BendRange =
            static_cast<int32_t>(ParseNumber(name, value, TSettings::BendRangeLowest,
                                             TSettings::BendRangeHighest, true, "semitones"));
    else if (name == "--midi-channel")
        s.Channel = static_cast<int32_t>(ParseNumber(name, value, TSettings::ChannelLowest,
                                                     TSettings::ChannelHighest, true, "channels"));
    else
        return false;
    // Reached by the options handled above other than --midi, after their value was accepted; an
    // unknown name has already returned false and leaves no trace.
    m.Given.push_back(name);
    return true;
}

void TMidiOptions::Check(const TOptions& options)
{
    const TMidiOptions& m = options.Midi;
    // For analyse, note settings without a file would have no effect, so the first one given is
    // named in the error: "analyse --bend-range 12" complains about --bend-range. Other commands
    // pass.
    if (options.Command == "analyse" && m.Path.empty() && !m.Given.empty())
        throw UsageError(m.Given.front() + " sets the MIDI file's notes; add --midi FILE");
}

std::string TMidiOptions::Usage()
{
    // A default-constructed settings object supplies the defaults shown, so the help follows the
    // values that apply when an option is absent.
    const TSettings d;
    return "      --midi FILE|-            also the notes the effect hears as a Standard MIDI\n"
           "                               File: one track of notes with pitch bend, at the\n"
           "                               sample times of render's output (one tick a sample\n"
           "                               at 120 beats per minute)\n"
           "      --align                  the notes line up with IN instead (as render --align)\n"
           "      --min-note MS            a pitch must hold this long to start a note, " +
           Number(TSettings::MinNoteMsLowest) + " to\n" + "                               " +
           Number(TSettings::MinNoteMsHighest) + " (default " + Number(d.MinNoteMs) + ")\n" +
           "      --hysteresis SEMITONES   how far past the middle to the next note the pitch\n"
           "                               may stray before that note takes over, " +
           Number(TSettings::HysteresisLowest) + " to " + Number(TSettings::HysteresisHighest) +
           "\n                               (default " + Number(d.Hysteresis) + ")\n" +
           "      --bend-range SEMITONES   pitch-bend range either way, " +
           Number(TSettings::BendRangeLowest) + " to " + Number(TSettings::BendRangeHighest) +
           " (default " + Number(d.BendRange) + ")\n" +
           "      --midi-channel N         1 to 16 (default " + Number(d.Channel) + ")\n";
}

} // namespace quillorn
