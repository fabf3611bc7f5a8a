// The effect object's own steps, on the class itself.

#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "engine/tMorphBand.h"
#include "engine/tQuillorn.h"
#include "engine/tSegmentPeriod.h"
#include "params/FactoryPresets.h"
#include "params/ParamIndex.h"
#include "platform/core/ScopedFloatMode.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

struct TFixture
{
    explicit TFixture(int32_t rate = 44100, uint16_t channels = 1)
    {
        const TWaveFormatEx format = WaveFormat(3, channels, static_cast<uint32_t>(rate), 32);
        fx.SetInputFormat(&format);
    }
    void Run(std::vector<float>& x, int32_t block)
    {
        for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t>(block))
            fx.TransformInPlace(x.data() + pos, static_cast<int32_t>(std::min<size_t>(
                                                    static_cast<size_t>(block), x.size() - pos)));
    }
    tQuillorn fx;
};

// Spikes of 1e30 (either sign), a stretch of subnormals and one of signed
// zeros, at fixed parts of the first span samples of x.
void MarkStreamSpecials(std::vector<float>& x, size_t span)
{
    const auto at = [span](double part) { return static_cast<size_t>(part * double(span)); };
    for (const double t : {0.15, 0.1501, 0.6, 0.95})
        x[at(t)] = (at(t) % 2 != 0 ? -1.0f : 1.0f) * 1e30f;
    for (size_t i = at(0.3); i < at(0.34); ++i)
        x[i] = (i % 2 != 0 ? -1.0f : 1.0f) * std::numeric_limits<float>::denorm_min() *
               static_cast<float>(i % 7);
    for (size_t i = at(0.4); i < at(0.5); ++i)
        x[i] = i % 3 == 0 ? -0.0f : 0.0f;
}

