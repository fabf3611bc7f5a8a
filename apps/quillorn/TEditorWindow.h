#pragma once
// A host's window for the plug-in's editor, on the X display: a top-level
// window of this program's own connection that the library's editor is
// embedded in (DelphiCreateEditor with it as the parent, so that the
// library's editor thread runs the editor), connected to an effect of the
// loaded library. Run watches the effect as a host does, through the dirty
// flag and GetParameter, and reports every value that changed. Thread: the
// main thread.

#include "QuillornLibrary.h"
#include "params/ParamIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct _XDisplay;

namespace quillorn
{

class TEditorWindow
{
public:
    // Opens the display and creates the effect; throws TCliError when no X
    // display can be reached.
    explicit TEditorWindow(const TQuillornExports& api);
    ~TEditorWindow();
    TEditorWindow(const TEditorWindow&) = delete;
    TEditorWindow& operator=(const TEditorWindow&) = delete;

    void SetParameter(int32_t index, float value);
    // Makes the window, puts the editor in it and connects it to the effect.
    void Show();
    // Until the window is closed or stop() holds: every parameter whose value
    // changed since it was last reported goes to report as one line (key,
    // value as the host sends it, and as the faceplate shows it).
    void Run(const std::function<bool()>& stop,
             const std::function<void(const std::string&)>& report);

    // The line for a parameter's value.
    static std::string Describe(int32_t index, float value);

private:
    const TQuillornExports& FApi;
    _XDisplay* FDisplay = nullptr;
    unsigned long FWindow = 0;
    unsigned long FDeleteWindow = 0;
    QuillornEffect FEffect = 0;
    bool FEditorMade = false;
    std::array<float, ParamCount> FReported{};
};

} // namespace quillorn
