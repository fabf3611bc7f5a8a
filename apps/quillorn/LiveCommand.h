#pragma once
// The live command: the effect as a JACK client, to sing into and hear at
// once. It opens a client on the running server (never starting one), plays
// the effect at its constant latency from the input port to both output
// ports, shows a status line while standard output is a terminal, and ends
// on Ctrl-C, termination or a closed terminal: the client is closed (its
// ports leave the server), a summary goes to standard error and the current
// settings text to standard output (and to --save FILE), ready for
// --settings. Thread: the main thread.

#include "TOptions.h"
#include "TSettingsResolver.h"

#include <vector>

namespace quillorn
{

// Runs until the user ends it; returns the exit status. Failures to start
// are TCliErrors; so is the server going away, after the settings are out.
int RunLive(const TOptions& options, const std::vector<TParameterWrite>& writes);

} // namespace quillorn
