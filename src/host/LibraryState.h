#pragma once
// Process-wide state of the exported interface beyond the registration record:
// the editor-size cache and the hidden editor created to measure it.

#include <cstdint>

namespace quillorn
{

class TForm;

struct TEditorSizeCache
{
    int32_t EditorWidth = -1;
    int32_t EditorHeight = -1;
    TForm* MeasuredEditor = nullptr;
    bool MeasuredEditorHandedOut = false;
};

const TEditorSizeCache& EditorSizeCache() noexcept;

// Library unload: destroys a measured editor that was never handed out and
// releases the registration texts. [ui]
void UnloadLibraryState() noexcept;

} // namespace quillorn
