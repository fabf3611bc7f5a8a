// The effect's side of the editor link, with an editor stand-in: connecting,
// the echo guard, values set on other threads, the status hand-over,
// disconnecting and the effect's end. (Automation racing the editor's
// updates is in the thread-safety test, which also runs under
// ThreadSanitizer.)

#include "common/FakeEditor.h"
#include "common/Signals.h"
#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "host/FormEditorWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

struct TLinked
{
    TLinked()
    {
        RegisterEditorWindow(FormEditorWindow());
        const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
        fx.SetInputFormat(&format);
        fx.ConnectEditor(&editor);
    }
    ~TLinked() { fx.ConnectEditor(nullptr); }
    // The setter calls since the last look, and forgets them.
    std::vector<TEditorCall> Take() { return std::exchange(editor.Calls, {}); }

    TFakeEditor editor;
    tQuillorn fx;
};

TEST(EditorLink, ConnectingShowsEveryParameterWithoutEcho)
{
    TLinked l;
    const std::vector<TEditorCall> calls = l.Take();
    ASSERT_EQ(calls.size(), static_cast<size_t>(ParamCount));
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        EXPECT_EQ(calls[static_cast<size_t>(i)].Index, i);
        EXPECT_EQ(calls[static_cast<size_t>(i)].Thread, CurrentThreadId());
    }
    EXPECT_EQ(l.editor.Effect(), &l.fx);
    EXPECT_EQ(l.editor.Mirror[static_cast<size_t>(piFilePoles)].Typed, 3) << "preset 1: six poles";
    EXPECT_EQ(l.editor.Mirror[static_cast<size_t>(piAmpGain)].Real, 0.45f);
    // Every setter pushed its index back; the guard kept the pushes out.
    EXPECT_EQ(l.fx.GetParamsDirty(), 0);
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(l.fx.ReadParamStore(i), 0.0f) << i;
    EXPECT_FALSE(l.fx.UpdatingEditor());
}

TEST(EditorLink, HostValuesOnTheEditorsThreadAreShownAtOnce)
{
    TLinked l;
    l.Take();
    l.fx.SetParameter(piFilePoles, 0.75f);
    const std::vector<TEditorCall> calls = l.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].What, "SetPoles");
    EXPECT_EQ(calls[0].Value.Typed, 2) << "the typed value from the parameter set";
    EXPECT_EQ(l.fx.GetParamsDirty(), -1);

    // Ring modulation: the editor sets its level to 1.0 inside the showing,
    // and that push is not taken: the effect's level stays.
    l.fx.SetParameter(piOsc2Vol, 0.5f);
    l.fx.SetParameter(piOscCombMode, 1.0f);
    EXPECT_EQ(l.editor.Mirror[static_cast<size_t>(piOsc2Vol)].Real, 1.0f);
    EXPECT_EQ(l.fx.GetParameter(piOsc2Vol), 0.5f);
    EXPECT_EQ(l.fx.ReadParamStore(piOsc2Vol), 0.5f);
}

TEST(EditorLink, EditsReachTheEffectAndTheHost)
{
    TLinked l;
    l.Take();
    l.editor.Edit(piFiltAmt, TParamValue::OfReal(0.9f));
    EXPECT_EQ(l.fx.GetParameter(piFiltAmt), 0.9f);
    EXPECT_EQ(l.fx.ReadParamStore(piFiltAmt), 0.9f);
    EXPECT_EQ(l.fx.GetParamsDirty(), -1);

    l.editor.Edit(piOsc1Oct, TParamValue::OfInteger(-1));
    EXPECT_EQ(l.fx.GetParameter(piOsc1Oct), 0.25f);
    EXPECT_EQ(l.fx.Params().Osc1Oct().IntValue(), -1);

    // Middle A at the top of its range reaches the quantiser's table.
    l.editor.Edit(piMiddleA, TParamValue::OfReal(1.0f));
    const tScaleQuantiser& q = l.fx.Quantiser();
    bool found = false;
    for (int32_t i = 0; i < q.EntryCount(); ++i)
        found = found || (q.EntryNote(i) == 0 && q.EntryFrequency(i) == 444.0f);
    EXPECT_TRUE(found);
    EXPECT_TRUE(l.Take().empty()) << "an edit is not shown back";
}

