#pragma once
// The analyse command's MIDI output and the note follower's settings, as the
// command line gives them (--midi, --align, --min-note, --hysteresis,
// --bend-range, --midi-channel; live takes the last four). They are the
// program's options, not the effect's: no settings text holds them.

#include "engine/tNoteFollowerSettings.h"

#include <string>
#include <vector>

namespace quillorn
{

struct TOptions;

struct TMidiOptions
{
    std::string Path;   // --midi FILE ("-" for standard output); empty: no MIDI
    bool Align = false; // --align: the notes line up with IN, not with render's output
    tNoteFollowerSettings Follower;
    // The follower options given, for the check that --midi goes with them.
    std::vector<std::string> Given;

    // The options, for a command's table: name and whether it takes a
    // value; without the file, the follower's options alone (for live).
    struct TRule
    {
        const char* Name;
        bool TakesValue;
    };
    static std::vector<TRule> Rules(bool withFile);

    // Takes one of the options above into options.Midi; false for any other
    // name. A value out of range or no number is a usage error naming the
    // option and its range.
    static bool Parse(const std::string& name, const std::string& value, TOptions& options);
    // After all options: for analyse, the follower's options and --align
    // need --midi.
    static void Check(const TOptions& options);

    // The usage lines of the options, indented as the analyse command's.
    static std::string Usage();
};

} // namespace quillorn
