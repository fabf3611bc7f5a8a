#include "controls/TArtwork.h"

#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

constexpr uint32_t White = TArtwork::TransparentColour;

const TArtImage& Get(const char* name)
{
    const TArtImage* image = TArtwork::Instance().Find(name);
    if (image == nullptr)
        throw std::runtime_error(std::string("no picture ") + name);
    return *image;
}

uint32_t Pixel(const TArtImage& image, int32_t x, int32_t y)
{
    return image.Pixels[y * image.Width + x];
}

// Distance of a pixel centre from a point given in pixel-edge coordinates.
float Distance(int32_t x, int32_t y, float cx, float cy)
{
    const float dx = static_cast<float>(x) + 0.5f - cx;
    const float dy = static_cast<float>(y) + 0.5f - cy;
    return std::sqrt(dx * dx + dy * dy);
}

struct TExpected
{
    const char* Name;
    int32_t Width;
    int32_t Height;
    bool Transparent;
};

const TExpected Expected[] = {
    {"iKnobLight", 45, 45, true},     {"iKnob", 45, 45, true},
    {"iKnobDark", 45, 45, true},      {"iKnobLighDis", 45, 45, true},
    {"iKnobDis", 45, 45, true},       {"iKnobDarkDis", 45, 45, true},
    {"InnerDot", 6, 6, true},         {"IShimmer1", 28, 28, true},
    {"IShimmer2", 28, 28, true},      {"IShimmer3", 28, 28, true},
    {"IShimmer4", 28, 28, true},      {"iUpOn", 24, 34, false},
    {"iUpOff1", 24, 34, false},       {"IUpOff2", 24, 34, false},
    {"IUpOff3", 24, 34, false},       {"IUpOff4", 24, 34, false},
    {"iDownOn", 24, 34, false},       {"iDownOff", 24, 34, false},
    {"iDisabledOn", 24, 34, false},   {"iDisabledOff", 24, 34, false},
    {"ImageScrew1", 14, 13, true},    {"ImageScrew2", 14, 13, true},
    {"ImageScrew3", 14, 13, true},    {"ImageScrew4", 14, 13, true},
    {"iPresetsHole", 196, 40, false}, {"iLCDHole", 98, 24, false},
    {"iOsc2ModeHole", 98, 24, false}, {"iTrackDispHole", 98, 24, false},
    {"iScaleHole", 166, 75, true},    {"iOsc1WaveHole", 76, 40, false},
    {"iOsc2WaveHole", 76, 40, false}, {"iOscCombModHole", 76, 40, false},
    {"iTrackAlgHole", 76, 40, false}, {"iPolesHole", 76, 40, false},
    {"iOsc1Waves", 74, 13, true},     {"iOsc2Waves", 74, 13, true},
    {"LogoImage", 126, 34, true},
};

const char* const Knobs[] = {"iKnobLight",   "iKnob",    "iKnobDark",
                             "iKnobLighDis", "iKnobDis", "iKnobDarkDis"};
const char* const Shimmers[] = {"IShimmer1", "IShimmer2", "IShimmer3", "IShimmer4"};
const char* const Keys[] = {"iUpOn",   "iUpOff1",  "IUpOff2",     "IUpOff3",     "IUpOff4",
                            "iDownOn", "iDownOff", "iDisabledOn", "iDisabledOff"};

TEST(TArtwork, EveryComponentHasItsPictureAtItsSize)
{
    const TArtwork& artwork = TArtwork::Instance();
    ASSERT_EQ(artwork.Names().size(), std::size(Expected));
    for (const TExpected& e : Expected)
    {
        SCOPED_TRACE(e.Name);
        const TArtImage* image = artwork.Find(e.Name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width, e.Width);
        EXPECT_EQ(image->Height, e.Height);
        EXPECT_EQ(image->Transparent, e.Transparent);
        ASSERT_NE(image->Pixels, nullptr);
        for (int32_t i = 0; i < image->Width * image->Height; ++i)
            ASSERT_EQ(image->Pixels[i] >> 24, 0u) << "pixel " << i;
    }
    EXPECT_EQ(artwork.Find("iknob"), nullptr);
    EXPECT_EQ(artwork.Find(""), nullptr);
    // Components that show the same picture share it.
    EXPECT_EQ(artwork.Find("ImageScrew1")->Pixels, artwork.Find("ImageScrew4")->Pixels);
    EXPECT_EQ(artwork.Find("iOsc1WaveHole")->Pixels, artwork.Find("iPolesHole")->Pixels);
    EXPECT_EQ(artwork.Find("iLCDHole")->Pixels, artwork.Find("iTrackDispHole")->Pixels);
}

