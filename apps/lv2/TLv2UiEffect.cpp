/*
 * Plays the effect's part for the editor, using a parameter set of its own and the last known
 * value of each port. Host reports enter through PortEvent and pass through the set to the editor;
 * edits enter through ParamFromEditor and pass through the set to the writer. FPorts stops
 * parameter values from circling, since one with the same bits as the stored value is neither
 * shown nor written again. The two status ports only raise pending flags, which UpdateEditor
 * consumes.
 */
#include "TLv2UiEffect.h"

#include "link/ParamExchange.h"
#include "link/StatusText.h"
#include "link/TEditorLink.h"
#include "params/FaceplateValue.h"
#include "params/FactoryPresets.h"
#include "params/tParams.h"

#include <bit>
#include <cmath>
#include <limits>

namespace quillorn::lv2
{

namespace
{

bool SameBits(float a, float b)
{
    // Unlike ==, this finds a NaN equal to the same NaN and tells 0.0 from -0.0.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Raises a flag for a scope and lowers it however the scope ends.
class TRaisedFlag
{
public:
    explicit TRaisedFlag(bool& flag) noexcept : FFlag(flag) { FFlag = true; }
    ~TRaisedFlag() { FFlag = false; }
    TRaisedFlag(const TRaisedFlag&) = delete;
    TRaisedFlag& operator=(const TRaisedFlag&) = delete;

private:
    bool& FFlag;
};

} // namespace

TLv2UiEffect::TLv2UiEffect(TPortWriter writer)
    : FWriter(std::move(writer)), FParams(std::make_unique<tParams>())
{
    FParams->LoadFromText(FactoryPresetText(1));
    // NaN marks a port whose value is not yet known. Its bits differ from those of every finite
    // number, so the first finite report or write passes the SameBits test.
    FPorts.fill(std::numeric_limits<float>::quiet_NaN());
}

TLv2UiEffect::~TLv2UiEffect() = default;

float TLv2UiEffect::PortValue(uint32_t port) const
{
    return port < PortCount ? FPorts[port] : std::numeric_limits<float>::quiet_NaN();
}

void TLv2UiEffect::Connect(TEditorLink* editor)
{
    FEditor = editor;
    if (editor == nullptr)
        return;
    // Status reported before is not shown again.
    FShortagePending = false;
    FCollectingPending = false;
    editor->SetEffect(*this);
    // Sends the whole set, so an editor connected late starts from the current values.
    for (int32_t index = 0; index < ParamCount; ++index)
        ParamToEditor(index);
}

void TLv2UiEffect::PortEvent(uint32_t port, float value)
{
    if (port >= PortCount)
        return;
    // Each report of the status is shown, as the effect shows the status of
    // every block it processes: the latest at the next update.
    if (port == PortShortage)
    {
        FPorts[port] = value;
        // The bounds keep the rounded number within int32_t. NaN, infinity and values below 1 give
        // 0, for which UpdateEditor restores the normal status.
        FShortage = std::isfinite(value) && value >= 1.0f && value < 1e9f
                        ? static_cast<int32_t>(std::lrint(value))
                        : 0;
        FShortagePending = true;
        return;
    }
    if (port == PortCollecting)
    {
        FPorts[port] = value;
        FCollecting = value > 0.5f;
        FCollectingPending = true;
        return;
    }
    if (SameBits(FPorts[port], value))
        return;
    FPorts[port] = value;
    // A value that is not finite is remembered for the port, but the parameter keeps its last one.
    if (!std::isfinite(value))
        return;
    const int32_t index = ParamOfPort(port);
    if (index < 0)
        return;
    float normalised = 0.0f;
    if (ParamInfo(index).Kind == pkNoteSet)
    {
        // The host reports each toggle by itself, so one note is changed in the set's current
        // value and the others stay. The third toggle port gives note 2.
        const TNoteSet notes =
            WithNote(ValueToNoteSet(FParams->Items(index).Value()),
                     static_cast<int32_t>(port - ScaleNotePort(0)), value > 0.5f);
        normalised = NoteSetToValue(notes);
    }
    else
    {
        normalised = NormalisedFromFaceplate(index, value);
    }
    // As the effect takes a host's change: into the set, then onto the editor.
    FParams->Items(index).SetValue(normalised);
    ParamToEditor(index);
}

void TLv2UiEffect::ParamToEditor(int32_t index)
{
    if (FEditor == nullptr)
        return;
    // While the flag is up ParamFromEditor returns at once, so a change the editor reports while
    // it is being updated does not go back to the host.
    const TRaisedFlag guard(FUpdatingEditor);
    ShowParamInEditor(*FParams, *FEditor, index);
}

void TLv2UiEffect::ParamFromEditor(TEditorLink* editor, int32_t index)
{
    if (FUpdatingEditor || editor == nullptr || editor != FEditor)
        return;
    if (index < 0 || index >= ParamCount)
        return;
    TakeParamFromEditor(*FParams, *editor, index);
    WriteParam(index);
}

int32_t TLv2UiEffect::SetParameter(int32_t index, float value)
{
    if (index < 0 || index >= ParamCount)
        return 0;
    FParams->Items(index).SetValue(value);
    ParamToEditor(index);
    WriteParam(index);
    return 0;
}

void TLv2UiEffect::UpdateEditor(TEditorLink& editor)
{
    if (&editor != FEditor)
        return;
    if (FShortagePending)
    {
        FShortagePending = false;
        if (FShortage > 0)
            editor.ShowStatus(ShortageText(FShortage));
        else
            editor.RestoreStatus();
    }
    if (FCollectingPending)
    {
        FCollectingPending = false;
        editor.ShowAccumulation(FCollecting);
    }
}

void TLv2UiEffect::WriteParam(int32_t index)
{
    const float value = FParams->Items(index).Value();
    if (ParamInfo(index).Kind == pkNoteSet)
    {
        const TNoteSet notes = ValueToNoteSet(value);
        // Each toggle is offered, but WritePort drops those with unchanged bits, so once all are
        // known, switching one note sends one port.
        for (int32_t note = 0; note < NoteCount; ++note)
            WritePort(ScaleNotePort(note), HasNote(notes, note) ? 1.0f : 0.0f);
        return;
    }
    WritePort(ParamPort(index), FaceplateFromNormalised(index, value));
}

void TLv2UiEffect::WritePort(uint32_t port, float value)
{
    if (SameBits(FPorts[port], value))
        return;
    // Stored before the writer runs, so a host that echoes the value through PortEvent, even
    // during the call, meets the same bits and the echo ends there.
    FPorts[port] = value;
    if (FWriter)
        FWriter(port, value);
}

} // namespace quillorn::lv2
