/*
 * Converts note sets to and from normalised values and comma-separated names. Both directions
 * share the bit order of NoteNames, so text always comes out in that order, whatever order it was
 * read in.
 */
#include "params/NoteSet.h"

#include "platform/core/Rounding.h"

namespace quillorn
{

namespace
{
constexpr TNoteSet AllNotes = (1u << NoteCount) - 1u;
}

float NoteSetToValue(TNoteSet notes) noexcept
{
    return static_cast<float>(notes & AllNotes) / 4096.0f;
}

TNoteSet ValueToNoteSet(float v) noexcept
{
    // For example 0.5 gives 2048, which is bit 11 alone, Ab.
    const int64_t n = RoundToInt64(static_cast<long double>(v) * 4096.0L);
    return static_cast<TNoteSet>(static_cast<uint64_t>(n) & AllNotes);
}

std::string NoteSetToText(TNoteSet notes)
{
    std::string text;
    for (int32_t i = 0; i < NoteCount; ++i)
    {
        if ((notes >> i) & 1u)
        {
            if (!text.empty())
                text += ',';
            text += NoteNames[static_cast<size_t>(i)];
        }
    }
    return text;
}

TNoteSet TextToNoteSet(std::string_view text)
{
    std::string list(text);
    // The added comma lets the last name match, since each name is searched for together with its
    // comma.
    list += ',';
    TNoteSet notes = 0;
    for (int32_t i = 0; i < NoteCount; ++i)
    {
        std::string token(NoteNames[static_cast<size_t>(i)]);
        token += ',';
        if (list.find(token) != std::string::npos)
            notes = static_cast<TNoteSet>(notes | (1u << i));
    }
    return notes;
}

} // namespace quillorn