TEST(EditorLink, ValuesSetOnOtherThreadsWaitForTheEditorsThread)
{
    TLinked l;
    l.Take();
    std::thread audio(
        [&]
        {
            l.fx.SetParameter(piFiltAmt, 0.125f);
            l.fx.SetParameter(piScaleStr, 137.0f / 4096.0f);
            l.fx.SetParameter(piFiltAmt, 0.25f);
        });
    audio.join();
    EXPECT_TRUE(l.Take().empty()) << "the editor is touched on no other thread";
    EXPECT_EQ(l.fx.ReadParamStore(piFiltAmt), 0.25f);

    l.editor.UpdateFromEffect();
    const std::vector<TEditorCall> calls = l.Take();
    ASSERT_EQ(calls.size(), 2u) << "each changed index once, with its latest value";
    EXPECT_EQ(calls[0].What, "SetScale");
    EXPECT_EQ(calls[0].Value.Notes(), 0x0089);
    EXPECT_EQ(calls[1].What, "SetCutoff");
    EXPECT_EQ(calls[1].Value.Real, 0.25f);
    for (const TEditorCall& c : calls)
        EXPECT_EQ(c.Thread, CurrentThreadId());
    EXPECT_EQ(l.fx.GetParameter(piFiltAmt), 0.25f) << "the push of the showing is not taken";

    l.editor.UpdateFromEffect();
    EXPECT_TRUE(l.Take().empty());
}

TEST(EditorLink, StatusOfTheStreamingThreadIsShownOnTheEditorsThread)
{
    TLinked l;
    l.Take();
    std::vector<float> x = HarmonicTone(220.0, 44100, 3000 + 512 + 512 + 3000, 0.3);
    auto stream = [&](size_t from, int32_t frames)
    {
        std::thread audio([&] { l.fx.TransformInPlace(x.data() + from, frames); });
        audio.join();
    };
    stream(0, 3000); // direct mode, no shortage
    stream(3000, 512);
    stream(3512, 512); // the second short block in a row
    EXPECT_TRUE(l.Take().empty());

    l.editor.UpdateFromEffect();
    std::vector<TEditorCall> calls = l.Take();
    ASSERT_EQ(calls.size(), 2u) << "the latest status and the latest mark";
    EXPECT_EQ(calls[0].What, "ShowStatus");
    EXPECT_EQ(calls[0].Text, "Buffers too small (512)");
    EXPECT_EQ(calls[1].What, "ShowAccumulation");
    EXPECT_FALSE(calls[1].Value.Flag());

    l.editor.UpdateFromEffect();
    EXPECT_TRUE(l.Take().empty()) << "nothing new from the stream";

    stream(4024, 3000);
    l.editor.UpdateFromEffect();
    calls = l.Take();
    ASSERT_EQ(calls.size(), 2u) << "the stream called both again";
    EXPECT_EQ(calls[0].What, "RestoreStatus");
    EXPECT_EQ(calls[1].What, "ShowAccumulation");
}

TEST(EditorLink, AfterDisconnectingTheEditorStillEditsButIsNotUpdated)
{
    TLinked l;
    l.fx.ConnectEditor(nullptr);
    l.Take();
    l.fx.SetParameter(piFiltAmt, 0.125f);
    std::thread audio([&] { l.fx.SetParameter(piFiltRes, 0.5f); });
    audio.join();
    l.editor.UpdateFromEffect();
    EXPECT_TRUE(l.Take().empty());
    EXPECT_EQ(l.editor.Effect(), &l.fx);
    l.editor.Edit(piFiltRes, TParamValue::OfReal(0.75f));
    EXPECT_EQ(l.fx.GetParameter(piFiltRes), 0.75f);
}

TEST(EditorLink, AnEditorDoesNotOutliveItsEffectsReference)
{
    RegisterEditorWindow(FormEditorWindow());
    TFakeEditor editor;
    {
        tQuillorn fx;
        fx.ConnectEditor(&editor);
        ASSERT_EQ(editor.Effect(), &fx);
        fx.TakeEditorForm();
    }
    EXPECT_EQ(editor.Effect(), nullptr);
    editor.Edit(piFiltAmt, TParamValue::OfReal(0.5f));
    editor.UpdateFromEffect();
}

// A window that is no link (the editor stand-in of the library) is told
// nothing, and the effect works as before.
TEST(EditorLink, ABareFormIsNotShownAnything)
{
    RegisterEditorWindow(FormEditorWindow());
    tQuillorn fx;
    TForm form(10, 10);
    fx.ConnectEditor(&form);
    EXPECT_EQ(fx.GetEditorLink(), nullptr);
    fx.SetParameter(piFiltAmt, 0.5f);
    std::thread audio([&] { fx.SetParameter(piFiltAmt, 0.25f); });
    audio.join();
    EXPECT_EQ(fx.GetParameter(piFiltAmt), 0.25f);
    fx.ConnectEditor(nullptr);
}

} // namespace
} // namespace quillorn
