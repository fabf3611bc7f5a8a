#pragma once
// The effect as the LV2 editor sees it: a stand-in for the plug-in's DSP
// instance, which the UI never touches. It keeps a parameter set of its own,
// made from the control port values the host sends (port events), and plays
// the effect's part of the editor link with it: a port value reaches the
// editor as a host's parameter change reaches it from the effect (the
// setter, with the editor's pushes ignored meanwhile, so host automation
// moves the knobs and a real change clears the preset selection), and what
// the editor pushes or applies goes back to the host as port writes in
// faceplate units (only the ports whose value changed; a scale edit writes
// the note toggles that changed). The status outputs (the short block length
// and the collecting flag) are recorded and shown on the editor at the next
// UpdateEditor, each report as the effect shows the status of each block.
//
// Control input values the host sends again unchanged (its echo of our own
// writes, or its regular updates) change nothing.
//
// Thread: [ui], the host's UI thread, for everything.

#include "Lv2PortLayout.h"
#include "link/TEffectLink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace quillorn
{
class tParams;
}

namespace quillorn::lv2
{

class TLv2UiEffect : public TEffectLink
{
public:
    // Writes a control input port's value (faceplate units) to the host.
    using TPortWriter = std::function<void(uint32_t port, float value)>;

    // Starts with factory preset 1, the ports' defaults.
    explicit TLv2UiEffect(TPortWriter writer);
    ~TLv2UiEffect() override;

    // Connects editor as the effect connects its editor: the editor's edits
    // come here from now on and it is shown every parameter. nullptr
    // disconnects.
    void Connect(TEditorLink* editor);

    // A control port's value from the host. Other ports, and values that are
    // not finite, are ignored.
    void PortEvent(uint32_t port, float value);

    // TEffectLink.
    void ParamFromEditor(TEditorLink* editor, int32_t index) override;
    // Sets the value, shows it in the editor and writes the ports it changed.
    int32_t SetParameter(int32_t index, float value) override;
    void UpdateEditor(TEditorLink& editor) override;

    // The parameter set and the port values last sent or written (NaN for
    // ports nothing was heard of yet), for tests.
    const tParams& Params() const { return *FParams; }
    float PortValue(uint32_t port) const;

private:
    void ParamToEditor(int32_t index);
    void WriteParam(int32_t index);
    void WritePort(uint32_t port, float value);

    TPortWriter FWriter;
    std::unique_ptr<tParams> FParams;
    TEditorLink* FEditor = nullptr;
    // Raised while the editor is shown a value: its pushes are then ignored.
    bool FUpdatingEditor = false;
    std::array<float, PortCount> FPorts;
    // The latest status from the output ports, and whether it was reported
    // since the editor's last update.
    int32_t FShortage = 0;
    bool FCollecting = false;
    bool FShortagePending = false;
    bool FCollectingPending = false;
};

} // namespace quillorn::lv2
