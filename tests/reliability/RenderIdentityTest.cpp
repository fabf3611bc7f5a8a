// Byte identity of whole renders: the bundled example voice through every
// factory preset, both tracking algorithms, host blocks of 512 and 4096 frames
// and 44100 and 96000 Hz (the same samples declared at either rate), on the
// engine linked in as the command-line host drives it. Each render's float
// samples are hashed (64-bit FNV-1a over their bytes) and compared with the
// stored table, render-hashes.txt: any change of a single output bit shows.
// The table is the reference sound; it is changed only on purpose, and then
// written with QUILLORN_RENDER_HASHES_OUT=FILE (every case appends its line)
// and sorted into place.
//
// The 32-bit Windows build computes with its own maths library, which gives
// other last bits for a few arguments: where its renders differ, its hashes
// are listed in render-hashes-win32.txt, which overrides those lines there.
//
// The example comes decoded by the build (16-bit samples, little-endian,
// voice.s16 beside this program), so the test also runs where no audio file
// library is at hand, such as the 32-bit Windows build under wine.

#include "QuillornLibrary.h"
#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "params/ParamIndex.h"
#include "params/tParams.h"
#include "platform/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quillorn
{
namespace
{

struct TRenderCase
{
    int32_t Preset;
    bool ZeroCrossings;
    int32_t Block;
    int32_t Rate;
};

std::string CaseKey(const TRenderCase& c)
{
    return std::to_string(c.Preset) + (c.ZeroCrossings ? " zc " : " fft ") +
           std::to_string(c.Block) + " " + std::to_string(c.Rate);
}

std::vector<TRenderCase> EveryCase()
{
    std::vector<TRenderCase> cases;
    for (int32_t rate : {44100, 96000})
        for (int32_t block : {512, 4096})
            for (bool zc : {false, true})
                for (int32_t preset = 1; preset <= FactoryPresetCount; ++preset)
                    cases.push_back({preset, zc, block, rate});
    return cases;
}

const std::vector<float>& ExampleVoice()
{
    static const std::vector<float> samples = []
    {
        std::vector<float> x;
        std::ifstream in(TQuillornLibrary::ExecutableFolder() + "voice.s16", std::ios::binary);
        unsigned char pair[2];
        while (in.read(reinterpret_cast<char*>(pair), 2))
        {
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(pair[0] | pair[1] << 8));
            x.push_back(static_cast<float>(v) / 32768.0f);
        }
        return x;
    }();
    return samples;
}

// Reads a table of "preset mode block rate hash" lines into t, over what
// it holds already.
void ReadHashes(const std::string& file, std::map<std::string, std::string>& t)
{
    std::ifstream in(TQuillornLibrary::ExecutableFolder() + file);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t last = line.find_last_of(' ');
        if (line.empty() || line[0] == '#' || last == std::string::npos)
            continue;
        t[line.substr(0, last)] = line.substr(last + 1);
    }
}

const std::map<std::string, std::string>& StoredHashes()
{
    static const std::map<std::string, std::string> table = []
    {
        std::map<std::string, std::string> t;
        ReadHashes("render-hashes.txt", t);
#if defined(_WIN32)
        if (!t.empty())
            ReadHashes("render-hashes-win32.txt", t);
#endif
        return t;
    }();
    return table;
}

uint64_t Fnv1a(const std::vector<float>& x)
{
    uint64_t h = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(x.data());
    for (size_t i = 0; i < x.size() * sizeof(float); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

std::vector<float> Render(const TRenderCase& c, const std::vector<float>& input)
{
    BuildFactoryPresets();
    tParams params;
    params.LoadFromText(FactoryPresetText(c.Preset));
    std::vector<float> x = input;
    ScopedFloatMode mode;
    tQuillorn fx;
    const TWaveFormatEx format = testing::WaveFormat(3, 1, static_cast<uint32_t>(c.Rate), 32);
    fx.SetInputFormat(&format);
    for (int32_t i = 0; i < ParamCount; ++i)
        fx.SetParameter(i, params.Items(i).Value());
    fx.SetParameter(piZeroCrossing, c.ZeroCrossings ? 1.0f : 0.0f);
    fx.StartTransform();
    for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t>(c.Block))
    {
        const size_t n = std::min(x.size() - pos, static_cast<size_t>(c.Block));
        fx.TransformInPlace(x.data() + pos, static_cast<int32_t>(n));
    }
    fx.StopTransform();
    return x;
}

void PrintTo(const TRenderCase& c, std::ostream* os)
{
    *os << CaseKey(c);
}

class RenderIdentity : public ::testing::TestWithParam<TRenderCase>
{
};

TEST_P(RenderIdentity, SamplesMatchTheStoredHash)
{
    const TRenderCase c = GetParam();
    const std::vector<float>& input = ExampleVoice();
    ASSERT_GT(input.size(), 100000u) << "voice.s16 is missing beside the test program";
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016" PRIx64, Fnv1a(Render(c, input)));
    const std::string key = CaseKey(c);
    if (const char* out = std::getenv("QUILLORN_RENDER_HASHES_OUT"); out != nullptr && *out)
    {
        std::ofstream(out, std::ios::app) << key << ' ' << hash << '\n';
        return;
    }
    const auto& table = StoredHashes();
    ASSERT_FALSE(table.empty()) << "render-hashes.txt is missing beside the test program";
    const auto found = table.find(key);
    ASSERT_NE(found, table.end()) << "no stored hash for " << key;
    EXPECT_EQ(found->second, hash) << "the render of " << key << " has changed";
}

std::string CaseName(const ::testing::TestParamInfo<TRenderCase>& info)
{
    const TRenderCase& c = info.param;
    return "Preset" + std::to_string(c.Preset) + (c.ZeroCrossings ? "Zc" : "Fft") + "Block" +
           std::to_string(c.Block) + "Rate" + std::to_string(c.Rate);
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, RenderIdentity, ::testing::ValuesIn(EveryCase()), CaseName);

} // namespace
} // namespace quillorn
