// Every export through the built library, loaded by path and looked up by name.

#include "common/LoadedLibrary.h"
#include "common/Signals.h"
#include "params/ParamIndex.h"
#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

using testing::Api;
using testing::WaveFormat;

// Runs one text export and returns what it wrote. maxLength counts characters without the
// terminating NUL: for "Quillorn" and 3 the result is "Qui", with the NUL at buffer[3] and the '#'
// at buffer[4] untouched. The returned text must stay at 254 characters or fewer, or the check at
// length + 1 reads outside the 256-byte buffer.
std::string Call(decltype(&::DelphiEffectName) f, int32_t maxLength)
{
    std::array<char, 256> buffer;
    // The filler has to be a non-zero byte. In a zeroed buffer a missing terminator would go
    // unnoticed, and so would extra zeros written after it.
    buffer.fill('#');
    EXPECT_EQ(f(buffer.data(), maxLength), 0);
    // Nothing past the terminating NUL is written.
    const size_t length = std::strlen(buffer.data());
    EXPECT_EQ(buffer[length + 1], '#');
    return std::string(buffer.data());
}

TEST(ExportsAbi, VersionAndIdentityTexts)
{
    const auto& api = Api();
    EXPECT_EQ(api.DDXSDKVersion(), 400);
    struct Case
    {
        decltype(&::DelphiEffectName) f;
        const char* text;
    };
    const Case cases[] = {{api.EffectName, "Quillorn"},
                          {api.EffectDesc, "Voice-controlled synthesiser"},
                          {api.EffectHelpFile, "Quillorn.htm"},
                          {api.PropertiesName, "Quillorn_Settings"}};
    for (const Case& c : cases)
    {
        // Four limits cover the copy: more room than needed, none at all, a cut in the middle, and
        // an exact fit. With the exact fit, 8 for "Quillorn", all eight characters must come back
        // and the NUL takes a ninth byte, so a caller's buffer needs maxLength + 1 bytes.
        EXPECT_EQ(Call(c.f, 200), c.text);
        EXPECT_EQ(Call(c.f, 0), "");
        EXPECT_EQ(Call(c.f, 3), std::string(c.text).substr(0, 3));
        EXPECT_EQ(Call(c.f, static_cast<int32_t>(std::strlen(c.text))), c.text);
    }
}

TEST(ExportsAbi, TwoDistinctFixedClassIdentifiers)
{
    const auto& api = Api();
    // An identifier takes 16 bytes. The other four keep the 0xAB fill and show whether an export
    // writes too far.
    std::array<uint8_t, 20> effect, props;
    effect.fill(0xAB);
    props.fill(0xAB);
    EXPECT_EQ(api.EffectCLSID(effect.data()), 0);
    EXPECT_EQ(api.PropertiesCLSID(props.data()), 0);
    EXPECT_EQ(effect[16], 0xAB) << "exactly 16 bytes";
    EXPECT_EQ(props[16], 0xAB);
    EXPECT_NE(std::memcmp(effect.data(), props.data(), 16), 0);
    // {9C2FD6A9-1556-4204-B7B4-52F9247006C7} and {D231C953-9FB2-4582-AE92-32ADCE614492}
    const uint8_t expectedEffect[16] = {0xA9, 0xD6, 0x2F, 0x9C, 0x56, 0x15, 0x04, 0x42,
                                        0xB7, 0xB4, 0x52, 0xF9, 0x24, 0x70, 0x06, 0xC7};
    // The first three fields are stored low byte first and the last eight bytes in the order of
    // the text. D231C953 becomes 53 C9 31 D2, 9FB2 becomes B2 9F and 4582 becomes 82 45, while
    // AE92 stays AE 92.
    const uint8_t expectedProps[16] = {0x53, 0xC9, 0x31, 0xD2, 0xB2, 0x9F, 0x82, 0x45,
                                       0xAE, 0x92, 0x32, 0xAD, 0xCE, 0x61, 0x44, 0x92};
    EXPECT_EQ(std::memcmp(effect.data(), expectedEffect, 16), 0);
    EXPECT_EQ(std::memcmp(props.data(), expectedProps, 16), 0);
}

