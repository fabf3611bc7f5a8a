// The editor driven as a user drives it, with the mouse on its real controls,
// connected to an effect in the same thread: what the controls show, which
// controls are usable, and what reaches the effect.
#include "EditorDriver.h"

#include "engine/tQuillorn.h"
#include "params/EConvertError.h"
#include "params/FactoryPresets.h"
#include "params/ParamValue.h"
#include "params/tParams.h"

#include <gtest/gtest.h>

#include <string>

namespace quillorn
{
namespace
{
using namespace quillorn::testing;

TParamValues PresetValues(int preset)
{
    tParams params;
    params.LoadFromText(FactoryPresetText(preset));
    return ParamValuesOf(params);
}

class EditorBehaviour : public ::testing::Test
{
protected:
    EditorBehaviour()
    {
        fx.ConnectEditor(&ed);
        // As the user first sees it: painted, faces built.
        ed.Repaint();
    }

    // Lets ring modulation, FM and the level be checked from preset 1:
    // sawtooth, mixer, level 1.
    float Level() { return fx.GetParameter(piOsc2Vol); }

    tQuillorn fx;
    tQuillornEditForm ed;
};

TEST_F(EditorBehaviour, ReleasingAKnobWithoutMovingItDropsThePreset)
{
    ASSERT_EQ(ed.PresetIndex(), 1);
    ASSERT_TRUE(Lit(ed.butPreset1));
    ReleaseKnob(ed, *ed.rkResonance);
    EXPECT_EQ(ed.rkResonance->Value(), 0.075f);
    EXPECT_EQ(ed.PresetIndex(), 0);
    EXPECT_EQ(ed.labLCD->Caption(), "");
    for (const TRubberLEDButton* button : ed.PresetGroup())
        EXPECT_FALSE(Lit(button));
}

TEST_F(EditorBehaviour, PressingTheLitPresetAppliesItAgain)
{
    Click(ed, *ed.butPreset10);
    ASSERT_EQ(ed.PresetIndex(), 10);
    ed.ShowStatus("Buffers too small (512)");
    Click(ed, *ed.butPreset10);
    EXPECT_EQ(ed.PresetIndex(), 10);
    EXPECT_TRUE(Lit(ed.butPreset10));
    EXPECT_EQ(ed.labLCD->Caption(), "Swamp Flu");
    // Ring modulation holds the level at 1 whatever the text says.
    TParamValues expected = PresetValues(10);
    expected[piOsc2Vol] = TParamValue::OfReal(1.0f);
    EXPECT_EQ(ed.Mirror(), expected);
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(fx.ReadParamStore(i), fx.GetParameter(i)) << "index " << i;
}

TEST_F(EditorBehaviour, TheTrackingAlgorithmFollowsTheZeroCrossingsButton)
{
    ASSERT_EQ(ed.labTrackDisp->Caption(), "Autocorrelation");
    Click(ed, *ed.butTrackZC);
    EXPECT_TRUE(Lit(ed.butTrackZC));
    EXPECT_FALSE(Lit(ed.butTrackFFT));
    EXPECT_EQ(ed.labTrackDisp->Caption(), "Zero crossings");
    EXPECT_EQ(fx.GetParameter(piZeroCrossing), 1.0f);

    // Pressed again while lit: back to autocorrelation.
    Click(ed, *ed.butTrackZC);
    EXPECT_FALSE(Lit(ed.butTrackZC));
    EXPECT_TRUE(Lit(ed.butTrackFFT));
    EXPECT_EQ(ed.labTrackDisp->Caption(), "Autocorrelation");
    EXPECT_EQ(fx.GetParameter(piZeroCrossing), 0.0f);

    // The lit autocorrelation button pressed again stays lit.
    Click(ed, *ed.butTrackFFT);
    EXPECT_TRUE(Lit(ed.butTrackFFT));
    EXPECT_EQ(ed.labTrackDisp->Caption(), "Autocorrelation");
    EXPECT_EQ(ed.PresetIndex(), 0);
}

// FM of a sawtooth holds the level at 0.97, whichever of the three is set last.
TEST(EditorBehaviourLevel, FmOfASawtoothHoldsTheLevelBelowTheTop)
{
    struct TCase
    {
        const char* Last;
        void (*Before)(tQuillornEditForm& e);
        void (*Gesture)(tQuillornEditForm& e);
    };
    const TCase cases[] = {
        {"the level knob turned to the top",
         [](tQuillornEditForm& e)
         {
             Click(e, *e.butOsc2FM);
             TurnKnob(e, *e.rkOsc2Level, 0.5);
         },
         [](tQuillornEditForm& e) { TurnKnobToTop(e, *e.rkOsc2Level); }},
        {"sawtooth selected",
         [](tQuillornEditForm& e)
         {
             Click(e, *e.butOsc1Square);
             Click(e, *e.butOsc2FM);
         },
         [](tQuillornEditForm& e) { Click(e, *e.butOsc1Sawtooth); }},
        {"FM selected", [](tQuillornEditForm&) {},
         [](tQuillornEditForm& e) { Click(e, *e.butOsc2FM); }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Last);
        tQuillorn effect;
        tQuillornEditForm editor;
        effect.ConnectEditor(&editor);
        editor.Repaint();
        c.Before(editor);
        ASSERT_NE(effect.GetParameter(piOsc2Vol), 0.97f);
        c.Gesture(editor);
        EXPECT_EQ(editor.rkOsc2Level->Value(), 0.97f);
        EXPECT_EQ(editor.Mirror()[piOsc2Vol].Real, 0.97f);
        EXPECT_EQ(effect.GetParameter(piOsc2Vol), 0.97f);
        EXPECT_EQ(effect.ReadParamStore(piOsc2Vol), 0.97f);
    }
}

TEST_F(EditorBehaviour, RingModulationSetsTheLevelToTheTopAndLocksIt)
{
    TurnKnob(ed, *ed.rkOsc2Level, 0.5);
    const float half = ed.rkOsc2Level->Value();
    ASSERT_NEAR(half, 0.5f, 0.05f);
    ASSERT_EQ(Level(), half);

    Click(ed, *ed.butOsc2RingMod);
    EXPECT_EQ(ed.labOsc2ModeDisp->Caption(), "Ring mod");
    EXPECT_FALSE(ed.rkOsc2Level->Enabled());
    EXPECT_EQ(ed.rkOsc2Level->Value(), 1.0f);
    EXPECT_EQ(Level(), 1.0f);
    EXPECT_EQ(fx.GetParameter(piOscCombMode), 1.0f);
    // A disabled knob takes no clicks.
    TurnKnob(ed, *ed.rkOsc2Level, 0.2);
    EXPECT_EQ(Level(), 1.0f);

    Click(ed, *ed.butOsc2Mix);
    EXPECT_TRUE(ed.rkOsc2Level->Enabled());
    EXPECT_EQ(ed.labOsc2ModeDisp->Caption(), "Mixer");
    EXPECT_EQ(Level(), 1.0f);
    EXPECT_EQ(fx.GetParameter(piOscCombMode), 0.0f);
}

TEST_F(EditorBehaviour, TuningOffDisablesMiddleAAndTheScaleButKeepsTheirValues)
{
    // Preset 1 has no tuning.
    EXPECT_FALSE(ed.rkMiddleA->Enabled());
    for (const TRubberLEDButton* button : ed.ScaleButtons())
    {
        EXPECT_FALSE(button->Enabled());
        EXPECT_TRUE(Lit(button));
    }
    Click(ed, *ed.butScaleC);
    EXPECT_TRUE(Lit(ed.butScaleC));
    EXPECT_EQ(ed.Mirror()[piScaleStr].Notes(), 0x0FFF);

    TurnKnobToTop(ed, *ed.rkTune);
    EXPECT_TRUE(ed.rkMiddleA->Enabled());
    for (const TRubberLEDButton* button : ed.ScaleButtons())
        EXPECT_TRUE(button->Enabled());

    TurnKnobToBottom(ed, *ed.rkTune);
    EXPECT_EQ(fx.GetParameter(piTuning), 0.0f);
    EXPECT_FALSE(ed.rkMiddleA->Enabled());
    EXPECT_EQ(ed.rkMiddleA->Value(), 0.5f);
    for (const TRubberLEDButton* button : ed.ScaleButtons())
        EXPECT_FALSE(button->Enabled());

    // A preset still sets them.
    Click(ed, *ed.butPreset4);
    EXPECT_TRUE(ed.rkMiddleA->Enabled());
}

TEST_F(EditorBehaviour, EveryScaleButtonOffSendsTheEmptyScale)
{
    TurnKnobToTop(ed, *ed.rkTune);
    for (const TRubberLEDButton* button : ed.ScaleButtons())
        Click(ed, *button);
    for (const TRubberLEDButton* button : ed.ScaleButtons())
        EXPECT_FALSE(Lit(button));
    EXPECT_EQ(ed.Mirror()[piScaleStr].Notes(), 0);
    EXPECT_EQ(fx.Params().ScaleStr().Notes(), 0);
    EXPECT_EQ(fx.GetParameter(piScaleStr), 0.0f);

    // One note back: bit 3 is C.
    Click(ed, *ed.butScaleC);
    EXPECT_EQ(fx.Params().ScaleStr().Notes(), 1 << 3);
}

TEST_F(EditorBehaviour, OctaveKnobsSnapToWholeOctaves)
{
    TurnKnob(ed, *ed.rkOsc1Octave, 0.74);
    EXPECT_EQ(ed.rkOsc1Octave->Value(), 0.75f);
    EXPECT_EQ(ed.Mirror()[piOsc1Oct].Typed, 1);
    EXPECT_EQ(fx.Params().Osc1Oct().IntValue(), 1);
    EXPECT_EQ(fx.GetParameter(piOsc1Oct), 0.75f);

    // Fatso Bass has oscillator 1 two octaves down: the knob at its start.
    Click(ed, *ed.butPreset3);
    EXPECT_EQ(ed.rkOsc1Octave->Value(), 0.0f);
    EXPECT_EQ(ed.rkOsc2Octave->Value(), 0.25f);
}

TEST_F(EditorBehaviour, TheDisplaysOfferTheSettingsOnlyInDeveloperMode)
{
    ed.ShowAccumulation(true);
    const TControl* displays[] = {ed.labLCD, ed.labOsc2ModeDisp, ed.labTrackDisp,
                                  ed.labBufferAccMode};
    ed.SetDeveloperMode(false);
    for (const TControl* display : displays)
    {
        ::testing::internal::CaptureStderr();
        Click(ed, *display);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << display->Name();
    }
    EXPECT_EQ(ed.PresetIndex(), 1);

    // With it, the box shows the settings text of the mirror; nothing is
    // applied afterwards.
    ed.SetDeveloperMode(true);
    ::testing::internal::CaptureStderr();
    Click(ed, *ed.labLCD);
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        box.find("Current settings: Copy and store: PresetN|Tracking   = 0.3|ZCrossings = No|"),
        std::string::npos)
        << box;
    EXPECT_EQ(ed.PresetIndex(), 1);
}

TEST_F(EditorBehaviour, ASettingsTextThatFailsChangesNothing)
{
    const TParamValues before = ed.Mirror();
    // The fourth field is no number: the reader stops there.
    EXPECT_THROW(ed.ApplySettingsText("Broken|Tracking   = 0.9|ZCrossings = Yes|Tuning     = x"),
                 EConvertError);
    EXPECT_FALSE(ed.Loading());
    EXPECT_EQ(ed.Mirror(), before);
    EXPECT_EQ(ed.labLCD->Caption(), "Soft Moogy lead");
    EXPECT_EQ(fx.GetParameter(piFollowThrsh), 0.3f);
    EXPECT_EQ(fx.GetParameter(piZeroCrossing), 0.0f);
}

TEST_F(EditorBehaviour, WithoutAnEffectTheEditsStayInTheMirror)
{
    tQuillornEditForm alone;
    alone.Repaint();
    TurnKnobToTop(alone, *alone.rkCutoff);
    EXPECT_EQ(alone.Mirror()[piFiltAmt].Real, 1.0f);
    Click(alone, *alone.butPreset6);
    EXPECT_EQ(alone.Mirror(), PresetValues(6));
    EXPECT_EQ(alone.labLCD->Caption(), "Synth Vocals");
}

} // namespace
} // namespace quillorn
