/*
 * Drives the effect base class directly, through a small subclass whose hooks only count and
 * record. Wave formats are decoded, tested for acceptance and stored; parameters are written by
 * index and read back together with the dirty flag; a form is connected as editor to follow hooks
 * and repaints. The editor window operations are registered globally and not per effect, so both
 * editor tests register the set they need before they connect anything.
 */
#include "common/WaveFormat.h"
#include "host/FormEditorWindow.h"
#include "host/TDelphiDirectXPluginBase.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

class TTestEffect : public TDelphiDirectXPluginBase
{
public:
    int32_t TransformInPlace(void*, int32_t) override { return 0; }
    void EditorConnected() override { ++Connected; }
    void ParameterChanged(int32_t index, float value) override
    {
        ++Changed;
        LastIndex = index;
        LastValue = value;
    }
    int Connected = 0;
    int Changed = 0;
    // Starts at an index that no accepted write can report, so a hook that never ran is visible.
    int32_t LastIndex = -1;
    float LastValue = 0;
};

using testing::WaveFormat;

TEST(PluginBase, DecodeWaveFormatRecognisesFloat32AndPcm16Only)
{
    struct Case
    {
        uint16_t tag, bits;
        TFormatCode code;
    };
    // Tag and bit count must match as a pair. 32 bits is known with tag 3 but not with tag 1, and
    // 16 bits the other way round. The extensible tag 0xFFFE is not looked into, even with 16
    // bits.
    const Case cases[] = {
        {3, 32, fmtFloat32}, {1, 16, fmtPCM16},   {1, 24, fmtUnknown},      {3, 64, fmtUnknown},
        {1, 32, fmtUnknown}, {3, 16, fmtUnknown}, {0xFFFE, 16, fmtUnknown},
    };
    for (const Case& c : cases)
    {
        TWaveFormatEx f = WaveFormat(c.tag, 2, 48000, c.bits);
        f.nAvgBytesPerSec = 12345; // never read
        f.nBlockAlign = 77;
        // Channels and rate are filled in even when the format is unknown: tag 1 with 24 bits
        // still gives 2 and 48000.
        const TDecodedFormat d = DecodeWaveFormat(f);
        EXPECT_EQ(d.FormatCode, c.code) << "tag " << c.tag << " bits " << c.bits;
        EXPECT_EQ(d.Channels, 2);
        EXPECT_EQ(d.SampleRate, 48000);
    }
}

TEST(PluginBase, CheckInputFormatByFormatAndChannelsNeverByRate)
{
    TTestEffect base;
    struct Case
    {
        uint16_t tag, channels, bits;
        // Expected answers, -1 for yes and 0 for no, first with only one channel supported and
        // then with one or two.
        int32_t monoOnly, monoAndStereo;
    };
    const Case cases[] = {
        {3, 1, 32, -1, -1}, {3, 2, 32, 0, -1}, {1, 1, 16, -1, -1}, {1, 2, 16, 0, -1},
        {1, 1, 24, 0, 0},   {3, 2, 64, 0, 0},  {3, 0, 32, 0, 0},   {1, 6, 16, 0, 0},
    };
    for (const Case& c : cases)
        for (uint32_t rate : {0u, 1u, 8000u, 44100u, 192000u, 0x7FFFFFFFu})
        {
            const TWaveFormatEx f = WaveFormat(c.tag, c.channels, rate, c.bits);
            // The supported channels change on the same object between the two checks, so the
            // answer has to follow the current set. Stereo float goes from 0 to -1.
            base.SetSupportedChannels(ByteSetOf(1));
            EXPECT_EQ(base.CheckInputFormat(&f), c.monoOnly);
            base.SetSupportedChannels(ByteSetOf(1) | ByteSetOf(2));
            EXPECT_EQ(base.CheckInputFormat(&f), c.monoAndStereo);
        }
    // Only a rate the 32-bit SampleRate cannot hold is refused.
    for (uint32_t rate : {0x80000000u, 0xFFFFFFFFu})
    {
        // SampleRate is signed. 0x7FFFFFFF is the largest value it holds and is accepted above;
        // 0x80000000 is one more and would turn negative.
        const TWaveFormatEx f = WaveFormat(3, 1, rate, 32);
        EXPECT_EQ(base.CheckInputFormat(&f), 0) << rate;
    }
    EXPECT_EQ(base.CheckInputFormat(nullptr), 0);
}

