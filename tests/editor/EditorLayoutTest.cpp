// The editor's layout at run time: what is visible, what takes the mouse,
// that every text fits where it is shown, the faceplate, the fonts.
#include "EditorDriver.h"

#include "editor/tFacePlate.h"
#include "params/FactoryPresets.h"
#include "platform/ui/THeadlessWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillorn
{
namespace
{
using namespace quillorn::testing;

// Measures on a canvas of its own with the label's font, so a text can be tried without putting it
// in the caption, which would resize a label that grows with its text.
int TextWidth(const TLabel& label, const std::string& text)
{
    TCanvas canvas;
    canvas.Font() = label.Font();
    return canvas.TextWidth(text);
}

TEST(EditorLayout, OnlyTheFaceplateAndTheLiveControlsAreVisible)
{
    tQuillornEditForm ed;
    // Holds the addresses of the controls that must be visible. The re-blocking mark,
    // labBufferAccMode, is left out, so a new form must start with it hidden.
    std::set<const TControl*> live{ed.IFacePlate, ed.labVersion,      ed.labVersionShd,
                                   ed.labLCD,     ed.labOsc2ModeDisp, ed.labTrackDisp};
    for (const TRubberKnob* knob : ed.Knobs())
    {
        live.insert(knob);
        EXPECT_EQ(knob->Labels().Count(), 0) << knob->Name() << ": the faceplate has the labels";
    }
    for (const TRubberLEDButton* button : ed.Buttons())
        live.insert(button);
    // The loop below can't notice a knob or button that is both hidden and absent from its list,
    // so the counts are checked as well.
    EXPECT_EQ(ed.Knobs().size(), 20u);
    EXPECT_EQ(ed.Buttons().size(), 36u);
    // The comparison works both ways: a live control that is hidden fails, and so does a visible
    // one that is not in the set.
    for (const TControl* component : ed.Components())
        EXPECT_EQ(component->Visible(), live.count(component) == 1) << component->Name();
    // Where the logo is painted, only the faceplate is hit.
    EXPECT_EQ(ed.ControlAtPos(60, 20), ed.IFacePlate);
    // Overlapping knobs: the later one is on top.
    EXPECT_EQ(ed.ControlAtPos(722, 214), ed.rkBlend);
    EXPECT_EQ(ed.ControlAtPos(721, 320), ed.rkGain);
}

TEST(EditorLayout, EveryTextFitsWhereItIsShown)
{
    const auto design = tQuillornEditForm::CreateDesignForm();
    for (const TControl* component : design->Components())
    {
        const auto* label = dynamic_cast<const TLabel*>(component);
        // A label that sizes itself takes its width from its text, so only those of fixed width
        // can be too narrow.
        if (label != nullptr && !label->AutoSize())
        {
            EXPECT_LE(TextWidth(*label, label->Caption()), label->Width()) << label->Name();
        }
    }

    // The displays grow with their texts and must stay inside their holes (the
    // LCD short of the re-blocking mark).
    BuildFactoryPresets();
    tQuillornEditForm ed;
    const struct
    {
        const TLabel* Display;
        // The first x past the room for the text: a text 50 wide at Left 10 covers 10 to 59 and
        // still fits a Right of 60.
        int Right;
        std::vector<std::string> Texts;
    } displays[] = {
        {ed.labOsc2ModeDisp,
         ed.iOsc2ModeHole->BoundsRect().Right,
         {"Mixer", "FM 1<-2", "Ring mod"}},
        {ed.labTrackDisp,
         ed.iTrackDispHole->BoundsRect().Right,
         {"Autocorrelation", "Zero crossings"}},
        {ed.labLCD, ed.labBufferAccMode->Left(), {"Buffers too small (2457)"}},
    };
    for (const auto& d : displays)
        for (const std::string& text : d.Texts)
            EXPECT_LE(d.Display->Left() + TextWidth(*d.Display, text), d.Right) << text;
    // Presets are numbered from 1, so the last one is FactoryPresetCount itself.
    for (int preset = 1; preset <= FactoryPresetCount; ++preset)
        EXPECT_LE(ed.labLCD->Left() + TextWidth(*ed.labLCD, FactoryPresetName(preset)),
                  ed.labBufferAccMode->Left())
            << FactoryPresetName(preset);
}

TEST(EditorLayout, TheFaceplateIsTheSameEveryTime)
{
    const auto first = tQuillornEditForm::CreateDesignForm();
    const auto second = tQuillornEditForm::CreateDesignForm();
    const TBitmap a = tFacePlate::Compose(*first);
    const TBitmap b = tFacePlate::Compose(*second);
    const TBitmap& shown = tFacePlate::Picture();
    ASSERT_EQ(a.Width(), 829);
    ASSERT_EQ(a.Height(), 387);
    // A pixel adds 0, 1 or 2, one for each picture it differs from. The sum gives a single failure
    // instead of up to 829 x 387 of them.
    int differences = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differences += (a.Pixel(x, y) != b.Pixel(x, y)) + (a.Pixel(x, y) != shown.Pixel(x, y));
    EXPECT_EQ(differences, 0);

    // The grey ground, the green panels and a white caption are on it.
    EXPECT_EQ(RedOf(a.Pixel(5, 100)), GreenOf(a.Pixel(5, 100)));
    EXPECT_GT(GreenOf(a.Pixel(150, 268)), 100);
    EXPECT_EQ(RedOf(a.Pixel(150, 268)), BlueOf(a.Pixel(150, 268)));
}

TEST(EditorLayout, HighDensityScreensGetArialExceptForTheReblockingMark)
{
    THeadlessWindow::SetScreenPixelsPerInch(120);
    tQuillornEditForm ed;
    // The density is shared by the whole program, so it is put back before any check can fail. The
    // form keeps the fonts it chose while it was being made.
    THeadlessWindow::SetScreenPixelsPerInch(96);
    EXPECT_EQ(ed.labLCD->Font().Name(), "Arial");
    EXPECT_TRUE(ed.labLCD->Font().Bold());
    EXPECT_EQ(ed.rkCutoff->Font().Name(), "Arial");
    EXPECT_EQ(ed.labBufferAccMode->Font().Name(), "Small Fonts");

    // Made after the density is back at 96, this form shows that the switch to Arial does not
    // carry over to later forms.
    tQuillornEditForm standard;
    EXPECT_EQ(standard.labLCD->Font().Name(), "MS Sans Serif");
}

} // namespace
} // namespace quillorn