TEST(Engine, StartsWithPresetOneInTheParametersOnly)
{
    tQuillorn fx;
    EXPECT_FLOAT_EQ(fx.GetParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(fx.GetParameter(2), 0.5f);
    EXPECT_FLOAT_EQ(fx.GetParameter(15), 1.0f);
    EXPECT_FLOAT_EQ(fx.GetParameter(25), 0.45f);
    EXPECT_EQ(fx.GetParameter(26), 0.0f);
    EXPECT_EQ(fx.GetParameter(-1), 0.0f);
    EXPECT_EQ(fx.GetParamsDirty(), 0);
    EXPECT_EQ(fx.ReadParamStore(0), 0.0f);
    EXPECT_EQ(fx.Params().PresetName(), "Soft Moogy lead");
}

TEST(Engine, ScaleAndMiddleAReachTheQuantiserAtOnce)
{
    tQuillorn fx;
    // The table the quantiser has published (its reader belongs to the
    // processing): the A between 400 and 500 Hz is the new middle A.
    const tScaleQuantiser& q = fx.Quantiser();
    fx.SetParameter(2, 1.0f);
    float middleA = 0.0f;
    for (int32_t i = 0; i < q.EntryCount(); ++i)
        if (q.EntryNote(i) == 0 && q.EntryFrequency(i) > 400.0f && q.EntryFrequency(i) < 500.0f)
            middleA = q.EntryFrequency(i);
    EXPECT_FLOAT_EQ(middleA, 444.0f);
    fx.SetParameter(3, 0.0f);
    EXPECT_EQ(q.NoteSet(), 0) << "empty scale";
    for (int32_t i = 0; i < q.EntryCount(); ++i)
        EXPECT_FALSE(q.EntryEnabled(i)) << i;
    fx.SetParameter(15, 0.5f);
    EXPECT_EQ(fx.Params().FilePoles().IntValue(), 2);
    EXPECT_EQ(fx.GetParameter(15), 0.5f);
    EXPECT_EQ(fx.GetParamsDirty(), -1);
}

TEST(Engine, RateSettings)
{
    struct Case
    {
        int32_t rate, factor, blockLength;
    };
    for (const Case c : {Case{22050, 1, 2458}, Case{50000, 1, 2458}, Case{50001, 2, 4915},
                         Case{100000, 2, 4915}, Case{100001, 4, 9830}, Case{192000, 4, 9830}})
    {
        TFixture f(c.rate);
        EXPECT_EQ(f.fx.RateFactor(), c.factor) << c.rate;
        EXPECT_EQ(f.fx.BlockLength(), c.blockLength) << c.rate;
    }
}

TEST(Engine, BlockModeChosenByTheFirstBlockAndAgainAfterStop)
{
    TFixture f;
    std::vector<float> x(2458, 0.1f);
    f.Run(x, 2458);
    EXPECT_EQ(f.fx.BlockMode(), bmReblocking) << "exactly BlockLength re-blocks";
    f.fx.StopTransform();
    EXPECT_EQ(f.fx.BlockMode(), bmUndecided);
    std::vector<float> big(2459, 0.1f);
    f.Run(big, 2459);
    EXPECT_EQ(f.fx.BlockMode(), bmDirect);
    const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
    f.fx.SetInputFormat(&format);
    f.Run(x, 100);
    EXPECT_EQ(f.fx.BlockMode(), bmDirect) << "a new format alone does not re-choose";
}

TEST(Engine, AHostBlockBeyondThePointTablesIsProcessedInPieces)
{
    // 1023 frames of 1280 new samples fit the tables; this block needs more.
    const int32_t piece = 1023 * 1280;
    std::vector<float> x = HarmonicTone(220.0, 44100, piece + 3000, 0.5);
    std::vector<float> y = x;
    TFixture whole, split;
    whole.fx.TransformInPlace(x.data(), static_cast<int32_t>(x.size()));
    split.fx.TransformInPlace(y.data(), piece);
    split.fx.TransformInPlace(y.data() + piece, 3000);
    EXPECT_EQ(whole.fx.BlockMode(), bmDirect);
    EXPECT_EQ(x, y);
    EXPECT_GT(Rms(x, static_cast<size_t>(piece), x.size()), 0.01);
}

// The vocoder limiter inside the input filters' pass against its own pass
// after them, bit for bit: the spectral stage and the robust detector
// switched between blocks (so that the limiter rests in some and the robust
// detector frames the unlimited input in others), blocks of many lengths and
// one long enough to be processed in pieces, through spikes of 1e30,
// subnormals and signed zeros.
TEST(Engine, TheLimiterInTheFilterPassGivesTheBitsOfItsOwnPass)
{
    for (const int32_t rate : {44100, 96000})
    {
        SCOPED_TRACE(rate);
        std::vector<int32_t> blocks = {4096, 512, 1, 37, 2458, 3, 4096, 700, 2, 9000, 512, 4096};
        blocks.insert(blocks.end(), {512, 300, 4096, 5000, 512});
        if (rate == 44100)
            blocks.insert(blocks.end(), {1023 * 1280 + 777, 512, 4096});
        int32_t total = 0;
        for (const int32_t b : blocks)
            total += b;
        ASSERT_GE(total, 30000);
        std::vector<float> x = HarmonicTone(165.0, rate, total, 0.7);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2.0 * Pi * 0.7 * double(i) / rate));
        // By the part of the stream, the first 30000 samples, that both
        // rates have.
        MarkStreamSpecials(x, 30000);
        std::vector<float> y = x;

        BuildFactoryPresets();
        TFixture fused(rate), separate(rate);
        for (TFixture* f : {&fused, &separate})
            f->fx.LoadSettings(FactoryPresetText(3));
        separate.fx.SetLimiterInFilterPass(false);
        size_t pos = 0;
        for (size_t k = 0; k < blocks.size(); ++k)
        {
            const float blend = k % 3 == 1 ? 0.0f : 0.8f;
            const int32_t detector = k % 4 == 3 || k % 5 == 4 ? pdRobust : pdAsParameters;
            const auto n = static_cast<size_t>(blocks[k]);
            for (TFixture* f : {&fused, &separate})
            {
                f->fx.SetParameter(piVcdrBlend, blend);
                f->fx.SetPitchDetector(detector);
            }
            fused.fx.TransformInPlace(x.data() + pos, blocks[k]);
            separate.fx.TransformInPlace(y.data() + pos, blocks[k]);
            ASSERT_EQ(std::memcmp(x.data() + pos, y.data() + pos, n * sizeof(float)), 0)
                << "block " << k;
            pos += n;
        }
        EXPECT_GT(Rms(x, 0, x.size()), 0.01);
    }
}

