// Long streams of voice-like input through the transform with random host
// block sizes from 1 to 8192 frames: the re-blocking latency stays exact, the
// output stays finite and within full scale under random automation, values
// far outside 0..1 do no harm, and nothing is allocated after the first
// second. QUILLORN_SOAK_SECONDS sets the length of audio of every case (a few
// seconds by default; scripts/soak.sh runs ten minutes).

#include "common/HeapBytes.h"
#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "reliability/VoiceLike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

constexpr int32_t MaxHostBlock = 8192;
constexpr int32_t ParamCount = 26;
// Samples handed to the effects per step; a multiple of 512.
constexpr int32_t Chunk = 64 * 1024;

double SoakSeconds()
{
    if (const char* s = std::getenv("QUILLORN_SOAK_SECONDS"); s != nullptr && *s != '\0')
        return std::atof(s);
    return 3.0;
}

enum TSampleFormat
{
    sfFloatMono,
    sfPCM16Stereo,
};

const char* FormatName(TSampleFormat f)
{
    return f == sfFloatMono ? "float mono" : "16-bit stereo";
}

// One effect and the host's buffer for it, in the host's own sample format.
class THostSide
{
public:
    THostSide(int32_t rate, TSampleFormat format) : FFormat(format)
    {
        const TWaveFormatEx wf = format == sfFloatMono
                                     ? WaveFormat(3, 1, static_cast<uint32_t>(rate), 32)
                                     : WaveFormat(1, 2, static_cast<uint32_t>(rate), 16);
        FEffect.SetInputFormat(&wf);
        FEffect.StartTransform();
        FFloats.resize(Chunk);
        FShorts.resize(2 * Chunk);
    }

    tQuillorn& Effect() { return FEffect; }

    // Takes a chunk of mono input in the host's format.
    void Load(const std::vector<float>& x)
    {
        if (FFormat == sfFloatMono)
            std::memcpy(FFloats.data(), x.data(), sizeof(float) * Chunk);
        else
            for (int32_t i = 0; i < Chunk; ++i)
                FShorts[static_cast<size_t>(2 * i)] = FShorts[static_cast<size_t>(2 * i + 1)] =
                    static_cast<int16_t>(std::lrint(x[static_cast<size_t>(i)] * 32767.0f));
    }

    // Transforms frames [pos, pos + n) of the chunk in place.
    void Transform(int32_t pos, int32_t n)
    {
        void* data = FFormat == sfFloatMono ? static_cast<void*>(FFloats.data() + pos)
                                            : static_cast<void*>(FShorts.data() + 2 * pos);
        FEffect.TransformInPlace(data, n);
    }

    // The output of frame i of the chunk, as a float (16-bit scaled by 1/32767).
    float Output(int32_t i) const
    {
        if (FFormat == sfFloatMono)
            return FFloats[static_cast<size_t>(i)];
        return FShorts[static_cast<size_t>(2 * i)] / 32767.0f;
    }

    bool SameOutput(const THostSide& other) const
    {
        return FFormat == sfFloatMono
                   ? std::memcmp(FFloats.data(), other.FFloats.data(), sizeof(float) * Chunk) == 0
                   : FShorts == other.FShorts;
    }

    // Both channels of a stereo block carry the same signal.
    bool ChannelsAgree() const
    {
        if (FFormat == sfFloatMono)
            return true;
        for (int32_t i = 0; i < Chunk; ++i)
            if (FShorts[static_cast<size_t>(2 * i)] != FShorts[static_cast<size_t>(2 * i + 1)])
                return false;
        return true;
    }

private:
    TSampleFormat FFormat;
    tQuillorn FEffect;
    std::vector<float> FFloats;
    std::vector<int16_t> FShorts;
};

// Host block sizes: mostly uniform in 1..8192, a fifth of them short.
int32_t RandomBlock(std::mt19937& random)
{
    if (std::uniform_int_distribution<int>(0, 4)(random) == 0)
        return std::uniform_int_distribution<int32_t>(1, 64)(random);
    return std::uniform_int_distribution<int32_t>(1, MaxHostBlock)(random);
}

