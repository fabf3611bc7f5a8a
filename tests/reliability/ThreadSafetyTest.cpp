// One thread streams blocks through the transform, setting a parameter after
// each as host automation would, while another sets and reads every
// parameter, the two that rebuild the scale table among them, and the dirty
// flag; and automation on one thread while an editor updates on another.
// Run under ThreadSanitizer this finds unsynchronised accesses; anywhere it
// checks that neither side disturbs the other.

#include "common/FakeEditor.h"
#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "common/WaveFormat.h"
#include "engine/tQuillorn.h"
#include "host/FormEditorWindow.h"
#include "pitch/tScaleQuantiser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace quillorn
{
namespace
{

using namespace quillorn::testing;

constexpr int32_t ParamCount = 26;
constexpr int32_t MiddleAIndex = 2;
constexpr int32_t ScaleIndex = 3;

struct TTraffic
{
    const char* name;
    uint16_t tag; // 1 integer PCM, 3 float
    uint16_t bits;
    uint16_t channels;
    int32_t rate;
    std::vector<int32_t> blocks; // host block sizes, cycled
};

// The streaming side: a harmonic tone in the host's format, block by block,
// with a parameter change after every block and a stop and a fresh start now
// and then, until the other side is done and at least minBlocks blocks have
// gone through. Sets started after the first block.
void Stream(const TQuillornExports& api, QuillornEffect fx, const TTraffic& t,
            std::atomic<bool>& started, const std::atomic<bool>& otherDone, int minBlocks,
            bool& allFinite)
{
    const std::vector<float> tone = HarmonicTone(196.0, t.rate, t.rate, 0.6);
    int32_t longest = 0;
    for (int32_t n : t.blocks)
        longest = std::max(longest, n);
    std::vector<float> floats(static_cast<size_t>(longest * t.channels));
    std::vector<int16_t> shorts(floats.size());
    size_t pos = 0;
    allFinite = true;
    for (int b = 0; b < minBlocks || !otherDone.load(std::memory_order_acquire); ++b)
    {
        const int32_t n = t.blocks[static_cast<size_t>(b) % t.blocks.size()];
        for (int32_t i = 0; i < n * t.channels; ++i)
        {
            const float v = tone[(pos + static_cast<size_t>(i / t.channels)) % tone.size()];
            floats[static_cast<size_t>(i)] = v;
            shorts[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(v * 30000.0f));
        }
        pos += static_cast<size_t>(n);
        void* data = t.tag == 3 ? static_cast<void*>(floats.data()) : shorts.data();
        api.TransformInPlace(fx, data, n);
        started.store(true, std::memory_order_release);
        // Host automation on the streaming thread too: every index in turn.
        api.SetParameter(fx, b % (ParamCount + 1), 0.5f * static_cast<float>(b % 3));
        if (t.tag == 3)
            for (int32_t i = 0; i < n * t.channels; ++i)
                allFinite = allFinite && std::isfinite(floats[static_cast<size_t>(i)]);
        if (b % 97 == 96)
        {
            api.StopTransform(fx);
            api.StartTransform(fx);
        }
    }
}

// The values the streaming side sets, or the one the setting side set.
bool IsOneOf(float got, float set)
{
    return got == set || got == 0.0f || got == 0.5f || got == 1.0f;
}

TEST(ThreadSafety, StreamingWhileParametersChange)
{
    const TTraffic cases[] = {
        {"16-bit stereo, re-blocking", 1, 16, 2, 44100, {512, 64, 1, 2000}},
        {"float mono, direct", 3, 32, 1, 96000, {8192, 5000}},
    };
    const TQuillornExports& api = Api();
    ASSERT_NE(api.CreateEffect, nullptr);
    for (const TTraffic& t : cases)
    {
        SCOPED_TRACE(t.name);
        const QuillornEffect fx = api.CreateEffect();
        const TWaveFormatEx format =
            WaveFormat(t.tag, t.channels, static_cast<uint32_t>(t.rate), t.bits);
        ASSERT_EQ(api.CheckInputFormat(fx, &format), -1);
        api.SetInputFormat(fx, &format);
        // Spectral stage on, so that every stage of the processing reads
        // parameters.
        api.SetParameter(fx, 14, 0.5f);
        api.StartTransform(fx);

        std::atomic<bool> streamingStarted{false};
        std::atomic<bool> settingDone{false};
        bool allFinite = true;
        std::thread streaming(
            [&] { Stream(api, fx, t, streamingStarted, settingDone, 60, allFinite); });
        // The streaming side runs from before the first setting to after the
        // last.
        while (!streamingStarted.load(std::memory_order_acquire))
            std::this_thread::yield();

        // The setting side: every index in turn (and the first outside the
        // parameters), middle A and the scale again between any two, read
        // back each value, and clear and set the dirty flag. A value read
        // back is the one just set or one the streaming side sets.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> last(ParamCount, 0.0f);
        int mismatches = 0;
        for (int round = 0; round < 1000; ++round)
        {
            for (int32_t index = 0; index <= ParamCount; ++index)
            {
                const float v = unit(random);
                api.SetParameter(fx, index, v);
                if (index < ParamCount)
                {
                    last[static_cast<size_t>(index)] = v;
                    mismatches += !IsOneOf(api.GetParameter(fx, index), v);
                }
                const int32_t rebuilt = (index % 2 == 0) ? MiddleAIndex : ScaleIndex;
                const float w = unit(random);
                api.SetParameter(fx, rebuilt, w);
                last[static_cast<size_t>(rebuilt)] = w;
                mismatches += api.GetParamsDirty(fx) != -1;
                api.SetParamsDirty(fx, 0);
                api.SetParamsDirty(fx, index);
            }
        }
        settingDone.store(true, std::memory_order_release);
        streaming.join();

        EXPECT_EQ(mismatches, 0) << "a value read back on the setting thread differed";
        EXPECT_TRUE(allFinite);
        for (int32_t index = 0; index < ParamCount; ++index)
            EXPECT_TRUE(IsOneOf(api.GetParameter(fx, index), last[static_cast<size_t>(index)]))
                << index;
        api.StopTransform(fx);
        api.FreeEffect(fx);
    }
}

// Middle A and the scale set on two threads at once: whatever the
// interleaving, the quantiser ends with the table of the values set last.
TEST(ThreadSafety, ScaleSetOnTwoThreadsEndsWithTheLastValues)
{
    tQuillorn fx;
    const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
    fx.SetInputFormat(&format);
    auto setter = [&fx](uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 3000; ++i)
            fx.SetParameter(i % 2 == 0 ? MiddleAIndex : ScaleIndex, unit(random));
    };
    std::thread a(setter, 1u), b(setter, 2u);
    a.join();
    b.join();
    tScaleQuantiser reference;
    reference.SetScale(fx.Params().ScaleStr().Notes(), fx.Params().MiddleA().Scaled(), 80.0f,
                       1000.0f);
    // The published table, entry by entry (the effect's reader belongs to its
    // processing).
    const tScaleQuantiser& q = fx.Quantiser();
    ASSERT_EQ(q.EntryCount(), reference.EntryCount());
    EXPECT_EQ(q.NoteSet(), reference.NoteSet());
    for (int32_t i = 0; i < q.EntryCount(); ++i)
    {
        EXPECT_EQ(q.EntryFrequency(i), reference.EntryFrequency(i)) << i;
        EXPECT_EQ(q.EntryNote(i), reference.EntryNote(i)) << i;
        EXPECT_EQ(q.EntryEnabled(i), reference.EntryEnabled(i)) << i;
    }
}

// Automation and streaming on the audio thread while the editor updates on
// its own: in the end the editor shows every value the effect holds, and it
// was never called on the audio thread.
TEST(ThreadSafety, AutomationRacingTheEditorEndsWithTheEffectsValues)
{
    RegisterEditorWindow(FormEditorWindow());
    TFakeEditor editor;
    tQuillorn fx;
    const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
    fx.SetInputFormat(&format);
    fx.ConnectEditor(&editor);
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<float> x = HarmonicTone(220.0, 44100, 512, 0.3);
            for (int32_t n = 0; n < 4000; ++n)
            {
                // Every index but the combination mode, which moves the
                // editor's level on its own.
                const int32_t index = n % (ParamCount - 1);
                const int32_t i = index < piOscCombMode ? index : index + 1;
                fx.SetParameter(i, static_cast<float>((n * 7919) % 1000) / 1000.0f);
                if (n % 50 == 0)
                    fx.TransformInPlace(x.data(), 512);
            }
            done.store(true);
        });
    while (!done.load())
        editor.UpdateFromEffect();
    audio.join();
    editor.UpdateFromEffect();
    for (int32_t i = 0; i < ParamCount; ++i)
        EXPECT_EQ(editor.Mirror[static_cast<size_t>(i)], ParamValueOf(fx.Params(), i)) << i;
    for (const TEditorCall& c : editor.Calls)
        ASSERT_EQ(c.Thread, CurrentThreadId()) << c.What;
    fx.ConnectEditor(nullptr);
}

} // namespace
} // namespace quillorn