// Re-blocking with the output stage and the input filters run as the samples
// pass through, against both run inside ProcessBlock on the filled block,
// call by call, byte for byte: host blocks of many lengths (one of exactly
// BlockLength), the spectral stage switched on and off, the robust detector,
// formats set mid-block (the same again, another rate with the same block
// length, one with a longer block), buffers prepared and the stream stopped
// mid-block, through spikes of 1e30, subnormals, signed zeros and a stretch
// of NaN and infinities.
TEST(Engine, RunningAlongTheStreamGivesTheBitsOfTheFilledBlocks)
{
    struct TCase
    {
        int32_t Rate;
        int32_t Preset;
    };
    enum TAction
    {
        aNone,
        aBlendOn,
        aBlendOff,
        aRobust,
        aSameFormat,
        aOtherRate,
        aLongerBlocks,
        aPrepare,
        aStop
    };
    struct TStep
    {
        int32_t Frames;
        TAction Action;
    };
    const std::vector<TStep> steps = {
        {512, aNone},    {1, aNone},           {37, aBlendOn},    {2458, aNone},
        {300, aNone},    {512, aSameFormat},   {700, aNone},      {2, aBlendOff},
        {512, aRobust},  {1500, aNone},        {512, aOtherRate}, {512, aNone},
        {999, aBlendOn}, {512, aPrepare},      {512, aNone},      {1200, aStop},
        {512, aNone},    {512, aBlendOff},     {2000, aNone},     {512, aOtherRate},
        {700, aNone},    {512, aLongerBlocks}, {4915, aNone},     {512, aNone},
        {3000, aNone}};
    for (const TCase c :
         {TCase{44100, 1}, TCase{44100, 3}, TCase{44100, 9}, TCase{96000, 1}, TCase{96000, 3}})
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, preset " << c.Preset);
        int32_t total = 0;
        for (const TStep& step : steps)
            total += step.Frames;
        std::vector<float> x = HarmonicTone(147.0, c.Rate, total, 0.6);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= static_cast<float>(0.5 + 0.5 * std::sin(2.0 * Pi * 0.9 * double(i) / c.Rate));
        MarkStreamSpecials(x, static_cast<size_t>(total));
        const auto at = [&](double part) { return static_cast<size_t>(part * double(total)); };
        // While the spectral stage runs, which hands them on to the output
        // stage.
        for (size_t i = at(0.35); i < at(0.351); ++i)
            x[i] = i % 4 == 0 ? std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::quiet_NaN();
        std::vector<float> y = x;

        BuildFactoryPresets();
        TFixture along(c.Rate), filled(c.Rate);
        filled.fx.SetRunAlong(false);
        int32_t rate = c.Rate;
        size_t pos = 0;
        for (size_t k = 0; k < steps.size(); ++k)
        {
            const TStep& step = steps[k];
            for (TFixture* f : {&along, &filled})
            {
                if (k == 0)
                    f->fx.LoadSettings(FactoryPresetText(c.Preset));
                const TWaveFormatEx same = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
                // 44100 and 48000 Hz, 96000 and 88200 Hz: the same block length.
                const int32_t other = rate == 44100   ? 48000
                                      : rate == 48000 ? 44100
                                      : rate == 96000 ? 88200
                                                      : 96000;
                const TWaveFormatEx changed = WaveFormat(3, 1, static_cast<uint32_t>(other), 32);
                const TWaveFormatEx longer = WaveFormat(3, 1, 96000, 32);
                switch (step.Action)
                {
                case aBlendOn:
                    f->fx.SetParameter(piVcdrBlend, 0.8f);
                    break;
                case aBlendOff:
                    f->fx.SetParameter(piVcdrBlend, 0.0f);
                    break;
                case aRobust:
                    f->fx.SetPitchDetector(pdRobust);
                    break;
                case aSameFormat:
                    f->fx.SetInputFormat(&same);
                    break;
                case aOtherRate:
                    f->fx.SetInputFormat(&changed);
                    break;
                case aLongerBlocks:
                    f->fx.SetInputFormat(&longer);
                    break;
                case aPrepare:
                    f->fx.PrepareBuffers(4096);
                    break;
                case aStop:
                    f->fx.StopTransform();
                    break;
                case aNone:
                    break;
                }
            }
            if (step.Action == aOtherRate)
                rate = rate == 44100   ? 48000
                       : rate == 48000 ? 44100
                       : rate == 96000 ? 88200
                                       : 96000;
            if (step.Action == aLongerBlocks)
                rate = 96000;
            const auto n = static_cast<size_t>(step.Frames);
            along.fx.TransformInPlace(x.data() + pos, step.Frames);
            filled.fx.TransformInPlace(y.data() + pos, step.Frames);
            ASSERT_EQ(std::memcmp(x.data() + pos, y.data() + pos, n * sizeof(float)), 0)
                << "step " << k;
            ASSERT_EQ(along.fx.BlockMode(), uint8_t(bmReblocking)) << "step " << k;
            pos += n;
        }
        EXPECT_GT(Rms(x, 0, x.size()), 0.01);
    }
}

