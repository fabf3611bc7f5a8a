#pragma once
// The uniform random integer generator of the form library: PCG32 (a 64-bit
// linear congruential state, multiplier 6364136223846793005 and increment
// 1442695040888963407, output by the XSH-RR permutation), with unbiased
// reduction to 0..n-1 by Lemire's multiply-and-reject method. Integer
// arithmetic only, so a seed gives the same sequence in every build. Every form
// owns one, seeded with DefaultSeed, so what a form draws at random is the
// same every time. Thread: [ui] (one generator per form).

#include <cstdint>

namespace quillorn
{

class TRandom
{
public:
    static constexpr std::uint64_t DefaultSeed = 0x5175696C6C6F726EULL;

    explicit TRandom(std::uint64_t seed = DefaultSeed) { Seed(seed); }

    void Seed(std::uint64_t seed);
    // A uniform integer in 0..n-1; 0 when n <= 1.
    int Next(int n);
    // The next 32 raw bits.
    std::uint32_t NextBits();

private:
    std::uint64_t FState = 0;
};

} // namespace quillorn