// Feeds frames [pos, Chunk) of the chunk to the side in random blocks, cut
// short at the chunk's end; beforeEachBlock runs before every block.
template <typename TBeforeBlock>
void TransformRandomly(THostSide& side, std::mt19937& random, int32_t pos,
                       TBeforeBlock&& beforeEachBlock)
{
    while (pos < Chunk)
    {
        const int32_t n = std::min(RandomBlock(random), Chunk - pos);
        beforeEachBlock();
        side.Transform(pos, n);
        pos += n;
    }
}

int64_t ChunksFor(int32_t rate)
{
    return std::max<int64_t>(2, std::llround(SoakSeconds() * rate / Chunk));
}

struct TStreamCase
{
    int32_t rate;
    TSampleFormat format;
};

const TStreamCase StreamCases[] = {
    {44100, sfFloatMono},
    {44100, sfPCM16Stereo},
    {96000, sfFloatMono},
    {96000, sfPCM16Stereo},
};

// Without automation the host's block sizes change nothing: the output for
// random blocks is bit for bit the output for 512-frame blocks, and both start
// with exactly BlockLength zeros.
TEST(Soak, ReblockingLatencyIsExactForRandomHostBlocks)
{
    for (const TStreamCase& c : StreamCases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << FormatName(c.format));
        THostSide fixed(c.rate, c.format), random(c.rate, c.format);
        // The spectral stage on, as in most presets but the first.
        fixed.Effect().SetParameter(14, 0.6f);
        random.Effect().SetParameter(14, 0.6f);
        const int32_t L = fixed.Effect().BlockLength();
        ASSERT_EQ(L, c.rate <= 50000 ? 2458 : 4915);
        TVoiceLike voice(c.rate, 11);
        std::mt19937 blocks(5);
        std::vector<float> x(Chunk);
        long allocationsAfterWarmUp = 0;
        int32_t firstDifferentChunk = -1;
        bool channelsAgree = true;
        const int64_t chunks = ChunksFor(c.rate);
        for (int64_t k = 0; k < chunks; ++k)
        {
            voice.Fill(x.data(), Chunk);
            fixed.Load(x);
            random.Load(x);
            const long before = HeapAllocations();
            for (int32_t pos = 0; pos < Chunk; pos += 512)
                fixed.Transform(pos, 512);
            // The first block decides re-blocking (at most BlockLength);
            // the second is the longest the host may send.
            int32_t pos = 0;
            if (k == 0)
            {
                random.Transform(0, L);
                random.Transform(L, MaxHostBlock);
                pos = L + MaxHostBlock;
            }
            TransformRandomly(random, blocks, pos, [] {});
            if (k == 0)
            {
                EXPECT_EQ(random.Effect().BlockMode(), bmReblocking);
                for (int32_t i = 0; i < L; ++i)
                    ASSERT_EQ(fixed.Output(i), 0.0f) << "sample " << i;
            }
            else
                allocationsAfterWarmUp += HeapAllocations() - before;
            if (firstDifferentChunk < 0 && !fixed.SameOutput(random))
                firstDifferentChunk = static_cast<int32_t>(k);
            channelsAgree = channelsAgree && random.ChannelsAgree();
        }
        EXPECT_EQ(firstDifferentChunk, -1) << "outputs differ from this chunk of " << Chunk;
        EXPECT_EQ(allocationsAfterWarmUp, 0);
        EXPECT_TRUE(channelsAgree);
    }
}

// The swept filter fully open, tracking the pitch and following the level:
// at rates above 44100 Hz its ceiling of 0.4 fs would lie past the Nyquist
// frequency of the filters' fixed design rate, where a design is unstable.
TEST(Soak, FullyOpenSweptFilterStaysFiniteAtHighRates)
{
    for (const int32_t rate : {48000, 96000, 192000})
    {
        SCOPED_TRACE(rate);
        THostSide side(rate, sfFloatMono);
        for (const int32_t index : {16, 17, 18, 20}) // cutoff, resonance, follow, pitch track
            side.Effect().SetParameter(index, 1.0f);
        TVoiceLike voice(rate, 41);
        std::vector<float> x(Chunk);
        int64_t outside = 0;
        for (int64_t k = 0; k < 3; ++k)
        {
            voice.Fill(x.data(), Chunk);
            side.Load(x);
            for (int32_t pos = 0; pos < Chunk; pos += 512)
                side.Transform(pos, 512);
            for (int32_t i = 0; i < Chunk; ++i)
                outside += !(std::fabs(side.Output(i)) <= 1.0f);
        }
        EXPECT_EQ(outside, 0);
    }
}

