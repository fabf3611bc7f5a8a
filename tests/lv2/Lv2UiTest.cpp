// The LV2 UI without a host or a display: a fake host sends port events to
// the real editor (in a headless window) and records what the UI writes back.
// Host changes must reach the editor exactly as the effect's own editor shows
// the same changes; edits must reach the host as faceplate values that give
// the very normalised values the editor chose; the status outputs show as
// the effect shows its status. The UI binary's entry points are driven
// through its one export.
#include "Lv2PortLayout.h"
#include "TLv2Ui.h"
#include "editor/EditorDriver.h"
#include "editor/tQuillornEditForm.h"
#include "engine/tQuillorn.h"
#include "params/FaceplateValue.h"
#include "params/FactoryPresets.h"
#include "params/tParams.h"

#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace quillorn::lv2
{
namespace
{
using namespace quillorn::testing;

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Any token: the back end is headless in the tests, so no X window is asked.
const WindowHandle Parent = reinterpret_cast<WindowHandle>(uintptr_t{0x2a0001});

std::unique_ptr<tParams> FactorySet(int preset)
{
    auto params = std::make_unique<tParams>();
    params->LoadFromText(FactoryPresetText(preset));
    return params;
}

// The control input values of a parameter set, by port.
std::map<uint32_t, float> PortValuesOf(const tParams& params)
{
    std::map<uint32_t, float> ports;
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        const float v = params.Items(i).Value();
        if (ParamInfo(i).Kind == pkNoteSet)
            for (int32_t note = 0; note < NoteCount; ++note)
                ports[ScaleNotePort(note)] = HasNote(ValueToNoteSet(v), note) ? 1.0f : 0.0f;
        else
            ports[ParamPort(i)] = FaceplateFromNormalised(i, v);
    }
    return ports;
}

// A host: it holds the control values, sends them to the UI and takes the
// UI's writes.
class TFakeHost
{
public:
    TFakeHost() : Ui(Parent, [this](uint32_t port, float value) { Take(port, value); }) {}

    void Send(uint32_t port, float value)
    {
        Ports[port] = value;
        Ui.PortEvent(port, sizeof value, 0, &value);
    }
    // Every control input, as a host sends them when it opens the UI.
    void SendAll(const std::map<uint32_t, float>& ports)
    {
        for (const auto& [port, value] : ports)
            Send(port, value);
    }
    // The host sends the UI's writes back to it, as some hosts do.
    void Echo()
    {
        for (const auto& [port, value] : Writes)
            Send(port, value);
    }

    tQuillornEditForm& Editor() { return Ui.Editor(); }

    std::map<uint32_t, float> Ports; // what the host holds
    std::vector<std::pair<uint32_t, float>> Writes;
    TLv2Ui Ui;

private:
    void Take(uint32_t port, float value)
    {
        Writes.emplace_back(port, value);
        Ports[port] = value;
    }
};

class Lv2Ui : public ::testing::Test
{
protected:
    Lv2Ui()
    {
        BuildFactoryPresets();
        Host.SendAll(PortValuesOf(*FactorySet(1)));
    }
    TFakeHost Host;
};

void ExpectSameEditors(tQuillornEditForm& ui, tQuillornEditForm& reference)
{
    EXPECT_EQ(ui.Mirror(), reference.Mirror());
    EXPECT_EQ(ui.PresetIndex(), reference.PresetIndex());
    EXPECT_EQ(ui.labLCD->Caption(), reference.labLCD->Caption());
}

TEST_F(Lv2Ui, OpensWithTheHostsValuesAndNothingWrittenBack)
{
    EXPECT_EQ(Host.Ui.Width(), 829);
    EXPECT_EQ(Host.Ui.Height(), 387);
    EXPECT_NE(Host.Ui.Widget(), nullptr);
    // The ports' defaults are factory preset 1, which a new editor shows.
    EXPECT_EQ(Host.Editor().PresetIndex(), 1);
    EXPECT_EQ(Host.Editor().labLCD->Caption(), FactoryPresetName(1));
    EXPECT_TRUE(Host.Writes.empty());
    EXPECT_EQ(Host.Ui.Idle(), 0);
}

// Host automation, port by port, against the same changes made on an
// effect's SetParameter with its editor connected: the same mirror, preset
// selection and display after every change, and the same picture at the end.
TEST_F(Lv2Ui, HostChangesReachTheEditorAsTheEffectShowsThem)
{
    tQuillorn fx;
    tQuillornEditForm reference;
    fx.ConnectEditor(&reference);
    ExpectSameEditors(Host.Editor(), reference);

    struct Change
    {
        uint32_t Port;
        float Value; // faceplate units
    };
    const Change changes[] = {
        {ParamPort(piFiltAmt), 0.6f},     {ParamPort(piMiddleA), 442.5f},
        {ParamPort(piOsc1Oct), -1.0f},    {ParamPort(piFilePoles), 4.0f},
        {ParamPort(piOscCombMode), 2.0f}, {ParamPort(piZeroCrossing), 1.0f},
        {ScaleNotePort(3), 0.0f},         {ScaleNotePort(7), 0.0f},
        {ParamPort(piAmpGain), 6.5f},     {ParamPort(piTuning), 0.8f},
        {ParamPort(piOscCombMode), 1.0f}, {ParamPort(piVcdrBlend), 0.25f},
        {ParamPort(piFiltAmt), 0.6f}, // again: nothing changes
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(::testing::Message() << "port " << c.Port << " = " << c.Value);
        Host.Send(c.Port, c.Value);
        const int32_t index = ParamOfPort(c.Port);
        float normalised = NormalisedFromFaceplate(index, c.Value);
        if (ParamInfo(index).Kind == pkNoteSet)
            normalised = NoteSetToValue(WithNote(ValueToNoteSet(fx.GetParameter(index)),
                                                 static_cast<int32_t>(c.Port - ScaleNotePort(0)),
                                                 c.Value > 0.5f));
        fx.SetParameter(index, normalised);
        ExpectSameEditors(Host.Editor(), reference);
    }
    EXPECT_EQ(Host.Editor().PresetIndex(), 0) << "automation clears the preset";
    EXPECT_TRUE(Host.Writes.empty()) << "the host's own changes are not written back";

    Host.Editor().Repaint();
    reference.Repaint();
    const TBitmap& a = Host.Editor().Surface();
    const TBitmap& b = reference.Surface();
    int differ = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differ += a.Pixel(x, y) == b.Pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

TEST_F(Lv2Ui, NonFloatEventsAndValuesThatAreNoNumbersChangeNothing)
{
    const TParamValues before = Host.Editor().Mirror();
    const float value = 0.9f;
    Host.Ui.PortEvent(ParamPort(piFiltAmt), sizeof value, 7, &value);
    Host.Ui.PortEvent(ParamPort(piFiltAmt), 2, 0, &value);
    Host.Ui.PortEvent(ParamPort(piFiltAmt), sizeof value, 0, nullptr);
    Host.Ui.PortEvent(PortCount + 3, sizeof value, 0, &value);
    Host.Send(ParamPort(piFiltRes), std::numeric_limits<float>::quiet_NaN());
    Host.Send(ParamPort(piMiddleA), std::numeric_limits<float>::infinity());
    Host.Send(PortLatency, 3098.0f);
    Host.Send(PortPitch, 220.0f);
    Host.Send(PortEnabled, 0.0f);
    EXPECT_EQ(Host.Editor().Mirror(), before);
    EXPECT_EQ(Host.Editor().PresetIndex(), 1);
    EXPECT_TRUE(Host.Writes.empty());
}

// A preset pressed on the editor: every port the host holds gives the
// preset's normalised value exactly, only changed ports were written, and
// the host's echo of the writes leaves the preset selected.
TEST_F(Lv2Ui, APresetPressReachesTheHostInFaceplateUnits)
{
    const std::map<uint32_t, float> before = Host.Ports;
    Click(Host.Editor(), *Host.Editor().butPreset8);
    ASSERT_EQ(Host.Editor().PresetIndex(), 8);
    const std::unique_ptr<tParams> preset = FactorySet(8);
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        SCOPED_TRACE(ParamInfo(i).Key);
        const float v = preset->Items(i).Value();
        if (ParamInfo(i).Kind == pkNoteSet)
        {
            for (int32_t note = 0; note < NoteCount; ++note)
                EXPECT_EQ(Host.Ports[ScaleNotePort(note)] > 0.5f, HasNote(ValueToNoteSet(v), note));
            continue;
        }
        const float back = NormalisedFromFaceplate(i, Host.Ports[ParamPort(i)]);
        EXPECT_TRUE(SameBits(back, v)) << back << " for " << v;
    }
    std::map<uint32_t, float> seen = before;
    for (const auto& [port, value] : Host.Writes)
    {
        EXPECT_GE(ParamOfPort(port), 0) << port;
        EXPECT_FALSE(SameBits(seen[port], value)) << "port " << port << " written unchanged";
        seen[port] = value;
    }
    EXPECT_FALSE(Host.Writes.empty());

    const size_t written = Host.Writes.size();
    Host.Echo();
    EXPECT_EQ(Host.Editor().PresetIndex(), 8);
    EXPECT_EQ(Host.Editor().labLCD->Caption(), FactoryPresetName(8));
    EXPECT_EQ(Host.Writes.size(), written) << "the echo writes nothing";
}

// A knob or a note button is one gesture and one port write; a note writes
// only its own toggle.
TEST_F(Lv2Ui, EditsAreWrittenPortByPort)
{
    tQuillornEditForm& ed = Host.Editor();
    TurnKnobToTop(ed, *ed.rkCutoff);
    ASSERT_EQ(Host.Writes.size(), 1u);
    EXPECT_EQ(Host.Writes[0].first, ParamPort(piFiltAmt));
    EXPECT_EQ(Host.Writes[0].second, 1.0f);
    EXPECT_EQ(ed.PresetIndex(), 0);

    TurnKnobToBottom(ed, *ed.rkGain);
    ASSERT_EQ(Host.Writes.size(), 2u);
    EXPECT_EQ(Host.Writes[1].first, ParamPort(piAmpGain));
    EXPECT_EQ(Host.Writes[1].second, -20.0f) << "in dB";

    // The scale's buttons work once auto tune is up.
    Host.Send(ParamPort(piTuning), 0.5f);
    ASSERT_TRUE(ed.butScaleC->Enabled());
    const size_t before = Host.Writes.size();
    Click(ed, *ed.butScaleC);
    ASSERT_EQ(Host.Writes.size(), before + 1);
    EXPECT_EQ(Host.Writes.back().first, ScaleNotePort(3)) << "C is note 3 from A";
    EXPECT_EQ(Host.Writes.back().second, 0.0f);
    Click(ed, *ed.butScaleC);
    EXPECT_EQ(Host.Writes.back().second, 1.0f);
}

TEST_F(Lv2Ui, StatusOutputsShowAsTheEffectShowsThem)
{
    tQuillornEditForm& ed = Host.Editor();
    Host.Send(PortShortage, 300.0f);
    Host.Send(PortCollecting, 1.0f);
    Host.Ui.Idle();
    EXPECT_EQ(ed.labLCD->Caption(), "Buffers too small (300)");
    EXPECT_TRUE(ed.labBufferAccMode->Visible());

    // Each report is shown, the latest at the next update: a preset's name
    // gives way to a shortage that is still reported.
    Click(ed, *ed.butPreset3);
    EXPECT_EQ(ed.labLCD->Caption(), FactoryPresetName(3));
    Host.Send(PortShortage, 300.0f);
    Host.Send(PortShortage, 256.0f);
    Host.Ui.Idle();
    EXPECT_EQ(ed.labLCD->Caption(), "Buffers too small (256)");

    Host.Send(PortShortage, 0.0f);
    Host.Send(PortCollecting, 0.0f);
    Host.Ui.Idle();
    EXPECT_EQ(ed.labLCD->Caption(), FactoryPresetName(3));
    EXPECT_FALSE(ed.labBufferAccMode->Visible());
    EXPECT_TRUE(Host.Writes.size() > 0) << "the preset press";
}

// The binary's entry points, as a host finds them.
class TUiBinary
{
public:
    TUiBinary() : FLibrary(dlopen(QUILLORN_LV2_BUNDLE "/quillorn_ui.so", RTLD_NOW | RTLD_LOCAL))
    {
        if (FLibrary != nullptr)
            Entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(FLibrary, "lv2ui_descriptor"));
    }
    ~TUiBinary()
    {
        if (FLibrary != nullptr)
            dlclose(FLibrary);
    }
    TUiBinary(const TUiBinary&) = delete;
    TUiBinary& operator=(const TUiBinary&) = delete;

    LV2UI_DescriptorFunction Entry = nullptr;

private:
    void* FLibrary;
};

