#include "platform/ui/TRandom.h"

namespace quillorn
{

namespace
{
constexpr std::uint64_t Multiplier = 6364136223846793005ULL;
constexpr std::uint64_t Increment = 1442695040888963407ULL;
} // namespace

void TRandom::Seed(std::uint64_t seed)
{
    // PCG's seeding: one step from 0, add the seed, one more step.
    FState = 0;
    NextBits();
    FState += seed;
    NextBits();
}

std::uint32_t TRandom::NextBits()
{
    const std::uint64_t old = FState;
    FState = old * Multiplier + Increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<std::uint32_t>(old >> 59);
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

int TRandom::Next(int n)
{
    if (n <= 1)
        return 0;
    // Lemire: the high word of bits * n is uniform once the low words that
    // would favour some results are rejected.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t product = std::uint64_t{NextBits()} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range)
    {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold)
        {
            product = std::uint64_t{NextBits()} * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32);
}

} // namespace quillorn