TEST(Engine, BeforeAnyFormatTheSamplesPassUntouched)
{
    tQuillorn fx;
    std::vector<float> x = HarmonicTone(220.0, 44100, 3000, 0.5);
    const std::vector<float> before = x;
    fx.TransformInPlace(x.data(), 3000);
    EXPECT_EQ(x, before);
}

TEST(Engine, ShortageStatusAfterTwoShortBlocksAndAccumulationMark)
{
    TFixture f;
    TForm editor(10, 10);
    f.fx.ConnectEditor(&editor);
    std::vector<float> x = HarmonicTone(220.0, 44100, 3000 + 512 + 512 + 3000, 0.3);
    f.fx.TransformInPlace(x.data(), 3000); // direct mode
    EXPECT_EQ(f.fx.AccumulationShown(), 0);
    f.fx.TransformInPlace(x.data() + 3000, 512);
    EXPECT_EQ(f.fx.StatusText(), "") << "one short block is not enough";
    f.fx.TransformInPlace(x.data() + 3512, 512);
    EXPECT_EQ(f.fx.StatusText(), "Buffers too small (512)");
    f.fx.TransformInPlace(x.data() + 4024, 3000);
    EXPECT_EQ(f.fx.StatusText(), "");

    f.fx.StopTransform();
    f.fx.TransformInPlace(x.data(), 512);
    EXPECT_EQ(f.fx.AccumulationShown(), 1);
    f.fx.ConnectEditor(nullptr);
}

TEST(Engine, StatusIsNotRecordedWithoutAnEditor)
{
    TFixture f;
    std::vector<float> x(512 * 4, 0.1f);
    f.Run(x, 512);
    EXPECT_EQ(f.fx.AccumulationShown(), -1);
    EXPECT_EQ(f.fx.StatusText(), "");
}

TEST(Engine, AmpLevelWithSmoothingLengthOneSumsTwoRingEntries)
{
    TFixture f;
    f.fx.SetParameter(22, 0.05f); // AmpSmear: round(0.05 * 16) = 1
    f.fx.SetParameter(19, 0.0f);  // FiltSmear: no smoothing
    std::vector<float> x = HarmonicTone(220.0, 44100, 10 * 2458, 0.5);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] *= static_cast<float>(i) / static_cast<float>(x.size()); // rising level
    f.Run(x, 2458);
    ASSERT_GE(f.fx.PointCount(), 2);
    for (int32_t k = 1; k <= f.fx.PointCount(); ++k)
        EXPECT_FLOAT_EQ(f.fx.ControlPoint(k).AmpLevel,
                        f.fx.ControlPoint(k).Level + f.fx.ControlPoint(k - 1).Level)
            << k;
    EXPECT_EQ(f.fx.ControlPoint(1).FilterLevel, f.fx.ControlPoint(1).Level);
}

