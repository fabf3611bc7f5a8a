#pragma once
// tNoteSetParam: the set of notes of the scale, a 12-bit mask carried in the
// normalised value as mask / 4096. Threads as tBaseParam.

#include "params/NoteSet.h"
#include "params/tBaseParam.h"

namespace quillorn
{

class tNoteSetParam final : public tBaseParam
{
public:
    explicit tNoteSetParam(std::string name);

    // [any] Notes := ValueToNoteSet(v).
    void SetValue(float v) noexcept override;

    // [ui] The note names joined by ",".
    std::string GetText() const override;

    // [any] Notes := notes; Value := NoteSetToValue(notes).
    void SetNotes(TNoteSet notes) noexcept;

    // [any] The typed value; empty until a value is set.
    TNoteSet Notes() const noexcept { return FNotes.load(std::memory_order_relaxed); }

private:
    std::atomic<TNoteSet> FNotes{0};

    static_assert(std::atomic<TNoteSet>::is_always_lock_free);
};

} // namespace quillorn
