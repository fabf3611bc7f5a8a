#pragma once
// The editor window as the user sees it for some settings, drawn off-screen by
// the program's linked copy of the editor and the engine: an effect and its
// editor made in this process and connected as a host connects them, never
// the loaded library. A leading factory preset is selected in the editor, as
// its button would select it (lit, its name on the display); every later
// setting reaches the editor as a host's parameter change. Every call runs in
// the library's floating-point mode. Thread: the main thread.

#include "TSettingsResolver.h"

#include <cstdint>
#include <vector>

namespace quillorn
{

struct TEditorPicture
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb; // 8-bit red, green, blue per pixel, rows from the top
};

class TEditorSnapshot
{
public:
    // preset: the factory preset 1..10 to select first, or 0 for the one a new
    // editor shows (preset 1); then writes, in order. collecting: the effect
    // tells the editor that it collects the host's blocks, as the LV2
    // plug-in always does (the re-blocking mark).
    static TEditorPicture Take(int32_t preset, const std::vector<TParameterWrite>& writes,
                               bool collecting = false);
};

} // namespace quillorn