// Knob bodies are copied pixel by pixel skipping white: the cap must hold no
// white, and everything outside it must be white so that the labels and the
// tick ring (radius 24 round the same centre) stay the panel's; only the
// soft shadow reaches past the rubber (radius 20.4).
TEST(TArtwork, KnobCapsAreSolidInsideAndKeyedOutside)
{
    for (const char* name : Knobs)
    {
        SCOPED_TRACE(name);
        const TArtImage& image = Get(name);
        for (int32_t y = 0; y < image.Height; ++y)
        {
            for (int32_t x = 0; x < image.Width; ++x)
            {
                const float r = Distance(x, y, 21.0f, 21.0f);
                if (r < 20.0f)
                {
                    ASSERT_NE(Pixel(image, x, y), White) << x << ", " << y;
                }
                if (r > 23.6f)
                {
                    ASSERT_EQ(Pixel(image, x, y), White) << x << ", " << y;
                }
            }
        }
    }
}

// The shimmer overlays replace the cap inside a disc and leave the rest; at
// the edge of the disc they hold what the enabled bodies hold, so that no
// seam shows, and they differ from one another inside (the glint moves).
TEST(TArtwork, ShimmersCoverTheCapAndJoinTheBodiesSeamlessly)
{
    std::vector<std::vector<uint32_t>> discs;
    for (const char* name : Shimmers)
    {
        SCOPED_TRACE(name);
        const TArtImage& image = Get(name);
        std::vector<uint32_t> disc;
        for (int32_t y = 0; y < image.Height; ++y)
        {
            for (int32_t x = 0; x < image.Width; ++x)
            {
                const uint32_t p = Pixel(image, x, y);
                const float r = Distance(x, y, 14.0f, 14.0f);
                if (r < 12.5f)
                {
                    ASSERT_NE(p, White) << x << ", " << y;
                }
                if (r > 13.5f)
                {
                    ASSERT_EQ(p, White) << x << ", " << y;
                }
                if (r < 9.0f)
                    disc.push_back(p);
                if (r > 11.5f && p != White)
                {
                    for (const char* body : {"iKnobLight", "iKnob", "iKnobDark"})
                        ASSERT_EQ(p, Pixel(Get(body), x + 7, y + 7))
                            << body << " " << x << ", " << y;
                }
            }
        }
        for (const std::vector<uint32_t>& other : discs)
            EXPECT_NE(disc, other);
        discs.push_back(disc);
    }
}

TEST(TArtwork, DotIsRoundAndKeyed)
{
    const TArtImage& dot = Get("InnerDot");
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}})
        EXPECT_EQ(Pixel(dot, x, y), White);
    for (int32_t y = 1; y < 5; ++y)
        for (int32_t x = 1; x < 5; ++x)
            EXPECT_NE(Pixel(dot, x, y), White) << x << ", " << y;
}

// Keys stand in the holes side by side: their surround is the holes' floor
// colour exactly, and a lit LED is clearly red.
TEST(TArtwork, KeysJoinTheHoleFloor)
{
    const TArtImage& hole = Get("iOsc1WaveHole");
    const uint32_t floor = Pixel(hole, 38, 20);
    for (int32_t y = 8; y < 32; ++y)
        for (int32_t x = 8; x < 68; ++x)
            ASSERT_EQ(Pixel(hole, x, y), floor) << x << ", " << y;
    EXPECT_EQ(Pixel(Get("iPresetsHole"), 100, 20), floor);
    // The button holes are shown cut to 73 columns: the hole ends there and
    // the picture's last columns are panel green.
    for (int32_t y = 0; y < hole.Height; ++y)
    {
        const uint32_t panel = Pixel(hole, 74, y);
        EXPECT_LE(panel & 0xFF, 1u) << y;
        EXPECT_GT((panel >> 8) & 0xFF, 140u) << y;
    }
    EXPECT_EQ(Pixel(Get("iScaleHole"), 80, 55), floor);

    for (const char* name : Keys)
    {
        SCOPED_TRACE(name);
        const TArtImage& key = Get(name);
        for (int32_t y = 0; y < key.Height; ++y)
            ASSERT_EQ(Pixel(key, 0, y), floor) << "row " << y;
        for (int32_t x = 0; x < key.Width; ++x)
            ASSERT_EQ(Pixel(key, x, 0), floor) << "column " << x;
        for (int32_t i = 0; i < key.Width * key.Height; ++i)
            ASSERT_NE(key.Pixels[i], White);
    }
    const auto red = [](uint32_t c) { return static_cast<int32_t>(c & 0xFF); };
    const auto green = [](uint32_t c) { return static_cast<int32_t>((c >> 8) & 0xFF); };
    for (const char* name : {"iUpOn", "iDownOn"})
    {
        const uint32_t led = Pixel(Get(name), 12, std::string(name) == "iUpOn" ? 7 : 8);
        EXPECT_GT(red(led), 230) << name;
        EXPECT_LT(green(led), red(led) / 2) << name;
    }
    const uint32_t dark = Pixel(Get("iUpOff1"), 12, 7);
    EXPECT_LT(red(dark), 140);
}