TEST(PluginBase, SetInputFormatStoresEvenRefusedFormats)
{
    TTestEffect base;
    EXPECT_EQ(base.GetSampleRate(), 0);
    const TWaveFormatEx f = WaveFormat(1, 6, 96000, 24);
    // Storing does not judge the format. Six channels at 24 bits would be refused by
    // CheckInputFormat, so a caller has to ask that first.
    EXPECT_EQ(base.SetInputFormat(&f), 0);
    EXPECT_EQ(base.GetFormatCode(), fmtUnknown);
    EXPECT_EQ(base.GetChannels(), 6);
    EXPECT_EQ(base.GetSampleRate(), 96000);
}

TEST(PluginBase, SetParameterStoresUnclampedAndSetsDirty)
{
    TTestEffect base;
    EXPECT_EQ(base.GetParamsDirty(), 0);
    EXPECT_EQ(base.SetParameter(4, 1.7f), 0);
    EXPECT_EQ(base.GetParameter(4), 1.7f);
    EXPECT_EQ(base.GetParamsDirty(), -1);
    EXPECT_EQ(base.Changed, 0) << "no editor connected, no hook";

    base.SetParamsDirty(0);
    EXPECT_EQ(base.GetParamsDirty(), 0);
    base.SetParamsDirty(5);
    EXPECT_EQ(base.GetParamsDirty(), -1);
}

TEST(PluginBase, IndexOutsideTheStoreIsRefused)
{
    TTestEffect base;
    // The store has 32 places, 0 to 31, so 32 is the first index past the end. A refused write
    // still returns 0 and leaves the dirty flag clear.
    for (int32_t index : {-1, 32, 1000, INT32_MIN})
    {
        EXPECT_EQ(base.SetParameter(index, 0.5f), 0);
        EXPECT_EQ(base.GetParameter(index), 0.0f);
    }
    EXPECT_EQ(base.GetParamsDirty(), 0);
    base.SetParameter(31, 0.25f);
    EXPECT_EQ(base.GetParameter(31), 0.25f);
}

// Replaces the control's repaint request with a counter, so a repaint can be seen without a real
// window.
struct TCounted : TControl
{
    void Invalidate() override { ++Invalidations; }
    int InvalidationCount() const { return Invalidations; }
    int Invalidations = 0;
};

TEST(PluginBase, EditorConnectionAndHooks)
{
    // FocusEditor reaches the form's controls only through these operations, so they are
    // registered before the form is connected.
    RegisterEditorWindow(FormEditorWindow());
    TTestEffect base;
    EXPECT_EQ(base.FocusEditor(), 0);
    // Connecting null means disconnecting and must not run the EditorConnected hook.
    EXPECT_EQ(base.ConnectEditor(nullptr), 0);
    EXPECT_EQ(base.Connected, 0);

    TForm form(10, 10);
    auto& a = form.AddControl<TCounted>();
    auto& b = form.AddControl<TCounted>();
    base.ConnectEditor(&form);
    EXPECT_EQ(base.Connected, 1);
    EXPECT_EQ(base.GetEditorForm(), &form);

    base.SetParameter(7, 0.3f);
    EXPECT_EQ(base.Changed, 1);
    EXPECT_EQ(base.LastIndex, 7);
    EXPECT_EQ(base.LastValue, 0.3f);

    // Building and connecting the form may already have asked for repaints, so only the difference
    // counts.
    const int before = a.InvalidationCount();
    base.FocusEditor();
    EXPECT_EQ(a.InvalidationCount(), before + 1);
    EXPECT_EQ(b.InvalidationCount(), before + 1);

    // The form is declared after base and is destroyed before it. Without this, base would still
    // hold the address of a dead form.
    base.ConnectEditor(nullptr);
    EXPECT_EQ(base.GetEditorForm(), nullptr);
    EXPECT_EQ(base.Connected, 1);
}

// The base knows windows only through the registration's operations: without
// them an editor is held and its hook runs, but it is no link and nothing of
// it is repainted.
TEST(PluginBase, WithoutEditorWindowOperationsAnEditorIsOnlyHeld)
{
    // An empty set replaces whatever operations were registered before.
    RegisterEditorWindow({});
    TTestEffect base;
    TForm form(10, 10);
    auto& control = form.AddControl<TCounted>();
    base.ConnectEditor(&form);
    EXPECT_EQ(base.Connected, 1);
    EXPECT_EQ(base.GetEditorForm(), &form);
    // The form is still returned by GetEditorForm, but a link needs the window operations, so
    // there is none.
    EXPECT_EQ(base.GetEditorLink(), nullptr);
    const int before = control.InvalidationCount();
    EXPECT_EQ(base.FocusEditor(), 0);
    EXPECT_EQ(control.InvalidationCount(), before);
    base.ConnectEditor(nullptr);
}

} // namespace
} // namespace quillorn
