// The audio side of quillorn live without a server: each period through the
// effect at its constant latency onto both outputs, whatever the period sizes
// and their changes, with nothing allocated on the audio path; and the
// status line's note names.

#include "TLiveEngine.h"
#include "TLiveStatusLine.h"
#include "common/HeapBytes.h"
#include "common/Signals.h"
#include "params/ParamIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

// In Hz, and so also the number of samples in one second of the signals below.
constexpr int32_t Rate = 48000;

// A voice in two halves at 220 and 330 Hz, with the spectral stage on in
// the second one.
std::vector<float> Voice(size_t n)
{
    // Both tones are made at full length, so the second half continues the 330 Hz tone from its
    // own middle and the pitch jumps exactly at sample n / 2.
    std::vector<float> x = HarmonicTone(220.0, Rate, static_cast<int32_t>(n), 0.4);
    const std::vector<float> high = HarmonicTone(330.0, Rate, static_cast<int32_t>(n), 0.4);
    std::copy(high.begin() + static_cast<ptrdiff_t>(n / 2), high.end(),
              x.begin() + static_cast<ptrdiff_t>(n / 2));
    return x;
}

// The effect alone over the whole signal, as reference.
std::vector<float> Reference(const std::vector<float>& x, float blendAfterHalf)
{
    // The blend changes between the two Process calls, so it applies from the sample at half on. A
    // run compared with this one must change it at the same sample, or the outputs differ.
    tFixedLatencyEffect fx(Rate);
    fx.Activate();
    std::vector<float> y(x.size());
    const size_t half = x.size() / 2;
    fx.Process(x.data(), y.data(), static_cast<int32_t>(half));
    fx.SetParameter(piVcdrBlend, blendAfterHalf);
    fx.Process(x.data() + half, y.data() + half, static_cast<int32_t>(x.size() - half));
    return y;
}

TEST(LiveEngine, PlaysTheEffectOnBothOutputsThroughPeriodChanges)
{
    struct TCase
    {
        const char* Name;
        // Both lists are indexed by the period number modulo their own length, so equally long
        // lists stay in step on every pass.
        std::vector<int32_t> Periods; // played in turn, over and over
        std::vector<int32_t> Resizes; // Resize before period i (0: none)
        bool InputIsRight;            // the input buffer is the right output's
    };
    // The engine starts with a block of 256 frames, so in the second case the period of 4096 is
    // sixteen times the block and no Resize announces it. In the third case the second pass plays
    // its 64-frame periods on the block of 8192 left by the first.
    const TCase cases[] = {
        {"steady 256", {256}, {}, false},
        {"odd sizes, longer ones in pieces", {1, 255, 4096, 3, 2458, 100}, {}, false},
        {"grown and shrunk", {64, 64, 1024, 1024, 32, 8192}, {0, 0, 1024, 0, 32, 8192}, false},
        {"looped back into its input", {256, 333}, {}, true},
    };
    // 144000 samples, so the half lies at sample 72000.
    const std::vector<float> x = Voice(Rate * 3);
    const std::vector<float> expected = Reference(x, 0.8f);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TLiveEngine engine(Rate, 256);
        std::vector<float> left(x.size()), right(x.size());
        size_t pos = 0;
        bool blendSet = false;
        for (size_t i = 0; pos < x.size(); ++i)
        {
            // The test for an empty list comes first because the modulo would otherwise divide by
            // zero.
            if (!c.Resizes.empty() && c.Resizes[i % c.Resizes.size()] > 0)
                engine.Resize(c.Resizes[i % c.Resizes.size()]);
            // This equality is sure to be met, because the period length below is cut so that no
            // period steps over the half.
            if (!blendSet && pos == x.size() / 2)
            {
                engine.Effect().SetParameter(piVcdrBlend, 0.8f);
                blendSet = true;
            }
            // The periods meet the half, where the spectral stage comes on.
            size_t n = static_cast<size_t>(c.Periods[i % c.Periods.size()]);
            // The period ends at the half or at the end of the signal if it would pass either.
            // With periods of 256, 281 of them reach sample 71936, so the next is cut to 64 and
            // ends at 72000.
            n = std::min({n, x.size() - pos, pos < x.size() / 2 ? x.size() / 2 - pos : n});
            const float* in = x.data() + pos;
            if (c.InputIsRight)
            {
                // Input and right output are then the same memory, so the engine must have read a
                // sample before it writes over it.
                std::copy(in, in + n, right.begin() + static_cast<ptrdiff_t>(pos));
                in = right.data() + pos;
            }
            engine.Process(in, left.data() + pos, right.data() + pos, static_cast<int32_t>(n));
            // The test plays both roles on one thread, so this call never overlaps Process.
            engine.CollectRetired();
            pos += n;
        }
        // Compared exactly, without a tolerance: cutting the signal into periods may not change a
        // single bit. The reference has the same delay, so no shift is needed.
        EXPECT_EQ(left, expected);
        EXPECT_EQ(right, expected);
        EXPECT_EQ(engine.FramesProcessed(), static_cast<int64_t>(x.size()));
        // The latency comes from the effect alone; the period sizes and the calls of Resize do not
        // enter into it.
        EXPECT_EQ(engine.Latency(), engine.Effect().BlockLength() + engine.Effect().SpectralLag());
    }
}

