#pragma once
// Parses the program's command line into TOptions. Every mistake is reported
// as a TCliError with exit status 2, naming the option or value and what is
// allowed.

#include "TOptions.h"

#include <string>
#include <vector>

namespace quillorn
{

class TCommandLine
{
public:
    // Host block sizes the program accepts, in frames.
    static constexpr int32_t MinBlockFrames = 1;
    static constexpr int32_t MaxBlockFrames = 65536;

    // args without the program name.
    static TOptions Parse(const std::vector<std::string>& args);

    // The usage text printed by "quillorn help".
    static std::string Usage();
};

} // namespace quillorn
