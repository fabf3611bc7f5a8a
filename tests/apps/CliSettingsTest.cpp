// The renderer's translation of settings options into host parameter writes,
// and its rule for the effect's latency.

#include "EffectTiming.h"
#include "TCliError.h"
#include "TSettingsResolver.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

std::vector<TParameterWrite> Resolve(TSettingStep::TKind kind, const std::string& argument)
{
    return TSettingsResolver::Resolve({{kind, argument}});
}

// Each key reaches its host index with the normalised value of the parameter
// kind behind it (octaves -2..2, poles 1..3, waveforms and modes in halves, a
// note set as its bit mask over 4096).
TEST(CliSettings, SetSendsTheKeysHostIndexAndNormalisedValue)
{
    struct Case
    {
        const char* Assignment;
        int32_t Index;
        float Value;
    };
    const Case cases[] = {
        {"Tracking=0.3", 0, 0.3f},      {"Cutoff=0.4", 16, 0.4f},
        {"cutoff = 0.4", 16, 0.4f},     {"Scale=C,E,G", 3, (8 + 128 + 1024) / 4096.0f},
        {"ZCrossings=Yes", 24, 1.0f},   {"ZCrossings=no", 24, 0.0f},
        {"Osc1Octave=-1", 5, 0.25f},    {"Osc2Octave=2", 7, 1.0f},
        {"Osc1Wave=2", 4, 1.0f},        {"Poles=2", 15, 0.5f},
        {"RingMod=Ring mod", 23, 1.0f}, {"OscComb=FM 1<-2", 23, 0.5f},
        {"FmtDrive=0.25", 10, 0.25f},   {"FmtPosition=0.6", 11, 0.6f},
        {"FmtWidth=0.7", 12, 0.7f},     {"FmtShift=0.8", 13, 0.8f},
        {"EnvGain=0.45", 25, 0.45f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Assignment);
        const auto writes = Resolve(TSettingStep::skField, c.Assignment);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].Index, c.Index);
        EXPECT_FLOAT_EQ(writes[0].Value, c.Value);
    }
}

TEST(CliSettings, PresetsAndTextsSendAllParametersInOrder)
{
    BuildFactoryPresets();
    const auto byName = Resolve(TSettingStep::skPreset, "organ GLISS");
    const auto byNumber = Resolve(TSettingStep::skPreset, "4");
    const auto byText = Resolve(TSettingStep::skSettingsText, FactoryPresetText(4));
    ASSERT_EQ(byName.size(), 26u);
    for (int32_t i = 0; i < 26; ++i)
    {
        EXPECT_EQ(byName[static_cast<size_t>(i)].Index, i);
        EXPECT_EQ(byNumber[static_cast<size_t>(i)].Value, byName[static_cast<size_t>(i)].Value);
        EXPECT_EQ(byText[static_cast<size_t>(i)].Value, byName[static_cast<size_t>(i)].Value);
    }
    // Organ Gliss: Tuning 1, Osc2Octave 2, Poles 1, Resonance 1.
    EXPECT_EQ(byName[1].Value, 1.0f);
    EXPECT_EQ(byName[7].Value, 1.0f);
    EXPECT_EQ(byName[15].Value, 0.0f);
    EXPECT_EQ(byName[17].Value, 1.0f);

    // Options follow one another in command-line order.
    const auto both = TSettingsResolver::Resolve(
        {{TSettingStep::skPreset, "4"}, {TSettingStep::skField, "Resonance=0.5"}});
    ASSERT_EQ(both.size(), 27u);
    EXPECT_EQ(both.back().Index, 17);
    EXPECT_EQ(both.back().Value, 0.5f);
}

TEST(CliSettings, MistakesNameTheOptionAndValue)
{
    struct Case
    {
        TSettingStep::TKind Kind;
        const char* Argument;
        const char* Message;
    };
    const Case cases[] = {
        {TSettingStep::skPreset, "0", "--preset: '0' is not a factory preset; give 1 to 10"},
        {TSettingStep::skPreset, "Organ", "'Organ' is not a factory preset"},
        {TSettingStep::skField, "Pitch=1", "unknown key 'Pitch'; the keys are Tracking, "},
        {TSettingStep::skField, "Tuning=", "'' is not a valid floating point value"},
        {TSettingStep::skField, "Poles=two", "'two' is not a valid integer value"},
        {TSettingStep::skSettingsText, "only a name", "--settings: '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Argument);
        try
        {
            Resolve(c.Kind, c.Argument);
            ADD_FAILURE() << "accepted";
        }
        catch (const TCliError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
            EXPECT_EQ(e.ExitCode(), ExitUsage);
        }
    }
}

// The effect collects blocks of round(RateFactor * 2457.6) samples when the
// first host block is not longer than that, and then delays by exactly one;
// the spectral stage adds 640 * RateFactor.
TEST(CliTiming, LatencyFollowsTheRateAndTheFirstBlock)
{
    struct Case
    {
        int32_t Rate;
        int32_t FirstBlock;
        int32_t Latency;
    };
    const Case cases[] = {
        {8000, 512, 2458},    {44100, 1, 2458},     {44100, 2458, 2458},  {44100, 2459, 0},
        {50000, 2458, 2458},  {50001, 2458, 4915},  {100000, 4915, 4915}, {100000, 4916, 0},
        {100001, 4916, 9830}, {192000, 9830, 9830}, {192000, 9831, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, first block " << c.FirstBlock);
        EXPECT_EQ(EffectLatency(c.Rate, c.FirstBlock, false), c.Latency);
        const int32_t lag = c.Rate > 100000 ? 2560 : c.Rate > 50000 ? 1280 : 640;
        EXPECT_EQ(EffectSpectralLag(c.Rate), lag);
        EXPECT_EQ(EffectLatency(c.Rate, c.FirstBlock, true), c.Latency + lag);
    }
}

} // namespace
} // namespace quillorn
