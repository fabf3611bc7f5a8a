// The editor as a host drives it: through the exports, in this process, with
// the effect class registered as the library registers it (here a tQuillorn
// that also notes how its editor's pushes arrive). The editor is made without
// a parent window, so it lives on this thread, headless; what the effect
// records on other threads it shows at its next tick (NativeTimer).
#include "EditorDriver.h"

#include "QuillornProduct.h"
#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "host/QuillornExports.h"
#include "host/TEffectRegistration.h"
#include "params/FactoryPresets.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillorn
{
namespace
{
using namespace quillorn::testing;

// The effect, noting for every push of its editor whether it arrived while
// the effect was showing a value in the editor (and so was ignored).
class TObservedQuillorn : public tQuillorn
{
public:
    static TDelphiDirectXPluginBase* Create() { return new TObservedQuillorn(); }

    void ParamFromEditor(TEditorLink* editor, int32_t index) override
    {
        (UpdatingEditor() ? Ignored : Taken).push_back(index);
        tQuillorn::ParamFromEditor(editor, index);
    }

    std::vector<int32_t> Taken;
    std::vector<int32_t> Ignored;
};

// What the library does when it is loaded.
void LoadModules()
{
    BuildFactoryPresets();
    RegisterEffect(product::EffectName, product::EffectDesc, product::EffectHelpFile,
                   product::PropertiesName, product::EffectCLSID, product::PropertiesCLSID,
                   &TObservedQuillorn::Create, &tQuillornEditForm::CreateInstance);
}

class EditorHost : public ::testing::Test
{
protected:
    EditorHost()
    {
        LoadModules();
        effect = DelphiCreateEffect();
        QuillornWindow window = nullptr;
        QuillornEditor editor = 0;
        DelphiCreateEditor(0, nullptr, &window, &editor);
        ed = dynamic_cast<tQuillornEditForm*>(reinterpret_cast<TForm*>(editor));
        DelphiConnectEditor(effect, editor);
        ed->Repaint();
    }

    ~EditorHost() override
    {
        DelphiDestroyEditor(effect);
        DelphiFreeEffect(effect);
    }

    TObservedQuillorn& Fx() const { return *reinterpret_cast<TObservedQuillorn*>(effect); }

    void Transform(int32_t frames)
    {
        std::vector<float> block(static_cast<size_t>(frames), 0.0f);
        DelphiTransformInPlace(effect, block.data(), frames);
    }

    void StartFloatMono()
    {
        const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
        DelphiSetInputFormat(effect, &format);
        DelphiStartTransform(effect);
    }

    QuillornEffect effect = 0;
    tQuillornEditForm* ed = nullptr;
};

TEST_F(EditorHost, AFreshEffectKeepsPresetOneSelected)
{
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->PresetIndex(), 1);
    EXPECT_TRUE(Lit(ed->butPreset1));
    EXPECT_EQ(ed->labLCD->Caption(), "Soft Moogy lead");
    // Showing the values echoed nothing back.
    EXPECT_TRUE(Fx().Taken.empty());
    EXPECT_EQ(DelphiGetParamsDirty(effect), 0);
}

TEST_F(EditorHost, AHostValueMovesItsKnobAndDropsThePresetWithoutEcho)
{
    // The same value again changes nothing.
    DelphiSetParameter(effect, piFiltAmt, 0.325f);
    EXPECT_EQ(ed->PresetIndex(), 1);

    Fx().Ignored.clear();
    DelphiSetParamsDirty(effect, 0);
    DelphiSetParameter(effect, piFiltAmt, 0.8f);
    EXPECT_EQ(ed->rkCutoff->Value(), 0.8f);
    EXPECT_EQ(ed->PresetIndex(), 0);
    EXPECT_EQ(ed->labLCD->Caption(), "");
    EXPECT_FALSE(Lit(ed->butPreset1));
    // The editor's push came while the effect was showing the value: the
    // parameter set was written by SetParameter alone.
    EXPECT_EQ(Fx().Ignored, std::vector<int32_t>{piFiltAmt});
    EXPECT_TRUE(Fx().Taken.empty());
    EXPECT_EQ(DelphiGetParameter(effect, piFiltAmt), 0.8f);
    EXPECT_EQ(DelphiGetParamsDirty(effect), -1);
}

TEST_F(EditorHost, AKnobReleasedWithoutMovingStoresItsValueForTheHost)
{
    ASSERT_EQ(Fx().ReadParamStore(piFiltAmt), 0.0f) << "preset 1 is not in the host's store";
    ReleaseKnob(*ed, *ed->rkCutoff);
    EXPECT_EQ(Fx().Taken, std::vector<int32_t>{piFiltAmt});
    EXPECT_EQ(Fx().ReadParamStore(piFiltAmt), 0.325f);
    EXPECT_EQ(DelphiGetParameter(effect, piFiltAmt), 0.325f);
    EXPECT_EQ(DelphiGetParamsDirty(effect), -1);

    DelphiSetParamsDirty(effect, 0);
    TurnKnob(*ed, *ed->rkCutoff, 0.6);
    EXPECT_EQ(DelphiGetParameter(effect, piFiltAmt), ed->rkCutoff->Value());
    EXPECT_EQ(DelphiGetParamsDirty(effect), -1);
}

TEST_F(EditorHost, TheScaleIsRebuiltOnceForEachRealChange)
{
    TurnKnobToTop(*ed, *ed->rkTune);
    uint32_t before = Fx().ScaleUpdates();
    ReleaseKnob(*ed, *ed->rkMiddleA);
    EXPECT_EQ(Fx().ScaleUpdates(), before) << "middle A released without moving";

    TurnKnob(*ed, *ed->rkMiddleA, 0.9);
    EXPECT_EQ(Fx().ScaleUpdates(), before + 1) << "middle A moved";
    EXPECT_EQ(Fx().Params().MiddleA().Value(), ed->rkMiddleA->Value());

    before = Fx().ScaleUpdates();
    Click(*ed, *ed->butScaleFSharp);
    EXPECT_EQ(Fx().ScaleUpdates(), before + 1) << "a scale button";
    EXPECT_EQ(Fx().Quantiser().NoteSet(), 0x0FFF & ~(1 << 9));
}

TEST_F(EditorHost, ModeRulesFromTheHostStayInTheEditor)
{
    DelphiSetParameter(effect, piOsc2Vol, 0.5f);
    DelphiSetParameter(effect, piOscCombMode, 1.0f);
    EXPECT_EQ(ed->labOsc2ModeDisp->Caption(), "Ring mod");
    EXPECT_EQ(ed->rkOsc2Level->Value(), 1.0f);
    EXPECT_FALSE(ed->rkOsc2Level->Enabled());
    EXPECT_EQ(DelphiGetParameter(effect, piOsc2Vol), 0.5f);

    // FM of a sawtooth at full level: the editor shows 0.97, the effect keeps 1.
    DelphiSetParameter(effect, piOscCombMode, 0.0f);
    DelphiSetParameter(effect, piOsc2Vol, 1.0f);
    DelphiSetParameter(effect, piOscCombMode, 0.5f);
    EXPECT_EQ(ed->rkOsc2Level->Value(), 0.97f);
    EXPECT_EQ(DelphiGetParameter(effect, piOsc2Vol), 1.0f);
    EXPECT_TRUE(Fx().Taken.empty());
}

TEST_F(EditorHost, ShortBlocksShowTheShortageUntilALongBlockComes)
{
    StartFloatMono();
    Transform(4096); // long enough for direct processing
    Transform(512);
    ed->NativeTimer();
    EXPECT_EQ(ed->labLCD->Caption(), "Soft Moogy lead") << "one short block is not yet a shortage";
    Transform(512);
    EXPECT_EQ(ed->labLCD->Caption(), "Soft Moogy lead") << "shown on the editor's next tick";
    ed->NativeTimer();
    EXPECT_EQ(ed->labLCD->Caption(), "Buffers too small (512)");
    EXPECT_EQ(ed->PresetIndex(), 1);
    Transform(4096);
    ed->NativePaint(ed->ClientRect());
    EXPECT_EQ(ed->labLCD->Caption(), "Soft Moogy lead");
    EXPECT_FALSE(ed->labBufferAccMode->Visible());
}

TEST_F(EditorHost, TheReblockingMarkShowsOnlyWhileTheEffectCollectsBlocks)
{
    StartFloatMono();
    Transform(512); // short: the effect collects blocks from now on
    ed->NativeTimer();
    EXPECT_TRUE(ed->labBufferAccMode->Visible());
    for (int i = 0; i < 8; ++i)
        Transform(512);
    ed->NativeTimer();
    EXPECT_TRUE(ed->labBufferAccMode->Visible());

    // A new stream decides again.
    DelphiStopTransform(effect);
    Transform(4096);
    ed->NativeTimer();
    EXPECT_FALSE(ed->labBufferAccMode->Visible());
}

TEST(EditorHostLifetime, AnEffectFreedFirstLeavesTheEditorWithoutIt)
{
    LoadModules();
    const QuillornEffect effect = DelphiCreateEffect();
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    DelphiCreateEditor(0, nullptr, &window, &editor);
    auto* ed = dynamic_cast<tQuillornEditForm*>(reinterpret_cast<TForm*>(editor));
    ASSERT_NE(ed, nullptr);
    DelphiConnectEditor(effect, editor);
    ASSERT_NE(ed->Effect(), nullptr);
    DelphiFreeEffect(effect);
    EXPECT_EQ(ed->Effect(), nullptr);
    ed->Repaint();
    TurnKnob(*ed, *ed->rkCutoff, 0.7);
    ed->NativeTimer();
    EXPECT_NEAR(ed->Mirror()[piFiltAmt].Real, 0.7f, 0.05f);
    delete ed;
}

} // namespace
} // namespace quillorn