// The four released dark keys are the same key with different grain: equally
// bright on average, different pixel by pixel.
TEST(TArtwork, KeyVariantsDifferOnlyInGrain)
{
    const char* const variants[] = {"iUpOff1", "IUpOff2", "IUpOff3", "IUpOff4"};
    const auto mean = [](const TArtImage& image)
    {
        double sum = 0.0;
        for (int32_t i = 0; i < image.Width * image.Height; ++i)
            sum += static_cast<double>((image.Pixels[i] >> 8) & 0xFF);
        return sum / (image.Width * image.Height);
    };
    const TArtImage& first = Get(variants[0]);
    for (const char* name : {variants[1], variants[2], variants[3]})
    {
        SCOPED_TRACE(name);
        const TArtImage& other = Get(name);
        EXPECT_NEAR(mean(other), mean(first), 1.0);
        int32_t differing = 0;
        for (int32_t i = 0; i < first.Width * first.Height; ++i)
            differing += first.Pixels[i] != other.Pixels[i] ? 1 : 0;
        EXPECT_GT(differing, first.Width * first.Height / 3);
    }
}

// Transparent pictures: transparent where the panel shows through, solid
// where they draw.
TEST(TArtwork, TransparentPicturesLeaveTheirSurround)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<int32_t, int32_t>> Clear;
        std::vector<std::pair<int32_t, int32_t>> Solid;
    };
    const TCase cases[] = {
        // The notch between the two groups of sharps, and the corners.
        {"iScaleHole", {{0, 0}, {72, 10}, {165, 0}, {5, 20}}, {{20, 10}, {100, 10}, {5, 60}}},
        {"LogoImage", {{0, 0}, {125, 0}, {0, 33}, {125, 33}}, {}},
        {"iOsc1Waves", {{0, 0}, {73, 12}, {25, 6}, {49, 6}}, {}},
        {"ImageScrew1", {{13, 0}, {0, 12}}, {{6, 6}, {3, 6}, {9, 6}}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const TArtImage& image = Get(c.Name);
        for (const auto& [x, y] : c.Clear)
            EXPECT_EQ(Pixel(image, x, y), White) << x << ", " << y;
        for (const auto& [x, y] : c.Solid)
            EXPECT_NE(Pixel(image, x, y), White) << x << ", " << y;
        int32_t solid = 0;
        for (int32_t i = 0; i < image.Width * image.Height; ++i)
            solid += image.Pixels[i] != White ? 1 : 0;
        EXPECT_GT(solid, image.Width * image.Height / 10);
    }
    // Nothing of the logo or the symbols is cut off at the picture's edge.
    for (const char* name : {"LogoImage", "iOsc1Waves"})
    {
        SCOPED_TRACE(name);
        const TArtImage& image = Get(name);
        for (int32_t x = 0; x < image.Width; ++x)
        {
            EXPECT_EQ(Pixel(image, x, 0), White) << x;
            EXPECT_EQ(Pixel(image, x, image.Height - 1), White) << x;
        }
        for (int32_t y = 0; y < image.Height; ++y)
        {
            EXPECT_EQ(Pixel(image, 0, y), White) << y;
            EXPECT_EQ(Pixel(image, image.Width - 1, y), White) << y;
        }
    }
}

// FNV-1a over every component's name, size, kind and pixels.
uint64_t Checksum(const TArtwork& artwork)
{
    uint64_t h = 14695981039346656037ull;
    const auto byte = [&h](uint32_t b)
    {
        h ^= b & 0xFFu;
        h *= 1099511628211ull;
    };
    const auto word = [&](uint32_t w)
    {
        for (int32_t i = 0; i < 4; ++i)
            byte(w >> (8 * i));
    };
    for (const std::string& name : artwork.Names())
    {
        for (const char ch : name)
            byte(static_cast<uint8_t>(ch));
        const TArtImage& image = *artwork.Find(name);
        word(static_cast<uint32_t>(image.Width));
        word(static_cast<uint32_t>(image.Height));
        byte(image.Transparent ? 1u : 0u);
        for (int32_t i = 0; i < image.Width * image.Height; ++i)
            word(image.Pixels[i]);
    }
    return h;
}

// The same on every build (Linux x86-64, 32-bit Windows): regenerate the
// constant only together with a deliberate change of the artwork.
constexpr uint64_t ExpectedChecksum = 0xc0e94bc9a78facceull;

TEST(TArtwork, PicturesAreTheSameOnEveryBuild)
{
    EXPECT_EQ(Checksum(TArtwork::Instance()), ExpectedChecksum)
        << std::hex << "0x" << Checksum(TArtwork::Instance());
}

// A host may leave other rounding or flush modes set; the pictures do not
// change, and the caller's mode is given back.
TEST(TArtwork, CallersFloatModeChangesNothing)
{
    const FloatControl saved = ReadFloatControl();
    // Round towards zero, flush-to-zero and denormals-are-zero on; x87 at
    // single precision, rounding down.
    WriteFloatControl({0x047F, 0x1F80 | 0x6000 | 0x8000 | 0x0040});
    const FloatControl odd = ReadFloatControl();
    const TArtwork fresh;
    const FloatControl after = ReadFloatControl();
    WriteFloatControl(saved);
    EXPECT_EQ(after.X87, odd.X87);
    EXPECT_EQ(after.Sse & 0xFFC0u, odd.Sse & 0xFFC0u);
    EXPECT_EQ(Checksum(fresh), Checksum(TArtwork::Instance()));
}

} // namespace
} // namespace quillorn
