// tQuillorn: the link to its editor, and the status of the processing.

#include "engine/tQuillorn.h"

#include "link/ParamExchange.h"
#include "link/StatusText.h"
#include "link/TEditorLink.h"
#include "platform/ThreadIdentity.h"

#include <bit>

namespace quillorn
{

static_assert(std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the audio thread's records must be lock-free");

namespace
{

// A status record: the count of calls so far and the latest value.
constexpr uint32_t CountOf(uint64_t record)
{
    return static_cast<uint32_t>(record >> 32);
}
constexpr int32_t ValueOf(uint64_t record)
{
    return static_cast<int32_t>(static_cast<uint32_t>(record));
}
constexpr uint64_t NextRecord(uint64_t previous, int32_t value)
{
    return (static_cast<uint64_t>(CountOf(previous) + 1u) << 32) | static_cast<uint32_t>(value);
}

// Raises the echo guard for a scope and lowers it however the scope ends.
class TUpdatingEditor
{
public:
    explicit TUpdatingEditor(std::atomic<bool>& flag) noexcept : FFlag(flag)
    {
        FFlag.store(true, std::memory_order_relaxed);
    }
    ~TUpdatingEditor() { FFlag.store(false, std::memory_order_relaxed); }
    TUpdatingEditor(const TUpdatingEditor&) = delete;
    TUpdatingEditor& operator=(const TUpdatingEditor&) = delete;

private:
    std::atomic<bool>& FFlag;
};

} // namespace

void tQuillorn::EditorConnected()
{
    TDelphiDirectXPluginBase::EditorConnected();
    // A window that is no TEditorLink (a bare form) is told nothing.
    TEditorLink* editor = GetEditorLink();
    if (editor == nullptr)
        return;
    FEditorThread.store(CurrentThreadId(), std::memory_order_relaxed);
    // Everything is shown now: earlier changes and status are not shown again.
    // (Acquire: a change whose mark is cleared here is seen by the loop.)
    FChangedParams.exchange(0, std::memory_order_acquire);
    FStatusShown = CountOf(FStatusRecord.load(std::memory_order_relaxed));
    FAccumulationShown = CountOf(FAccumulationRecord.load(std::memory_order_relaxed));
    editor->SetEffect(*this);
    for (int32_t index = 0; index < ParamCount; ++index)
        ParamToEditor(editor, index);
}

void tQuillorn::ParameterChanged(int32_t index, float)
{
    TEditorLink* editor = GetEditorLink();
    if (editor == nullptr)
        return;
    if (CurrentThreadId() == FEditorThread.load(std::memory_order_relaxed))
    {
        ParamToEditor(editor, index);
    }
    else if (index >= 0 && index < ParamCount)
    {
        // Release: the editor's thread, taking the mark, sees the value set
        // before it.
        FChangedParams.fetch_or(1u << index, std::memory_order_release);
    }
}

void tQuillorn::ParamToEditor(TEditorLink* editor, int32_t index)
{
    if (editor == nullptr)
        return;
    const TUpdatingEditor guard(FUpdatingEditor);
    ShowParamInEditor(FParams, *editor, index);
}

void tQuillorn::ParamFromEditor(TEditorLink* editor, int32_t index)
{
    if (UpdatingEditor() || editor == nullptr)
        return;
    if (index < 0 || index >= ParamCount)
        return;
    const bool rebuild = TakeParamFromEditor(FParams, *editor, index);
    // The host learns of the edit from the dirty flag and reads the value back.
    StoreParameter(index, GetParameter(index));
    if (rebuild)
        UpdateScale();
}

void tQuillorn::UpdateEditor(TEditorLink& editor)
{
    if (&editor != GetEditorLink())
        return;
    uint32_t changed = FChangedParams.exchange(0, std::memory_order_acquire);
    while (changed != 0)
    {
        const int32_t index = std::countr_zero(changed);
        changed &= changed - 1;
        try
        {
            ParamToEditor(&editor, index);
        }
        catch (...)
        {
            // What is not shown yet stays marked for the next update.
            FChangedParams.fetch_or(changed, std::memory_order_relaxed);
            throw;
        }
    }
    // Only calls made since the last update are shown, the latest of each kind.
    const uint64_t status = FStatusRecord.load(std::memory_order_relaxed);
    if (CountOf(status) != FStatusShown)
    {
        FStatusShown = CountOf(status);
        if (ValueOf(status) < 0)
            editor.RestoreStatus();
        else
            editor.ShowStatus(ShortageText(ValueOf(status)));
    }
    const uint64_t accumulation = FAccumulationRecord.load(std::memory_order_relaxed);
    if (CountOf(accumulation) != FAccumulationShown)
    {
        FAccumulationShown = CountOf(accumulation);
        editor.ShowAccumulation(ValueOf(accumulation) != 0);
    }
}

// The records have one writer, the streaming thread (TransformInPlace takes
// one caller at a time), so a load and a store make the next record.
void tQuillorn::ShowStatus(int32_t shortBlockLength) noexcept
{
    if (GetEditorForm() != nullptr)
        FStatusRecord.store(NextRecord(FStatusRecord.load(std::memory_order_relaxed),
                                       shortBlockLength < 0 ? 0 : shortBlockLength),
                            std::memory_order_relaxed);
}

void tQuillorn::RestoreStatus() noexcept
{
    if (GetEditorForm() != nullptr)
        FStatusRecord.store(NextRecord(FStatusRecord.load(std::memory_order_relaxed), -1),
                            std::memory_order_relaxed);
}

void tQuillorn::ShowAccumulation(bool on) noexcept
{
    if (GetEditorForm() != nullptr)
        FAccumulationRecord.store(
            NextRecord(FAccumulationRecord.load(std::memory_order_relaxed), on ? 1 : 0),
            std::memory_order_relaxed);
}

std::string tQuillorn::StatusText() const
{
    const uint64_t status = FStatusRecord.load(std::memory_order_relaxed);
    if (CountOf(status) == 0 || ValueOf(status) < 0)
        return std::string();
    return ShortageText(ValueOf(status));
}

int32_t tQuillorn::AccumulationShown() const noexcept
{
    const uint64_t accumulation = FAccumulationRecord.load(std::memory_order_relaxed);
    return CountOf(accumulation) == 0 ? -1 : ValueOf(accumulation);
}

} // namespace quillorn
