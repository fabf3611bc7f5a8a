// The effect object's own steps, on the class itself.

#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "engine/tMorphBand.h"
#include "engine/tQuillorn.h"
#include "platform/TForm.h"

#include <gtest/gtest.h>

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

TEST(Engine, CutoffIsClampedAtFourTenthsOfTheRate)
{
    TFixture f;
    f.fx.SetParameter(16, 1.0f); // cutoff 12589 Hz
    f.fx.SetParameter(18, 1.0f); // full envelope follow: + 8000 Hz at level 1
    f.fx.SetParameter(19, 0.0f); // no smoothing
    std::vector<float> x = HarmonicTone(220.0, 44100, 4 * 2458, 0.9);
    f.Run(x, 2458);
    EXPECT_FLOAT_EQ(f.fx.ToneFilter(1).Frequency(), 17640.0f);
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