TEST(Engine, MorphBandWorkedValuesAt44100)
{
    struct Case
    {
        double position, width;
        float shift;
        int32_t low, high, shiftBins, ramp;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0f, 21, 26, 0, 1},      {0.5, 0.5, 0.0f, 37, 114, 0, 10},
        {0.5, 0.5, 0.5f, 37, 114, 38, 10},   {0.5, 0.5, -1.0f, 37, 114, -34, 10},
        {1.0, 1.0, -1.0f, 64, 512, -61, 56},
    };
    for (const Case& c : cases)
    {
        const tMorphBand band = tMorphBand::Compute(2048, 44100, c.position, c.width, c.shift);
        EXPECT_EQ(band.Low, c.low) << c.position << " " << c.width << " " << c.shift;
        EXPECT_EQ(band.High, c.high);
        EXPECT_EQ(band.Shift, c.shiftBins);
        EXPECT_EQ(band.Ramp, c.ramp);
    }
    // Far outside the settings' range the band stays inside the spectrum.
    for (double position : {-100.0, 100.0, 1e30})
        for (float shift : {-1e30f, 1e30f})
        {
            const tMorphBand band = tMorphBand::Compute(2048, 8000, position, position, shift);
            EXPECT_GE(band.Low + band.Shift, 0);
            EXPECT_LE(band.High + band.Shift, 1024);
        }
}

TEST(Engine, ToneFilterQAndGainFollowResonanceAndPoles)
{
    struct Case
    {
        float poles; // normalised: 0, 0.5, 1 give 1, 2, 3 sections
        float q, gainDb;
    };
    for (const Case c :
         {Case{0.0f, 18.05f, -4.5f}, Case{0.5f, 11.45f, -5.1f}, Case{1.0f, 10.35f, -8.1f}})
    {
        TFixture f;
        f.fx.SetParameter(15, c.poles);
        f.fx.SetParameter(17, 1.0f);
        std::vector<float> x = HarmonicTone(220.0, 44100, 3000, 0.5);
        f.Run(x, 3000);
        EXPECT_NEAR(f.fx.ToneFilter(0).Q(), c.q, 1e-4f);
        EXPECT_NEAR(f.fx.ToneFilter(2).GainDb(), c.gainDb, 1e-4f);
    }
}

TEST(Engine, CutoffCeilingIsFourTenthsOfTheRateWhileTheDesignStaysBelowItsNyquist)
{
    // The tone filters are designed at 44100 Hz: 0.4 fs lies below 22050 Hz up
    // to 55125 Hz; above, the ceiling is 0.4 x 44100, which sounds at 0.4 fs.
    struct Case
    {
        int32_t rate;
        float ceiling;
    };
    for (const Case c : {Case{44100, 17640.0f}, Case{48000, 19200.0f}, Case{55000, 22000.0f},
                         Case{55125, 17640.0f}, Case{96000, 17640.0f}, Case{192000, 17640.0f}})
    {
        SCOPED_TRACE(c.rate);
        TFixture f(c.rate);
        f.fx.SetParameter(piFiltAmt, 1.0f);    // cutoff 12589 Hz
        f.fx.SetParameter(piFiltFollow, 1.0f); // + 8000 Hz at level 1
        f.fx.SetParameter(piFiltSmear, 0.0f);  // no smoothing
        f.fx.SetParameter(piFiltRes, 1.0f);    // the sharpest resonance
        // A full-scale sine: its frames have level 1.
        std::vector<float> x = HarmonicTone(220.0, c.rate, c.rate, 0.99, 1);
        f.Run(x, f.fx.BlockLength());
        EXPECT_EQ(f.fx.ToneFilter(1).Frequency(), c.ceiling);
        double peak = 0.0;
        for (float v : x)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, double(std::fabs(v)));
        }
        EXPECT_GT(peak, 0.05);
    }
}