struct TRecorder
{
    std::vector<std::pair<uint32_t, float>> Writes;
    int Width = 0;
    int Height = 0;
};

TEST(Lv2UiBinary, InstantiatesWithAParentTellsItsSizeAndRefusesOtherwise)
{
    TUiBinary binary;
    ASSERT_NE(binary.Entry, nullptr) << dlerror();
    const LV2UI_Descriptor* d = binary.Entry(0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->URI, UiUri);
    EXPECT_EQ(binary.Entry(1), nullptr);
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(d->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(d->extension_data(LV2_UI__showInterface), nullptr);

    TRecorder recorder;
    LV2UI_Resize resize{&recorder, [](LV2UI_Feature_Handle h, int width, int height)
                        {
                            static_cast<TRecorder*>(h)->Width = width;
                            static_cast<TRecorder*>(h)->Height = height;
                            return 0;
                        }};
    const LV2_Feature parentFeature{LV2_UI__parent, Parent};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature* features[] = {&parentFeature, &resizeFeature, nullptr};
    const LV2_Feature* noParent[] = {&resizeFeature, nullptr};
    auto write =
        [](LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(protocol, 0u);
        static_cast<TRecorder*>(c)->Writes.emplace_back(port, *static_cast<const float*>(buffer));
    };

    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(
        d->instantiate(d, PluginUri, QUILLORN_LV2_BUNDLE "/", write, &recorder, &widget, noParent),
        nullptr);
    EXPECT_EQ(d->instantiate(d, "urn:another", QUILLORN_LV2_BUNDLE "/", write, &recorder, &widget,
                             features),
              nullptr);
    LV2UI_Handle ui =
        d->instantiate(d, PluginUri, QUILLORN_LV2_BUNDLE "/", write, &recorder, &widget, features);
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(widget, nullptr);
    EXPECT_EQ(recorder.Width, 829);
    EXPECT_EQ(recorder.Height, 387);
    const float cutoff = 0.6f;
    d->port_event(ui, ParamPort(piFiltAmt), sizeof cutoff, 0, &cutoff);
    d->port_event(ui, 9999, sizeof cutoff, 0, &cutoff);
    EXPECT_EQ(idle->idle(ui), 0);
    EXPECT_TRUE(recorder.Writes.empty());
    d->cleanup(ui);
}

} // namespace
} // namespace quillorn::lv2
