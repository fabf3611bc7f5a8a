#pragma once
// What a command line asks for, as parsed by TCommandLine.

#include "TMidiOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

// The sample format negotiated with the effect.
enum TSampleFormat : int32_t
{
    smpFloat32 = 0, // 32-bit IEEE float
    smpPCM16 = 1,   // 16-bit integer PCM
};

// One settings option, in command-line order: later ones override earlier ones.
struct TSettingStep
{
    enum TKind : int32_t
    {
        skPreset = 0,       // --preset N|NAME: a factory preset by number or name
        skSettingsText = 1, // --settings TEXT: a settings text
        skSettingsFile = 2, // --settings-file FILE: a settings text read from a file
        skField = 3,        // --set KEY=VALUE: one settings field
    };
    TKind Kind = skPreset;
    std::string Argument; // the option's argument as given
};

struct TOptions
{
    std::string Command; // render, analyse, live, presets, info, help, version
    std::string Input;
    std::string Output;  // render: -o OUT ("-" for standard output)
    std::string Type;    // render: --type EXT, the output type; empty: from OUT
    std::string Library; // --library PATH; empty: next to the program
    std::string Csv;     // analyse: --csv FILE ("-" for standard output)
    TMidiOptions Midi;   // analyse: --midi FILE and the note follower's options
    std::vector<TSettingStep> Settings;
    int32_t BlockFrames = 512; // host block size, frames
    TSampleFormat SampleFormat = smpFloat32;
    int32_t Channel = 0;   // --channel N: the input channel the effect hears, 1-based; 0: the first
    bool Mix = false;      // --mix: the effect hears the average of all channels
    bool Align = false;    // render: remove the effect's latency
    bool ShowText = false; // presets: print the settings texts
    bool Quiet = false;    // --quiet: print nothing but errors
    bool Collecting = false; // snapshot --collecting: the re-blocking mark shown
    // live: the JACK program.
    bool NoWindow = false;  // --no-window: no editor window, the terminal only
    bool Connect = false;   // --connect: to the first physical ports
    std::string ClientName; // --name NAME: the JACK client's name; empty: "quillorn"
    std::string Save;       // --save FILE: the settings text at the end
    // render, analyse, live: --detector robust (true) or default: the pitch
    // detector, outside the settings
    bool RobustDetector = false;
};

} // namespace quillorn
