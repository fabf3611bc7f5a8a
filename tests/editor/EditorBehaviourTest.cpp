// The editor driven as a user drives it, with the mouse on its real controls,
// connected to an effect in the same thread: what the controls show, which
// controls are usable, and what reaches the effect.
#include "EditorDriver.h"

#include "engine/tQuillorn.h"
#include "params/EConvertError.h"
#include "params/FactoryPresets.h"
#include "params/ParamValue.h"
#include "params/SettingsText.h"
#include "params/tParams.h"
#include "platform/ui/THeadlessWindow.h"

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

// For hosts that call the editor from inside their own loop: the box is
// drawn inside the editor, modal there (the controls under it get no clicks),
// its text offered to other programs, and OK closes it.
TEST_F(EditorBehaviour, TheInWindowBoxShowsTheSettingsInsideTheEditor)
{
    ed.SetDeveloperMode(true);
    ed.SetBoxesInWindow(true);
    ed.Handle(); // the (headless) window, which takes the offered text
    Click(ed, *ed.butPreset3);
    ed.Repaint();
    const TBitmap before = ed.Surface();
    ::testing::internal::CaptureStderr();
    Click(ed, *ed.labLCD);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no modal box";
    tSettingsBox* box = ed.SettingsBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsOpen());
    const std::string text = FormatSettingsText(ed.Mirror());
    EXPECT_EQ(box->Text(), text);
    auto* window = dynamic_cast<THeadlessWindow*>(ed.NativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->OfferedText(), text);
    // Every field on the lines, none cut, each line inside the field.
    std::string joined;
    TCanvas measure;
    measure.Font() = box->Font();
    for (const std::string& line : box->Lines())
    {
        joined += line;
        EXPECT_LE(measure.TextWidth(line), box->FieldRect().Width() - 8) << line;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(box->Lines().size(), 2u);
    EXPECT_TRUE(ed.ClientRect().Contains(box->BoxRect().Left, box->BoxRect().Top));

    // Drawn over the editor in the box's rectangle only.
    ed.Repaint();
    const TRect area = box->BoxRect();
    int changedInside = 0;
    for (int y = 0; y < ed.ClientHeight(); ++y)
        for (int x = 0; x < ed.ClientWidth(); ++x)
        {
            const bool same = ed.Surface().Pixel(x, y) == before.Pixel(x, y);
            if (!area.Contains(x, y))
                ASSERT_TRUE(same) << x << ", " << y;
            else
                changedInside += same ? 0 : 1;
        }
    EXPECT_GT(changedInside, area.Width() * area.Height() / 2);

    // Modal inside the window: a preset button under the box's cover does
    // nothing; OK closes it and the editor is as it was.
    Click(ed, *ed.butPreset8);
    EXPECT_EQ(ed.PresetIndex(), 3);
    EXPECT_TRUE(box->IsOpen());
    const TRect ok = box->OkRect();
    ed.NativeMouseDown(mbLeft, ok.Left + 5, ok.Top + 5);
    ed.NativeMouseMove(ok.Right + 20, ok.Top + 5);
    ed.NativeMouseUp(mbLeft, ok.Right + 20, ok.Top + 5);
    EXPECT_TRUE(box->IsOpen()) << "released outside OK";
    ed.NativeMouseDown(mbLeft, ok.Left + 5, ok.Top + 5);
    ed.NativeMouseUp(mbLeft, ok.Left + 5, ok.Top + 5);
    EXPECT_FALSE(box->IsOpen());
    ed.Repaint();
    for (int y = 0; y < ed.ClientHeight(); ++y)
        for (int x = 0; x < ed.ClientWidth(); ++x)
            ASSERT_EQ(ed.Surface().Pixel(x, y), before.Pixel(x, y)) << x << ", " << y;
    Click(ed, *ed.butPreset8);
    EXPECT_EQ(ed.PresetIndex(), 8);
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
