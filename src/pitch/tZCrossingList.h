#pragma once
// A ring of the 16 latest upward zero crossings, each a sample position and
// the area (sum of samples) of the half-wave it ends. The ring fills from slot
// 0 and overwrites its oldest entry once full. An empty slot holds position -1
// and area 0.
//
// Thread: [audio]; a plain value object, nothing allocates.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillorn
{

class tZCrossingList
{
public:
    static constexpr int32_t Capacity = 16;

    tZCrossingList() noexcept { Clear(); }

    // [audio] Empties every slot.
    void Clear() noexcept;

    // [audio] Stores a crossing in the slot after the newest.
    void Add(int32_t position, float area) noexcept
    {
        FNewest = (FNewest + 1) % Capacity;
        FPositions[static_cast<std::size_t>(FNewest)] = position;
        FAreas[static_cast<std::size_t>(FNewest)] = area;
    }

    // [audio] The position of the entry with the largest absolute area, or
    // -1 for an empty ring. Slots are scanned in slot order, not by age, and
    // the lowest slot wins a tie: up to 16 entries after a Clear that is the
    // earliest crossing.
    int32_t BestPosition() const noexcept;

    // The slot of the newest entry, -1 when empty.
    int32_t Newest() const noexcept { return FNewest; }
    int32_t Position(int32_t slot) const noexcept
    {
        return FPositions[static_cast<std::size_t>(slot)];
    }
    float Area(int32_t slot) const noexcept { return FAreas[static_cast<std::size_t>(slot)]; }

private:
    int32_t FNewest = -1;
    std::array<int32_t, Capacity> FPositions{};
    std::array<float, Capacity> FAreas{};
};

} // namespace quillorn
