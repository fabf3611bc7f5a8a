/*
 * Keeps a note mask and its normalised value together, deriving either from the other.
 */
#include "params/tNoteSetParam.h"

#include <utility>

namespace quillorn
{

tNoteSetParam::tNoteSetParam(std::string name) : tBaseParam(std::move(name)) {}

void tNoteSetParam::SetValue(float v) noexcept
{
    StoreValue(v);
    FNotes.store(ValueToNoteSet(v), std::memory_order_relaxed);
}

std::string tNoteSetParam::GetText() const
{
    return NoteSetToText(Notes());
}

void tNoteSetParam::SetNotes(TNoteSet notes) noexcept
{
    // Stored directly, not derived back from the value, so the mask stays exactly as passed.
    FNotes.store(notes, std::memory_order_relaxed);
    StoreValue(NoteSetToValue(notes));
}

} // namespace quillorn