TEST(Engine, LevelSmoothingSumsLenPlusOneRingEntriesAtEveryLength)
{
    // At 192 kHz (rate factor 4) the smoothing lengths reach the ring's 64
    // entries: len = round(4 x 16 x smear). A tone whose period divides the
    // hop (1024 samples into 5120) gives every point the same level L, so the
    // smoothed level is (len + 1) L / len.
    for (int32_t len : {1, 31, 62, 63, 64})
    {
        SCOPED_TRACE(len);
        TFixture f(192000);
        f.fx.SetParameter(piAmpSmear, static_cast<float>(len) / 64.0f);
        f.fx.SetParameter(piFiltSmear, static_cast<float>(len) / 64.0f);
        const int32_t block = 20 * 5120; // direct mode, 20 points a block
        std::vector<float> x = HarmonicTone(187.5, 192000, 6 * block, 0.5);
        f.Run(x, block);
        ASSERT_EQ(f.fx.PointCount(), 20);
        const double expected = double(len + 1) / len;
        for (int32_t k = 1; k <= f.fx.PointCount(); ++k)
        {
            const tControlPoint& p = f.fx.ControlPoint(k);
            ASSERT_GT(p.Level, 0.05f);
            EXPECT_NEAR(p.AmpLevel / p.Level, expected, 1e-3) << k;
            EXPECT_NEAR(p.FilterLevel / p.Level, expected, 1e-3) << k;
        }
    }
}

TEST(Engine, SegmentPeriodIsInterpolatedAndRoundedInExtendedPrecision)
{
    // The library's mode: the x87 unit at 64-bit precision.
    ScopedFloatMode mode;
    struct Case
    {
        float a, b;
        int32_t p0, p1, s;
        bool glide;
        int32_t period;
    };
    const Case cases[] = {
        // 239.5 - 2^-18: single precision rounds the sum to 239.5, hence 240.
        {238.0f - 0x1p-16f, 240.0f, 0, 4, 3, true, 239},
        // Exactly 207.5 in extended (even: 208); 207.49999999999997 in double.
        {420.0f, 46.0f, 0, 1584, 900, true, 208},
        // 63.4999999999999999973 in extended; 63.5 in double (and exactly).
        {122.0f, 41.0f, 0, 432, 312, true, 63},
        // Halves to even.
        {200.0f, 201.0f, 10, 12, 11, true, 200},
        {201.0f, 202.0f, 10, 12, 11, true, 202},
        // Without glide the segment keeps its first period.
        {200.4f, 300.0f, 0, 100, 99, false, 200},
        {150.5f, 150.5f, 0, 100, 37, true, 150},
        // No pitch at either end, or an end beyond any period.
        {0.0f, 0.0f, 0, 100, 50, true, 0},
        {100.0f, std::numeric_limits<float>::infinity(), 0, 100, 50, true, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        tControlPoint a, b;
        a.Position = c.p0;
        a.Period = c.a;
        b.Position = c.p1;
        b.Period = c.b;
        EXPECT_EQ(tSegmentPeriod(a, b, c.glide).At(c.s), c.period)
            << c.a << " " << c.b << " " << c.s << "/" << c.p1;
    }

    // Against the formula itself, including periods next to whole numbers,
    // whose sums fall near halves.
    std::mt19937 random(11);
    for (int segment = 0; segment < 20000; ++segment)
    {
        tControlPoint a, b;
        a.Position = static_cast<int32_t>(random() % 3000);
        b.Position = a.Position + 1 + static_cast<int32_t>(random() % 2600);
        const auto period = [&]
        {
            const float whole = static_cast<float>(20 + random() % 1000);
            switch (random() % 3)
            {
            case 0:
                return whole;
            case 1:
                return std::nextafter(whole, random() % 2 ? 0.0f : 2000.0f);
            default:
                return whole + static_cast<float>(random() % 1024) / 1024.0f;
            }
        };
        a.Period = period();
        b.Period = period();
        const tSegmentPeriod p(a, b, true);
        for (int i = 0; i < 8; ++i)
        {
            const int32_t s =
                a.Position + static_cast<int32_t>(random() % uint32_t(b.Position - a.Position));
            const long double t = static_cast<long double>(s - a.Position) /
                                  static_cast<long double>(b.Position - a.Position);
            const long double v = a.Period + t * (static_cast<long double>(b.Period) - a.Period);
            ASSERT_EQ(p.At(s), static_cast<int32_t>(std::lrint(v)))
                << a.Period << " " << b.Period << " " << s - a.Position << "/"
                << b.Position - a.Position;
        }
    }
}

TEST(Engine, DirectModeSpectralStageLeavesNoDryInputInTheBlocksLastSample)
{
    // Blocks one longer than a multiple of the hop end one sample after the
    // last frame's span. With the oscillators silent (ring modulation with
    // oscillator 2 at level 0) nothing of the loud input may be heard there.
    struct Case
    {
        int32_t rate, block;
    };
    for (const Case c : {Case{44100, 2 * 1280 + 1}, Case{96000, 2 * 2560 + 1}})
    {
        SCOPED_TRACE(c.rate);
        TFixture f(c.rate);
        f.fx.SetParameter(piOscCombMode, 1.0f); // ring modulation
        f.fx.SetParameter(piOsc2Vol, 0.0f);
        f.fx.SetParameter(piVcdrBlend, 1.0f);
        std::vector<float> x = HarmonicTone(220.0, c.rate, 12 * c.block, 0.9);
        f.Run(x, c.block);
        ASSERT_EQ(f.fx.BlockMode(), bmDirect);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_LT(std::fabs(x[i]), 1e-6f)
                << "sample " << i % size_t(c.block) << " of block " << i / size_t(c.block);
    }
}

TEST(Engine, TuningOfExactlyOneThousandthSnapsInBothModes)
{
    // 0.001f lies above 0.001, and the comparison is made in extended
    // precision: the pitch is snapped.
    for (bool zc : {false, true})
    {
        SCOPED_TRACE(zc);
        TFixture f;
        f.fx.SetParameter(piZeroCrossing, zc ? 1.0f : 0.0f);
        f.fx.SetParameter(piScaleStr, 1.0f / 4096.0f); // A alone
        f.fx.SetParameter(piTuning, 0.001f);
        std::vector<float> x = HarmonicTone(233.0, 44100, 3 * 44100, 0.5);
        f.Run(x, 2458);
        EXPECT_NEAR(44100.0 / f.fx.ControlPoint(f.fx.PointCount()).Period, 220.0, 1.0);
    }
}

// A parameter value that breaks the synthesis for as long as it is set.
struct TBadValue
{
    int32_t index;
    float value;
};

std::vector<TBadValue> BadValues()
{
    std::vector<TBadValue> values;
    for (int32_t index : {piOsc1Oct, piOsc2Oct, piOsc2Det, piOsc2Vol, piVcdrBlend, piFiltAmt,
                          piFiltRes, piFiltFollow, piAmpFollow, piAmpGain})
        for (float v :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
              -std::numeric_limits<float>::infinity()})
            values.push_back({index, v});
    values.push_back({piFiltRes, -0.5f});
    values.push_back({piFiltFollow, -0.5f});
    values.push_back({piFiltFollow, -2.0f});
    values.push_back({piOsc1Oct, 13.0f}); // octave 50
    values.push_back({piOsc2Oct, 13.0f});
    return values;
}

