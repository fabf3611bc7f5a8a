#include "pitch/tScaleQuantiser.h"

#include <cmath>

namespace quillorn
{

static_assert(std::atomic<uint8_t>::is_always_lock_free);

tScaleQuantiser::tScaleQuantiser() noexcept
{
    SetScale(ChromaticSet, 440.0f, 80.0f, 1000.0f);
}

void tScaleQuantiser::SetScale(uint16_t noteSet, float reference, float lower, float upper) noexcept
{
    const tTable& current = Latest();
    tTable& next = FTables[FBack];
    if (reference <= 0.0f)
    {
        // Nothing is quantised. The reference is remembered, so that a later
        // call with the earlier values rebuilds the table instead of finding
        // them unchanged and leaving it empty.
        next = current;
        next.Reference = reference;
        next.Count = 0;
    }
    else if (reference == current.Reference && lower == current.Lower && upper == current.Upper)
    {
        if (noteSet == current.NoteSet)
        {
            return;
        }
        next = current;
        next.NoteSet = noteSet;
        for (int32_t i = 0; i < next.Count; ++i)
        {
            tEntry& entry = next.Entries[Slot(i)];
            entry.Enabled = ((noteSet >> entry.Note) & 1u) != 0;
        }
    }
    else
    {
        Build(next, noteSet, reference, lower, upper);
    }
    Publish();
}

void tScaleQuantiser::Build(tTable& table, uint16_t noteSet, float reference, float lower,
                            float upper) noexcept
{
    table.Reference = reference;
    table.Lower = lower;
    table.Upper = upper;
    table.NoteSet = noteSet;
    table.Count = 0;

    std::array<float, 12> ratio{};
    for (int i = 0; i < 12; ++i)
    {
        ratio[static_cast<std::size_t>(i)] =
            static_cast<float>(static_cast<double>(reference) * std::exp2(i / 12.0));
    }

    // The octave of the reference at or below the lower bound. The test on f
    // ends the halving at zero when the bound is not positive.
    float f = 1.0f;
    while (reference * f > lower && f > 0.0f)
    {
        f *= 0.5f;
    }
    // Octave by octave, note by note upwards. The octave factor cannot leave
    // the float range (0 or infinity) without ending the loop, so that
    // non-finite arguments terminate too.
    for (;;)
    {
        for (uint8_t j = 0; j < 12; ++j)
        {
            const float v = ratio[j] * f;
            if (v >= lower && v <= upper)
            {
                if (table.Count == MaxEntries)
                {
                    return;
                }
                tEntry& entry = table.Entries[Slot(table.Count)];
                entry.Note = j;
                entry.Frequency = v;
                entry.Enabled = ((noteSet >> j) & 1u) != 0;
                ++table.Count;
            }
        }
        f *= 2.0f;
        if (reference * f > upper || f == 0.0f || std::isinf(f))
        {
            return;
        }
    }
}

void tScaleQuantiser::Publish() noexcept
{
    // Release: the reader that takes this index sees the finished table.
    // Acquire: the table handed back is one the reader has finished with.
    FLatest = FBack;
    const uint8_t handed = static_cast<uint8_t>(FBack | FreshBit);
    FBack = static_cast<uint8_t>(FMiddle.exchange(handed, std::memory_order_acq_rel) & IndexMask);
}

float tScaleQuantiser::SnapToScale(float frequency) noexcept
{
    if ((FMiddle.load(std::memory_order_relaxed) & FreshBit) != 0)
    {
        FFront =
            static_cast<uint8_t>(FMiddle.exchange(FFront, std::memory_order_acq_rel) & IndexMask);
    }
    const tTable& table = FTables[FFront];

    float result = frequency;
    float best = 100000.0f;
    float previous = 100000.0f;
    for (int32_t i = 0; i < table.Count; ++i)
    {
        const tEntry& entry = table.Entries[Slot(i)];
        if (!entry.Enabled)
        {
            continue;
        }
        const float d = std::fabs(frequency - entry.Frequency);
        if (d < best)
        {
            best = d;
            result = entry.Frequency;
        }
        // Entries ascend, so the distance only grows from here on.
        if (d > previous)
        {
            break;
        }
        previous = d;
    }
    return result;
}

} // namespace quillorn