TEST(LiveEngine, AllocatesNothingOnTheAudioPath)
{
    const std::vector<float> x = Voice(Rate);
    // As long as the longest period played below.
    std::vector<float> left(8192), right(8192);
    TLiveEngine engine(Rate, 256);
    engine.Effect().SetParameter(piVcdrBlend, 0.8f);
    auto play = [&](int32_t n, int periods)
    {
        // The start stays below 48000 - 8192 = 39808, so even a period of 8192 frames ends within
        // the signal.
        for (int p = 0; p < periods; ++p)
            engine.Process(x.data() + static_cast<size_t>(p * n) % (x.size() - 8192), left.data(),
                           right.data(), n);
    };
    // Played before the count is taken, so that anything allocated on first use is not held
    // against the later periods.
    play(256, 40);
    // Resize allocates, on its own thread; taking the block over does not,
    // nor do periods longer than it.
    engine.Resize(1024);
    // The count covers the whole program, so it is read after Resize, and nothing else may
    // allocate before the check.
    const long before = HeapAllocations();
    // The first of these periods is the one that meets the new block of 1024 frames.
    play(1024, 20);
    play(8192, 4);
    play(256, 40);
    EXPECT_EQ(HeapAllocations(), before);
    // Periods of 8192 and 256 frames have gone by since; only Resize changes the block.
    EXPECT_EQ(engine.BlockFrames(), 1024);
}

TEST(LiveEngine, GivesNonFiniteInputToTheEffectAsSilenceAndKeepsThePeak)
{
    std::vector<float> x = Voice(Rate);
    std::vector<float> clean = x;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Samples 1000, 1007 and 1014 become NaN, plus infinity and minus infinity, while the clean
    // copy has 0 in the same places.
    for (size_t i = 0; i < 3; ++i)
    {
        x[1000 + 7 * i] = bad[i];
        clean[1000 + 7 * i] = 0.0f;
    }
    TLiveEngine engine(Rate, 256);
    std::vector<float> left(x.size()), right(x.size());
    // One call with the whole second, far longer than the engine's 256 frames.
    engine.Process(x.data(), left.data(), right.data(), static_cast<int32_t>(x.size()));
    tFixedLatencyEffect fx(Rate);
    fx.Activate();
    std::vector<float> expected(x.size());
    // The reference hears the zeros, so equal output shows that the bad samples were replaced one
    // for one and did not disturb their neighbours.
    fx.Process(clean.data(), expected.data(), static_cast<int32_t>(x.size()));
    EXPECT_EQ(left, expected);
    EXPECT_EQ(engine.NonFiniteSamples(), 3);
    float peak = 0.0f;
    // Taken over the clean signal, as an infinity let into the peak would hide every real level.
    for (float v : clean)
        peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(engine.TakeInputPeak(), peak);
    // Taking the peak also resets it, and nothing was processed in between.
    EXPECT_EQ(engine.TakeInputPeak(), 0.0f);
}

TEST(LiveStatusLine, NamesNotesInCentsFromMiddleA)
{
    struct TCase
    {
        double Hz, MiddleA;
        const char* Note;
    };
    // The cents are 1200 * log2(Hz / MiddleA) from the nearest note, rounded: 450 against 440
    // gives 38.9, shown as +39, and 440 against 442 gives -7.9, shown as -8. Octave numbers change
    // at C, so 8.1758 Hz is C-1. A frequency that is zero, negative or not finite has no note and
    // gives a dash.
    const TCase cases[] = {
        {440.0, 440.0, "A4 +0"},
        {261.6256, 440.0, "C4 +0"},
        {277.1826, 440.0, "C#4 +0"},
        {466.1638, 440.0, "Bb4 +0"},
        {55.0, 440.0, "A1 +0"},
        {16.3516, 440.0, "C0 +0"},
        {987.7666, 440.0, "B5 +0"},
        {450.0, 440.0, "A4 +39"},
        {435.0, 440.0, "A4 -20"},
        {442.0, 442.0, "A4 +0"},
        {440.0, 442.0, "A4 -8"},
        {8.1758, 440.0, "C-1 +0"},
        {0.0, 440.0, "-"},
        {-3.0, 440.0, "-"},
        {std::numeric_limits<double>::quiet_NaN(), 440.0, "-"},
        {std::numeric_limits<double>::infinity(), 440.0, "-"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TLiveStatusLine::NoteOf(c.Hz, c.MiddleA), c.Note) << c.Hz << " Hz";
}

TEST(LiveStatusLine, ShowsPitchLevelLcdAndXrunsInTheWidthGiven)
{
    TLiveStatus s;
    s.PitchHz = 220.0;
    s.InputPeak = 0.5;
    s.Lcd = "Soft Moogy lead";
    s.Collecting = true;
    s.Xruns = 2;
    s.Load = 3.4;
    // The peak is shown as 20 * log10(0.5) = -6.02, rounded to one decimal, and the load of 3.4 to
    // a whole percent.
    EXPECT_EQ(TLiveStatusLine::Format(s),
              "pitch A3 +0 cents | input -6.0 dBFS | LCD \"Soft Moogy lead\" BAM | xruns 2 | "
              "load 3%");
    // The line is cut at exactly 20 characters, even in the middle of a field.
    EXPECT_EQ(TLiveStatusLine::Format(s, 20), "pitch A3 +0 cents | ");
    // Zero pitch and zero peak have no logarithm, so each has wording of its own. The xruns and
    // the load keep their values from above.
    s.PitchHz = 0.0;
    s.InputPeak = 0.0;
    s.Lcd.clear();
    s.Collecting = false;
    EXPECT_EQ(TLiveStatusLine::Format(s), "pitch - | input silent | LCD \"\" | xruns 2 | load 3%");
}

} // namespace
} // namespace quillorn