TEST(Engine, TheFirstBlockAfterABadValueIsRestoredSoundsAgain)
{
    const int32_t block = 4096; // direct mode
    const std::vector<float> tone = HarmonicTone(220.0, 44100, block, 0.5);
    for (float blend : {0.0f, 0.5f})
    {
        auto setUp = [blend](TFixture& f)
        {
            f.fx.SetParameter(piOsc2Vol, 0.5f);
            f.fx.SetParameter(piOscCombMode, 1.0f); // ring: both oscillators heard
            f.fx.SetParameter(piVcdrBlend, blend);
        };
        // The fifth block of a run that was never disturbed.
        TFixture reference;
        setUp(reference);
        std::vector<float> expected;
        for (int i = 0; i < 5; ++i)
        {
            expected = tone;
            reference.Run(expected, block);
        }
        const size_t half = size_t(block) / 2;
        const double level = Rms(expected, half, expected.size());
        ASSERT_GT(level, 0.005);

        for (const TBadValue bad : BadValues())
        {
            SCOPED_TRACE(::testing::Message()
                         << "index " << bad.index << " = " << bad.value << ", blend " << blend);
            TFixture f;
            setUp(f);
            const float good = f.fx.GetParameter(bad.index);
            std::vector<float> x;
            for (int i = 0; i < 2; ++i)
            {
                x = tone;
                f.Run(x, block);
            }
            f.fx.SetParameter(bad.index, bad.value);
            for (int i = 0; i < 2; ++i)
            {
                x = tone;
                f.Run(x, block);
            }
            f.fx.SetParameter(bad.index, good);
            for (int i = 0; i < 3; ++i)
            {
                x = tone;
                f.Run(x, block);
                for (float v : x)
                    ASSERT_TRUE(std::isfinite(v)) << "block " << i;
                // The oscillators' phases may have been reset, which changes
                // the mix of the two; a state that was merely huge (an
                // octave of 50 without the spectral stage) rings out in the
                // output high-pass during the first block.
                const double ratio = Rms(x, half, x.size()) / level;
                EXPECT_GT(ratio, 0.1) << "block " << i;
                if (i == 2)
                {
                    EXPECT_LT(ratio, 3.0);
                }
            }
        }
    }
}

