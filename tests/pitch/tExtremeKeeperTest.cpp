/*
 * Checks the extreme detector by itself, sample by sample, and then the keeper, which runs
 * band-limiting filters ahead of such a detector. The detector's state is 1 after an accepted
 * maximum, -1 after an accepted minimum and 0 before either. A candidate has to beat a decayed
 * threshold left by earlier extremes on its own side. The keeper tests count the swings of this
 * state as cycles of a tone, and show that resetting the keeper, unlike resetting the detector,
 * leaves its later output unchanged.
 */
#include "pitch/tExtremeKeeper.h"

#include "pitch/PitchTestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillorn
{
namespace
{

using pitchtest::Sine;

struct DetectorStep
{
    float Input;
    float State;        // expected state after the input
    float MaxThreshold; // expected maximum threshold after the input
};

// Extremes are found one sample late, so a candidate at step i shows at i+1.
TEST(tExtremeDetector, AcceptsAndDecaysCandidatesMirroredForMinima)
{
    const std::vector<DetectorStep> steps = {
        {0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 1.0f}, // first maximum after a reset: accepted against 0
        {-1.0f, 1.0f, 1.0f},
        {0.0f, -1.0f, 1.0f}, // first minimum
        {0.6f, -1.0f, 1.0f},
        {0.0f, -1.0f, 0.65f}, // 0.6 < 0.65: rejected, the threshold decays once
        {0.6f, -1.0f, 0.65f},
        {0.0f, 1.0f, 0.6f}, // 0.6 > 0.65 * 0.65: accepted
        {0.0f, 1.0f, 0.6f},
    };
    // Negating the input must swap the two sides: the second run expects the negated states and
    // reads the minimum threshold where the first read the maximum one.
    for (const float sign : {1.0f, -1.0f})
    {
        SCOPED_TRACE(sign);
        tExtremeDetector detector(0.65f);
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(detector.Process(sign * steps[i].Input), sign * steps[i].State);
            const float threshold = sign > 0.0f ? detector.MaxThreshold() : detector.MinThreshold();
            EXPECT_FLOAT_EQ(threshold, sign * steps[i].MaxThreshold);
        }
    }
}

TEST(tExtremeDetector, IgnoresFlatTopsAndExtremesOnTheWrongSide)
{
    // Plateaus at the ends keep the neighbours from being strict extremes.
    const std::vector<std::vector<float>> cases = {
        {0.0f, 1.0f, 1.0f, 0.0f, 0.0f},      // flat top
        {0.0f, -1.0f, -1.0f, 0.0f, 0.0f},    // flat bottom
        {-1.0f, -1.0f, -0.5f, -1.0f, -1.0f}, // maximum below zero
        {1.0f, 1.0f, 0.5f, 1.0f, 1.0f},      // minimum above zero
        {0.0f, 0.0f, 0.0f},                  // silence
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE(c);
        tExtremeDetector detector(0.65f);
        for (const float x : cases[c])
        {
            EXPECT_EQ(detector.Process(x), 0.0f);
        }
        // A state of 0 would not reveal a threshold moved by a rejected candidate, so both are
        // checked as well.
        EXPECT_EQ(detector.MaxThreshold(), 0.0f);
        EXPECT_EQ(detector.MinThreshold(), 0.0f);
    }
}

TEST(tExtremeDetector, HoldsItsStateThroughSilenceUntilReset)
{
    tExtremeDetector detector(0.65f);
    for (const float x : {0.5f, 0.0f})
    {
        detector.Process(x);
    }
    for (int i = 0; i < 10000; ++i)
    {
        // The 0.5 peak set the state to 1, and constant zeros contain no strict extreme that could
        // replace it.
        ASSERT_EQ(detector.Process(0.0f), 1.0f);
    }
    detector.Process(0.8f);
    detector.Reset();
    EXPECT_EQ(detector.State(), 0.0f);
    EXPECT_EQ(detector.MaxThreshold(), 0.0f);
    // The decay is a setting from construction, not running state, so it outlives the reset.
    EXPECT_EQ(detector.Decay(), 0.65f);
    // The history went too, so the 0.8 before the reset is no maximum now.
    EXPECT_EQ(detector.Process(0.0f), 0.0f);
}

TEST(tExtremeKeeper, DesignsTheFixedBand)
{
    // Even at a rate of 0 the sections report their kind, corner frequency and Q.
    const tExtremeKeeper keeper(0);
    struct Section
    {
        const tFilter& Filter;
        uint8_t Kind;
        float Frequency;
    };
    for (const Section& s : {Section{keeper.SectionA(), ftHighPass, 54.0f},
                             Section{keeper.SectionB(), ftLowPass, 300.0f},
                             Section{keeper.SectionC(), ftLowPass, 300.0f}})
    {
        EXPECT_EQ(s.Filter.Kind(), s.Kind);
        EXPECT_EQ(s.Filter.Frequency(), s.Frequency);
        EXPECT_EQ(s.Filter.Q(), 0.5f);
        EXPECT_EQ(s.Filter.GainDb(), 0.0f);
    }
    EXPECT_EQ(keeper.Detector().Decay(), 0.65f);
}

TEST(tExtremeKeeper, MarksOneEventPerCycle)
{
    for (const float frequency : {80.0f, 150.0f, 400.0f})
    {
        SCOPED_TRACE(frequency);
        tExtremeKeeper keeper(44100);
        const int count = 44100;
        const std::vector<float> x = Sine(frequency, 44100, count);
        int events = 0;
        float previous = 0.0f;
        for (const float v : x)
        {
            const float state = keeper.Process(v);
            // The state reaches 1 once and -1 once per cycle, so only the step from -1 to 1
            // counts. The first move away from 0 is left out.
            events += (previous < 0.0f && state > 0.0f) ? 1 : 0;
            previous = state;
        }
        // One second is fed, so 80 Hz should give about 80 events; the 2 allows for the start and
        // a cut-off last cycle.
        EXPECT_NEAR(events, frequency * count / 44100.0f, 2.0f);
    }
}

TEST(tExtremeKeeperReset, LeavesFiltersAndDetectorAsTheyWere)
{
    const std::vector<float> x = Sine(130.0f, 44100, 4000);
    tExtremeKeeper keeper(44100);
    for (std::size_t n = 0; n < 2000; ++n)
    {
        keeper.Process(x[n]);
    }
    // Copied before the reset, the twin shows how the keeper would have gone on without it.
    tExtremeKeeper twin = keeper;
    keeper.Reset();
    tExtremeKeeper fresh(44100);
    bool freshDiffers = false;
    for (std::size_t n = 2000; n < x.size(); ++n)
    {
        ASSERT_EQ(keeper.Process(x[n]), twin.Process(x[n]));
        ASSERT_EQ(keeper.LastBandLimited(), twin.LastBandLimited());
        fresh.Process(x[n]);
        freshDiffers = freshDiffers || fresh.LastBandLimited() != keeper.LastBandLimited();
    }
    EXPECT_TRUE(freshDiffers); // the state the reset kept did matter
}

} // namespace
} // namespace quillorn