// Random values in 0..1 for a few parameters before every host block, from the
// first block on, in both blocking modes: every output sample is finite and
// within full scale.
TEST(Soak, AutomationKeepsTheOutputFiniteAndWithinFullScale)
{
    for (const TStreamCase& c : StreamCases)
        for (const bool direct : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << FormatName(c.format)
                                              << (direct ? ", direct" : ", re-blocking"));
            THostSide side(c.rate, c.format);
            const int32_t L = side.Effect().BlockLength();
            TVoiceLike voice(c.rate, 23);
            std::mt19937 random(direct ? 3 : 4);
            std::uniform_int_distribution<int32_t> index(0, ParamCount - 1);
            std::uniform_int_distribution<int> howMany(1, 3);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            auto automate = [&]
            {
                for (int i = howMany(random); i > 0; --i)
                    side.Effect().SetParameter(index(random), unit(random));
            };
            std::vector<float> x(Chunk);
            long allocationsAfterWarmUp = 0;
            int64_t outside = 0;
            float worst = 0.0f;
            const int64_t chunks = ChunksFor(c.rate);
            for (int64_t k = 0; k < chunks; ++k)
            {
                voice.Fill(x.data(), Chunk);
                side.Load(x);
                const long before = HeapAllocations();
                int32_t pos = 0;
                if (k == 0)
                {
                    automate();
                    side.Transform(0, direct ? MaxHostBlock : L);
                    pos = direct ? MaxHostBlock : L;
                    automate();
                    side.Transform(pos, MaxHostBlock);
                    pos += MaxHostBlock;
                }
                TransformRandomly(side, random, pos, automate);
                if (k > 0)
                    allocationsAfterWarmUp += HeapAllocations() - before;
                for (int32_t i = 0; i < Chunk; ++i)
                {
                    const float y = side.Output(i);
                    if (!(std::fabs(y) <= 1.0f))
                    {
                        ++outside;
                        worst = y;
                    }
                }
            }
            EXPECT_EQ(side.Effect().BlockMode(), direct ? bmDirect : bmReblocking);
            EXPECT_EQ(outside, 0) << "e.g. " << worst;
            EXPECT_EQ(allocationsAfterWarmUp, 0);
        }
}

// Values far outside 0..1, infinities and NaN for random parameters before
// every block: the effect carries on, and its 16-bit output (whose conversion
// must stay defined for any float) still carries one signal on both channels.
TEST(Soak, OutOfRangeValuesDoNoHarm)
{
    const float specials[] = {-1.0f,
                              2.0f,
                              -1e6f,
                              1e6f,
                              1e30f,
                              -1e30f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min(),
                              -0.0f,
                              1.0000001f};
    for (const TStreamCase& c : StreamCases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << FormatName(c.format));
        THostSide side(c.rate, c.format);
        TVoiceLike voice(c.rate, 31);
        std::mt19937 random(9);
        std::uniform_int_distribution<int32_t> index(0, ParamCount - 1);
        std::uniform_int_distribution<size_t> special(0, std::size(specials) - 1);
        std::uniform_real_distribution<float> wide(-50.0f, 50.0f);
        auto automate = [&]
        {
            const int32_t i = index(random);
            const bool useSpecial = std::uniform_int_distribution<int>(0, 1)(random) == 0;
            side.Effect().SetParameter(i, useSpecial ? specials[special(random)] : wide(random));
        };
        std::vector<float> x(Chunk);
        bool channelsAgree = true;
        const int64_t chunks = ChunksFor(c.rate);
        for (int64_t k = 0; k < chunks; ++k)
        {
            voice.Fill(x.data(), Chunk);
            side.Load(x);
            TransformRandomly(side, random, 0, automate);
            channelsAgree = channelsAgree && side.ChannelsAgree();
        }
        EXPECT_TRUE(channelsAgree);
    }
}

} // namespace
} // namespace quillorn