TEST(Engine, StreamingSoundsAgainAfterABlockOfNonFiniteSamples)
{
    // A NaN sample reaches every filter and the zero-crossing tracker; after
    // the block the output is finite again and follows the next tone's pitch.
    for (float poison :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        for (bool zc : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << poison << (zc ? " zero crossings" : ""));
            TFixture f;
            f.fx.SetParameter(piZeroCrossing, zc ? 1.0f : 0.0f);
            f.fx.SetParameter(piVcdrBlend, 0.5f);
            // Whole processing blocks of 2458 samples, one of them bad; its
            // output leaves the effect with the next host block.
            std::vector<float> a = HarmonicTone(220.0, 44100, 18 * 2458, 0.5);
            f.Run(a, 2458);
            std::vector<float> bad(2458, poison);
            f.Run(bad, 2458);
            std::vector<float> b = HarmonicTone(330.0, 44100, 36 * 2458, 0.5);
            f.Run(b, 2458);
            for (size_t i = 2458; i < b.size(); ++i)
                ASSERT_TRUE(std::isfinite(b[i])) << i;
            EXPECT_NEAR(44100.0 / f.fx.ControlPoint(f.fx.PointCount()).Period, 330.0, 3.0);
            EXPECT_GT(Rms(b, 44100, b.size()), 0.02);
        }
}

TEST(Engine, RobustDetectorKeepsItsPeriodThroughNoiseWhateverZCrossingsSays)
{
    TFixture f;
    EXPECT_EQ(f.fx.PitchDetector(), pdAsParameters);
    f.fx.SetPitchDetector(7);
    EXPECT_EQ(f.fx.PitchDetector(), pdAsParameters) << "an unknown choice is the default";
    f.fx.SetPitchDetector(pdRobust);
    EXPECT_EQ(f.fx.PitchDetector(), pdRobust);
    f.fx.SetParameter(piZeroCrossing, 1.0f);
    f.fx.SetParameter(piTuning, 0.0f);

    // One second of 150 Hz, then a second of loud noise, in blocks of the
    // effect's block length; every point is looked at as its block ends.
    constexpr int32_t Block = 2458;
    std::vector<float> x = HarmonicTone(150.0, 44100, 18 * Block, 0.5);
    uint32_t state = 1;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        x[i] = 0.4f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    std::vector<float> tonePeriods;
    std::vector<float> noisePeriods;
    for (int32_t b = 0; b < 18; ++b)
    {
        f.fx.TransformInPlace(x.data() + b * Block, Block);
        for (int32_t k = 1; k <= f.fx.PointCount(); ++k)
        {
            const tControlPoint& p = f.fx.ControlPoint(k);
            ASSERT_GT(p.Level, 0.02f) << "every frame is loud enough to be analysed";
            // The frame ends at the point; it starts 2048 samples before.
            const int32_t end = b * Block + p.Position;
            if (b >= 2 && end < 9 * Block)
                tonePeriods.push_back(p.Period);
            if (end - 2048 > 9 * Block)
                noisePeriods.push_back(p.Period);
        }
    }
    ASSERT_FALSE(tonePeriods.empty());
    ASSERT_FALSE(noisePeriods.empty());
    for (const float p : tonePeriods)
        EXPECT_NEAR(p, 294.0f, 0.5f);
    for (const float p : noisePeriods)
        EXPECT_EQ(p, noisePeriods.front()) << "noise is unvoiced: the period stays";
    EXPECT_NEAR(noisePeriods.front(), 294.0f, 0.5f);
}

} // namespace
} // namespace quillorn
