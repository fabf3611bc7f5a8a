// Every export through the built library, loaded by path and looked up by name.

#include "common/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace quillorn
{
namespace
{

using testing::Api;
using testing::WaveFormat;

std::string Call(decltype(&::DelphiEffectName) f, int32_t maxLength)
{
    std::array<char, 256> buffer;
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
        EXPECT_EQ(Call(c.f, 200), c.text);
        EXPECT_EQ(Call(c.f, 0), "");
        EXPECT_EQ(Call(c.f, 3), std::string(c.text).substr(0, 3));
        EXPECT_EQ(Call(c.f, static_cast<int32_t>(std::strlen(c.text))), c.text);
    }
}

TEST(ExportsAbi, TwoDistinctFixedClassIdentifiers)
{
    const auto& api = Api();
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
        int32_t accepted;
    };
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

    EXPECT_EQ(api.SetParameter(fx, 9, 0.25f), 0);
    EXPECT_EQ(api.GetParameter(fx, 9), 0.25f);
    EXPECT_EQ(api.GetParamsDirty(fx), -1);
    EXPECT_EQ(api.SetParamsDirty(fx, 0), 0);
    EXPECT_EQ(api.GetParamsDirty(fx), 0);
    EXPECT_EQ(api.SetParamsDirty(fx, 5), 0);
    EXPECT_EQ(api.GetParamsDirty(fx), -1);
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
    w = h = 0;
    EXPECT_EQ(api.GetEditorSize(&w, &h), 0);
    EXPECT_EQ(w, 829);
    EXPECT_EQ(h, 387);

    const QuillornEffect fx = api.CreateEffect();
    QuillornWindow parent = reinterpret_cast<QuillornWindow>(0x1234);
    QuillornWindow window1 = nullptr, window2 = nullptr;
    QuillornEditor editor1 = 0, editor2 = 0;
    EXPECT_EQ(api.CreateEditor(0, parent, &window1, &editor1), 0);
    EXPECT_EQ(api.CreateEditor(0, parent, &window2, &editor2), 0);
    EXPECT_NE(editor1, 0);
    EXPECT_NE(editor2, 0);
    EXPECT_NE(editor1, editor2) << "the measured editor is handed out once";
    EXPECT_NE(window1, nullptr);
    EXPECT_NE(window1, window2);

    EXPECT_EQ(api.DestroyEditor(fx), 0) << "nothing connected";
    EXPECT_EQ(api.ConnectEditor(fx, editor1), 0);
    EXPECT_EQ(api.FocusEditor(fx), 0);
    EXPECT_EQ(api.DestroyEditor(fx), 0);
    EXPECT_EQ(api.DestroyEditor(fx), 0) << "second call does nothing";

    EXPECT_EQ(api.ConnectEditor(fx, editor2), 0);
    EXPECT_EQ(api.DestroyEditor(fx), 0);
    EXPECT_EQ(api.FreeEffect(fx), 0);
}

TEST(ExportsAbi, MissingLibraryIsReported)
{
    TQuillornLibrary library;
    EXPECT_FALSE(library.Load("no-such-folder/libnothing.so"));
    EXPECT_NE(library.Error().find("no-such-folder"), std::string::npos);
}

} // namespace
} // namespace quillorn