TEST(ExportsAbi, EffectFormatsParametersAndDirtyFlag)
{
    const auto& api = Api();
    const QuillornEffect fx = api.CreateEffect();
    ASSERT_NE(fx, 0);
    EXPECT_EQ(api.GetParamsDirty(fx), 0);

    struct Case
    {
        TWaveFormatEx format;
        // The answer is -1 for yes and 0 for no. This is unlike the calls that return a status,
        // where 0 means success.
        int32_t accepted;
    };
    // The arguments are format tag, channels, rate and bits, with tag 1 for PCM and tag 3 for
    // floating point. Float at 32 bits and PCM at 16 bits pass with one or two channels. The
    // refused rows break a single condition at a time: three channels, 24 bits, 64 bits, no
    // channels.
    const Case cases[] = {
        {WaveFormat(3, 1, 44100, 32), -1}, {WaveFormat(3, 2, 44100, 32), -1},
        {WaveFormat(1, 1, 8000, 16), -1},  {WaveFormat(1, 2, 192000, 16), -1},
        {WaveFormat(1, 3, 44100, 16), 0},  {WaveFormat(1, 2, 44100, 24), 0},
        {WaveFormat(3, 1, 44100, 64), 0},  {WaveFormat(3, 0, 44100, 32), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api.CheckInputFormat(fx, &c.format), c.accepted)
            << c.format.wFormatTag << "/" << c.format.nChannels << "/" << c.format.wBitsPerSample;

    const TWaveFormatEx stereo = WaveFormat(1, 2, 48000, 16);
    EXPECT_EQ(api.SetInputFormat(fx, &stereo), 0);
    EXPECT_EQ(api.StartTransform(fx), 0);
    EXPECT_EQ(api.StopTransform(fx), 0);

    // A write marks the parameters as changed. The read that follows must leave that mark alone,
    // so the flag is looked at only after both.
    EXPECT_EQ(api.SetParameter(fx, 9, 0.25f), 0);
    EXPECT_EQ(api.GetParameter(fx, 9), 0.25f);
    EXPECT_EQ(api.GetParamsDirty(fx), -1);
    EXPECT_EQ(api.SetParamsDirty(fx, 0), 0);
    EXPECT_EQ(api.GetParamsDirty(fx), 0);
    // Any non-zero value sets the flag and it reads back as -1, so the 5 itself is not kept.
    EXPECT_EQ(api.SetParamsDirty(fx, 5), 0);
    EXPECT_EQ(api.GetParamsDirty(fx), -1);
    // An index that holds nothing reads as 0, and a write to index 40 still returns 0. A caller
    // cannot tell from the result that an index was ignored.
    EXPECT_EQ(api.GetParameter(fx, 26), 0.0f);
    EXPECT_EQ(api.GetParameter(fx, -1), 0.0f);
    EXPECT_EQ(api.SetParameter(fx, 40, 0.5f), 0);
    EXPECT_EQ(api.FreeEffect(fx), 0);
}

// The cache is process-wide: one case walks the whole editor life in order.
TEST(ExportsAbi, EditorMeasuredOnceHandedOutOnceDestroyedOnce)
{
    const auto& api = Api();
    int32_t w = 0, h = 0;
    EXPECT_EQ(api.GetEditorSize(&w, &h), 0);
    EXPECT_EQ(w, 829);
    EXPECT_EQ(h, 387);
    // Cleared so that the second call has to write both values again. Otherwise the numbers left
    // from the first call would pass.
    w = h = 0;
    EXPECT_EQ(api.GetEditorSize(&w, &h), 0);
    EXPECT_EQ(w, 829);
    EXPECT_EQ(h, 387);

    const QuillornEffect fx = api.CreateEffect();
    // A made-up handle that belongs to no window. It only has to be non-null, and nothing may read
    // through it.
    QuillornWindow parent = reinterpret_cast<QuillornWindow>(0x1234);
    QuillornWindow window1 = nullptr, window2 = nullptr;
    QuillornEditor editor1 = 0, editor2 = 0;
    // The first call hands over the editor that GetEditorSize built to measure it. By the second
    // call that one is gone from the cache, so a new editor has to be built.
    EXPECT_EQ(api.CreateEditor(0, parent, &window1, &editor1), 0);
    EXPECT_EQ(api.CreateEditor(0, parent, &window2, &editor2), 0);
    EXPECT_NE(editor1, 0);
    EXPECT_NE(editor2, 0);
    EXPECT_NE(editor1, editor2) << "the measured editor is handed out once";
    EXPECT_NE(window1, nullptr);
    EXPECT_NE(window1, window2);

    // DestroyEditor acts on the editor connected to the effect, not on the one created last. Both
    // editors exist here, yet there is nothing for it to destroy.
    EXPECT_EQ(api.DestroyEditor(fx), 0) << "nothing connected";
    EXPECT_EQ(api.ConnectEditor(fx, editor1), 0);
    EXPECT_EQ(api.FocusEditor(fx), 0);
    // This ends editor1 and also drops the connection, which is why the repeat below is harmless.
    // The editor1 handle must not be used from here on.
    EXPECT_EQ(api.DestroyEditor(fx), 0);
    EXPECT_EQ(api.DestroyEditor(fx), 0) << "second call does nothing";

    // The same effect takes another editor once the first is gone. Connecting editor2 is also what
    // lets DestroyEditor dispose of it before the effect is freed.
    EXPECT_EQ(api.ConnectEditor(fx, editor2), 0);
    EXPECT_EQ(api.DestroyEditor(fx), 0);
    EXPECT_EQ(api.FreeEffect(fx), 0);
}

// With a zero handle or a null pointer, calls that return a status give a non-zero value. Calls
// that answer a question or read a value give 0 instead, so for those a 0 does not prove that the
// handle was good.
TEST(ExportsAbi, NullHandlesAndPointersMakeACallDoNothing)
{
    const auto& api = Api();
    EXPECT_NE(api.EffectCLSID(nullptr), 0);
    EXPECT_NE(api.PropertiesCLSID(nullptr), 0);
    // The four exports share one signature, which the braced list needs in order to deduce a
    // single pointer type.
    for (auto copy : {api.EffectName, api.EffectDesc, api.EffectHelpFile, api.PropertiesName})
        EXPECT_NE(copy(nullptr, 10), 0);

    const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
    float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_NE(api.FreeEffect(0), 0);
    EXPECT_EQ(api.CheckInputFormat(0, &format), 0) << "a question answers no";
    EXPECT_NE(api.SetInputFormat(0, &format), 0);
    EXPECT_NE(api.SetParameter(0, 1, 0.5f), 0);
    EXPECT_EQ(api.GetParameter(0, 1), 0.0f);
    EXPECT_EQ(api.GetParamsDirty(0), 0);
    EXPECT_NE(api.SetParamsDirty(0, 1), 0);
    EXPECT_NE(api.StartTransform(0), 0);
    EXPECT_NE(api.StopTransform(0), 0);
    EXPECT_NE(api.TransformInPlace(0, samples, 4), 0);
    EXPECT_EQ(samples[3], 0.5f);
    EXPECT_NE(api.ConnectEditor(0, 0), 0);
    EXPECT_NE(api.FocusEditor(0), 0);
    EXPECT_NE(api.DestroyEditor(0), 0);

    int32_t size = 0;
    // Both pointers are checked before either is written. If the valid one were filled first, size
    // would no longer be 0 after these two calls.
    EXPECT_NE(api.GetEditorSize(nullptr, &size), 0);
    EXPECT_NE(api.GetEditorSize(&size, nullptr), 0);
    EXPECT_EQ(size, 0);
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    // The null parent is not what is refused here, since an editor can be created without one. The
    // failure comes from the missing output pointer, and the output that was supplied stays
    // untouched.
    EXPECT_NE(api.CreateEditor(0, nullptr, nullptr, &editor), 0);
    EXPECT_NE(api.CreateEditor(0, nullptr, &window, nullptr), 0);
    EXPECT_EQ(editor, 0);
    EXPECT_EQ(window, nullptr);

    // A live effect given null format or sample pointers carries on.
    const QuillornEffect fx = api.CreateEffect();
    EXPECT_EQ(api.CheckInputFormat(fx, nullptr), 0);
    EXPECT_NE(api.SetInputFormat(fx, nullptr), 0);
    EXPECT_EQ(api.SetInputFormat(fx, &format), 0);
    // A null sample pointer is an error only when there are samples to process: 512 fails, 0
    // succeeds.
    EXPECT_NE(api.TransformInPlace(fx, nullptr, 512), 0);
    EXPECT_EQ(api.TransformInPlace(fx, nullptr, 0), 0) << "no samples, nothing to touch";
    // About twenty periods of the tone, enough to show that the effect still processes after the
    // refused calls. StartTransform is not called first, so processing must work without it.
    std::vector<float> x = testing::HarmonicTone(220.0, 44100, 4000, 0.5);
    // The samples are overwritten in place, so a copy is needed for the comparison.
    const std::vector<float> before = x;
    EXPECT_EQ(api.TransformInPlace(fx, x.data(), static_cast<int32_t>(x.size())), 0);
    EXPECT_NE(x, before);
    EXPECT_EQ(api.FreeEffect(fx), 0);
}

TEST(ExportsAbi, EveryExportHandsAForeignFloatingPointModeBackUnchanged)
{
    // The host's mode: invalid-operation, division-by-zero and overflow
    // traps unmasked, 53-bit x87 precision, rounding toward zero, and SSE
    // flush-to-zero and denormals-are-zero. Inside, the library masks every
    // trap: values far outside their range overflow when they are converted
    // (an unmasked trap would end the process), and NaN and infinite samples
    // go through the whole processing.
    const FloatControl foreign{0x0E72, 0xF940};
    int calls = 0;
    // Only the call itself runs under the foreign mode. The mode is read straight after the call,
    // and the test's own is restored before the checks, because the test framework's code should
    // not run with traps unmasked.
    auto underForeignMode = [&](const char* name, auto&& call)
    {
        const FloatControl own = ReadFloatControl();
        WriteFloatControl(foreign);
        call();
        const FloatControl after = ReadFloatControl();
        WriteFloatControl(own);
        EXPECT_EQ(after.X87, foreign.X87) << name;
        EXPECT_EQ(after.Sse, foreign.Sse) << name;
        ++calls;
    };
    const auto& api = Api();
    std::array<char, 64> text{};
    std::array<uint8_t, 16> guid{};
    QuillornEffect fx = 0;
    const TWaveFormatEx format = WaveFormat(3, 1, 44100, 32);
    std::vector<float> x = testing::HarmonicTone(220.0, 44100, 3000, 0.5);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[200] = std::numeric_limits<float>::infinity();
    int32_t width = 0, height = 0;
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;

    // The order matters, because later calls use what earlier ones produced: fx from CreateEffect,
    // then editor from CreateEditor, and DestroyEditor before FreeEffect. Results are ignored,
    // since only the floating-point mode is compared.
    underForeignMode("DDXSDKVersion", [&] { api.DDXSDKVersion(); });
    underForeignMode("EffectCLSID", [&] { api.EffectCLSID(guid.data()); });
    underForeignMode("PropertiesCLSID", [&] { api.PropertiesCLSID(guid.data()); });
    underForeignMode("EffectName", [&] { api.EffectName(text.data(), 60); });
    underForeignMode("EffectDesc", [&] { api.EffectDesc(text.data(), 60); });
    underForeignMode("EffectHelpFile", [&] { api.EffectHelpFile(text.data(), 60); });
    underForeignMode("PropertiesName", [&] { api.PropertiesName(text.data(), 60); });
    underForeignMode("CreateEffect", [&] { fx = api.CreateEffect(); });
    // With a zero handle the calls below would return early and prove nothing about the mode, so
    // the test stops here.
    ASSERT_NE(fx, 0);
    underForeignMode("CheckInputFormat", [&] { api.CheckInputFormat(fx, &format); });
    underForeignMode("SetInputFormat", [&] { api.SetInputFormat(fx, &format); });
    underForeignMode("SetParameter",
                     [&]
                     {
                         // These are set before TransformInPlace so that the processing has to run
                         // with them, not just store them.
                         api.SetParameter(fx, piMiddleA, FLT_MAX);
                         api.SetParameter(fx, piOsc2Det, FLT_MAX);
                         api.SetParameter(fx, piOsc1Oct, -FLT_MAX);
                         api.SetParameter(fx, piFiltAmt, std::numeric_limits<float>::quiet_NaN());
                         api.SetParameter(fx, piAmpGain, std::numeric_limits<float>::infinity());
                     });
    underForeignMode("GetParameter", [&] { api.GetParameter(fx, piMiddleA); });
    underForeignMode("GetParamsDirty", [&] { api.GetParamsDirty(fx); });
    underForeignMode("SetParamsDirty", [&] { api.SetParamsDirty(fx, 0); });
    underForeignMode("StartTransform", [&] { api.StartTransform(fx); });
    underForeignMode("TransformInPlace",
                     [&] { api.TransformInPlace(fx, x.data(), static_cast<int32_t>(x.size())); });
    underForeignMode("StopTransform", [&] { api.StopTransform(fx); });
    underForeignMode("GetEditorSize", [&] { api.GetEditorSize(&width, &height); });
    underForeignMode("CreateEditor", [&] { api.CreateEditor(0, nullptr, &window, &editor); });
    underForeignMode("ConnectEditor", [&] { api.ConnectEditor(fx, editor); });
    underForeignMode("FocusEditor", [&] { api.FocusEditor(fx); });
    underForeignMode("DestroyEditor", [&] { api.DestroyEditor(fx); });
    underForeignMode("FreeEffect", [&] { api.FreeEffect(fx); });
    // One for each export called above. An export added to the list has to raise this number.
    EXPECT_EQ(calls, 23);
    // Shows that the editor calls did their work under the foreign mode and did not just return.
    // The editor is destroyed by now, so its handle is compared as a number only.
    EXPECT_EQ(width, 829);
    EXPECT_NE(editor, 0);
}

TEST(ExportsAbi, MissingLibraryIsReported)
{
    // A separate loader object, so the failed load does not disturb the library that Api()
    // returns. The error text has to contain the path that was tried.
    TQuillornLibrary library;
    EXPECT_FALSE(library.Load("no-such-folder/libnothing.so"));
    EXPECT_NE(library.Error().find("no-such-folder"), std::string::npos);
}

} // namespace
} // namespace quillorn
