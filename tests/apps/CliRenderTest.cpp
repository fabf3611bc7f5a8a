// quillorn render, end to end: lengths, rates, channels and types of the
// files it writes, the latency --align removes, and that the settings options
// reach the effect.

#include "CliHarness.h"
#include "QuillornLibrary.h"
#include "TEffectEngine.h"
#include "TEffectInstance.h"
#include "TRenderer.h"
#include "TSettingsResolver.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillorn::testing
{
namespace
{

constexpr int32_t WavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// A tone that glides a little and carries a faint deterministic noise, so
// that no shift of it resembles another.
std::function<double(int32_t, double)> GlidingTone(double hz)
{
    return [hz](int32_t, double t)
    {
        const double phase = 2.0 * M_PI * (hz * t + 5.0 * t * t);
        const double noise = std::sin(12345.678 * t * t + 3.0 * t) * 0.01;
        return 0.5 * std::sin(phase) + noise;
    };
}

TEST_F(CliTest, RenderKeepsRateLengthAndTheTonesPitch)
{
    struct Case
    {
        int32_t Rate;
        double Hz;
    };
    for (const Case c : {Case{44100, 220.0}, Case{48000, 330.0}})
    {
        SCOPED_TRACE(c.Rate);
        const TAudio in = MakeAudio(c.Rate, 1, 2.0, WavFloat, Sine(c.Hz));
        WriteAudio(File("in.wav"), in);
        const TRun run = Run({"render", File("in.wav"), "-o", File("out.wav")});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find("out.wav"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("real time"), std::string::npos) << run.Out;
        const TAudio out = ReadAudio(File("out.wav"));
        EXPECT_EQ(out.SampleRate, c.Rate);
        EXPECT_EQ(out.Channels, 1);
        EXPECT_EQ(out.Frames(), in.Frames());
        EXPECT_EQ(out.Format, WavFloat);
        EXPECT_NEAR(EstimatePitch(Middle(out.Channel(0), 0.5, 0.9), c.Rate), c.Hz, c.Hz * 0.03);
    }
}

// A render with the robust detector runs the program's own engine instead of
// the library: with the default detector, that engine renders exactly what
// the library does.
TEST_F(CliTest, TheLinkedEngineRendersAsTheLibraryDoes)
{
    const char* path = std::getenv("QUILLORN_LIBRARY");
    ASSERT_NE(path, nullptr);
    TQuillornLibrary library;
    ASSERT_TRUE(library.Load(path)) << library.Error();
    WriteAudio(File("in.wav"), MakeAudio(48000, 2, 1.5, WavFloat, GlidingTone(180.0)));
    TOptions options;
    options.Input = File("in.wav");
    options.Quiet = true;
    options.Settings = {{TSettingStep::skPreset, "5"}};
    const std::vector<TParameterWrite> writes = TSettingsResolver::Resolve(options.Settings);
    auto render = [&](TStreamedEffect& effect, const std::string& name)
    {
        options.Output = File(name);
        TRenderer(effect, options, writes).Run();
        return ReadAudio(File(name)).Samples;
    };
    TEffectInstance instance(library.Exports());
    TEffectEngine engine;
    const std::vector<float> byLibrary = render(instance, "library.wav");
    ASSERT_FALSE(byLibrary.empty());
    EXPECT_EQ(render(engine, "engine.wav"), byLibrary);
}

// Output sample n of an aligned render is output sample n + latency of the
// plain one, and both are as long as the input.
TEST_F(CliTest, AlignRemovesExactlyTheEffectsLatency)
{
    struct Case
    {
        int32_t Rate;
        int32_t Block;
        int64_t Latency;
    };
    const Case cases[] = {
        {44100, 512, 2458},  // host blocks collected into blocks of 2458
        {44100, 2458, 2458}, // a first block of exactly the block length still re-blocks
        {44100, 2459, 0},    // a longer first block is processed as it comes
        {50000, 512, 2458},  {50001, 512, 4915}, {96000, 4096, 4915}, {100001, 700, 9830},
    };
    // The spectral stage delays by 640 * RateFactor more; --align removes that too.
    const Case spectralCases[] = {
        {44100, 512, 2458 + 640}, {44100, 4096, 640}, {96000, 512, 4915 + 1280}};
    std::vector<std::pair<Case, bool>> all;
    for (const Case& c : cases)
        all.emplace_back(c, false);
    for (const Case& c : spectralCases)
        all.emplace_back(c, true);
    for (const auto& [c, spectral] : all)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, blocks of " << c.Block
                                          << (spectral ? ", spectral stage" : ""));
        const TAudio in = MakeAudio(c.Rate, 1, 0.6, WavFloat, GlidingTone(300.0));
        WriteAudio(File("in.wav"), in);
        const std::string block = std::to_string(c.Block);
        const std::string blend = spectral ? "FmtBlend=0.5" : "FmtBlend=0";
        const TRun plainRun = Run(
            {"render", File("in.wav"), "-o", File("plain.wav"), "--block", block, "--set", blend});
        const TRun alignedRun = Run({"render", File("in.wav"), "-o", File("aligned.wav"), "--block",
                                     block, "--set", blend, "--align"});
        ASSERT_EQ(plainRun.Exit, 0) << plainRun.Err;
        ASSERT_EQ(alignedRun.Exit, 0) << alignedRun.Err;
        const TAudio plain = ReadAudio(File("plain.wav"));
        const TAudio aligned = ReadAudio(File("aligned.wav"));
        ASSERT_EQ(plain.Frames(), in.Frames());
        ASSERT_EQ(aligned.Frames(), in.Frames());
        int64_t mismatches = 0;
        for (int64_t n = 0; n + c.Latency < in.Frames(); ++n)
            mismatches += aligned.At(n, 0) != plain.At(n + c.Latency, 0);
        EXPECT_EQ(mismatches, 0);
    }
}

// When the effect collects blocks, the first block length of what a host
// hears is silence.
TEST_F(CliTest, ReblockingDelaysTheOutputByTheBlockLength)
{
    const TAudio in = MakeAudio(44100, 1, 1.0, WavFloat, Sine(220.0));
    WriteAudio(File("in.wav"), in);
    const TRun run = Run({"render", File("in.wav"), "-o", File("out.wav"), "--block", "512"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TAudio out = ReadAudio(File("out.wav"));
    ASSERT_NE(out.Samples, in.Samples) << "the effect handed its input back untouched";
    for (int64_t n = 0; n < 2458; ++n)
        ASSERT_EQ(out.At(n, 0), 0.0f) << "sample " << n;
    double tail = 0.0;
    for (int64_t n = 2458; n < out.Frames(); ++n)
        tail = std::max(tail, double(std::fabs(out.At(n, 0))));
    EXPECT_GT(tail, 0.01);
}

TEST_F(CliTest, SettingsOptionsChangeWhatIsHeard)
{
    const TAudio in = MakeAudio(44100, 1, 2.0, WavFloat, Sine(220.0));
    WriteAudio(File("in.wav"), in);
    auto render = [&](const std::string& name, std::vector<std::string> options)
    {
        std::vector<std::string> args{"render", File("in.wav"), "-o", File(name)};
        args.insert(args.end(), options.begin(), options.end());
        const TRun run = Run(args);
        EXPECT_EQ(run.Exit, 0) << name << ": " << run.Err;
        return ReadAudio(File(name));
    };
    BuildFactoryPresets();
    std::ofstream(File("preset3.txt")) << FactoryPresetText(3) << "\n";

    const TAudio plain = render("plain.wav", {});
    const TAudio preset1 = render("preset1.wav", {"--preset", "soft moogy LEAD"});
    const TAudio overridden = render("overridden.wav", {"--set", "Osc1Octave=1", "--preset", "1"});
    const TAudio preset3 = render("preset3.wav", {"--preset", "3"});
    const TAudio text3 = render("text3.wav", {"--settings", FactoryPresetText(3)});
    const TAudio file3 = render("file3.wav", {"--settings-file", File("preset3.txt")});
    const TAudio octaveUp =
        render("octave.wav", {"--set", "Osc1Octave=1", "--set", "Osc2Octave = 1"});

    // A new effect starts with preset 1, and later options override earlier ones.
    EXPECT_EQ(preset1.Samples, plain.Samples);
    EXPECT_EQ(overridden.Samples, plain.Samples);
    // A preset by number, its text and the same text from a file are one setting.
    EXPECT_EQ(text3.Samples, preset3.Samples);
    EXPECT_EQ(file3.Samples, preset3.Samples);

    EXPECT_NE(plain.Samples, in.Samples) << "the effect handed its input back untouched";
    EXPECT_NE(preset3.Samples, plain.Samples);
    // Both oscillators an octave up: the synthesised pitch doubles.
    EXPECT_NEAR(EstimatePitch(Middle(plain.Channel(0), 0.5, 0.9), 44100), 220.0, 220.0 * 0.03);
    EXPECT_NEAR(EstimatePitch(Middle(octaveUp.Channel(0), 0.5, 0.9), 44100), 440.0, 440.0 * 0.03);
}

// Other channel counts and sample types come back as they went in.
TEST_F(CliTest, StereoAndSixteenBitRoundTrips)
{
    struct Case
    {
        const char* In;
        const char* Out;
        int32_t Channels;
        int32_t Format;
        const char* SampleFormat;
        int32_t OutFormat;
    };
    const Case cases[] = {
        {"in.wav", "out.wav", 2, WavFloat, "float", WavFloat},
        {"in.wav", "out.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "pcm16",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"in.flac", "out.flac", 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "pcm16",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.flac", "out.flac", 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "float",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.flac", "out.aiff", 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "float",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"in.wav", "out.flac", 1, WavFloat, "pcm16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.In << " " << c.Channels << " ch to " << c.Out << ", " << c.SampleFormat);
        // Left 220 Hz, right 500 Hz: only the left one is heard.
        const TAudio in = MakeAudio(44100, c.Channels, 1.5, c.Format,
                                    [](int32_t ch, double t) {
                                        return 0.5 * std::sin(2 * M_PI * (ch == 0 ? 220 : 500) * t);
                                    });
        fs::remove(File(c.In));
        WriteAudio(File(c.In), in);
        const TAudio written = ReadAudio(File(c.In));
        const TRun run =
            Run({"render", File(c.In), "-o", File(c.Out), "--sample-format", c.SampleFormat});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const TAudio out = ReadAudio(File(c.Out));
        EXPECT_EQ(out.SampleRate, 44100);
        EXPECT_EQ(out.Channels, c.Channels);
        EXPECT_EQ(out.Frames(), written.Frames());
        EXPECT_EQ(out.Format, c.OutFormat);
        EXPECT_NEAR(EstimatePitch(Middle(out.Channel(0), 0.5, 0.9), 44100), 220.0, 220.0 * 0.03);
        fs::remove(File(c.Out));
        if (c.Channels == 2)
        {
            EXPECT_EQ(out.Channel(0), out.Channel(1)) << "the effect's mono result on both";
        }
    }
}

// One NaN or infinity must not spoil a render: the non-finite samples are
// counted and replaced by 0 before the effect, which then hears exactly what
// it hears with zeros there, and every output type can be written.
TEST_F(CliTest, NonFiniteInputSamplesAreReplacedByZero)
{
    TAudio in = MakeAudio(44100, 1, 2.0, WavFloat, Sine(220.0));
    TAudio zeros = in;
    const size_t bad[] = {30000, 60000, 60001};
    const float values[] = {std::nanf(""), INFINITY, -INFINITY};
    for (size_t i = 0; i < 3; ++i)
    {
        in.Samples[bad[i]] = values[i];
        zeros.Samples[bad[i]] = 0.0f;
    }
    const std::string poisoned = Write("poisoned.wav", in);
    const std::string clean = Write("zeros.wav", zeros);
    for (const char* out : {"out.wav", "out.flac"})
    {
        SCOPED_TRACE(out);
        const TRun run = Run({"render", poisoned, "-o", File(out), "--preset", "5"});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find("3 input samples not finite (NaN or infinity), replaced by 0"),
                  std::string::npos)
            << run.Out;
        const TRun reference =
            Run({"render", clean, "-o", File(std::string("ref-") + out), "--preset", "5"});
        ASSERT_EQ(reference.Exit, 0) << reference.Err;
        EXPECT_EQ(reference.Out.find("not finite"), std::string::npos);
        const TAudio result = ReadAudio(File(out));
        EXPECT_TRUE(std::all_of(result.Samples.begin(), result.Samples.end(),
                                [](float x) { return std::isfinite(x); }));
        EXPECT_TRUE(result.Samples == ReadAudio(File(std::string("ref-") + out)).Samples);
    }
}

// Whatever the settings make of the effect, a sample that is not finite is
// never written: the render either stays finite or stops and says why, and
// then leaves no output.
TEST_F(CliTest, ANonFiniteOutputIsNeverWritten)
{
    BuildFactoryPresets();
    const std::string in = Write("in.wav", MakeAudio(44100, 1, 1.0, WavFloat, Sine(220.0)));
    std::string text = FactoryPresetText(1);
    const size_t at = text.find("Resonance  = ") + 13;
    text.replace(at, text.find('|', at) - at, "-1e30");
    const TRun run = Run({"render", in, "-o", File("out.wav"), "--settings", text});
    if (run.Exit == 0)
    {
        const TAudio out = ReadAudio(File("out.wav"));
        EXPECT_TRUE(std::all_of(out.Samples.begin(), out.Samples.end(),
                                [](float x) { return std::isfinite(x); }));
    }
    else
    {
        EXPECT_EQ(run.Exit, 1);
        EXPECT_NE(run.Err.find("the effect put out a sample that is not a finite number"),
                  std::string::npos)
            << run.Err;
        EXPECT_FALSE(fs::exists(File("out.wav")));
    }
}

// An encoding the output's type cannot hold (MP3 in a WAV file) gives way to
// the type's natural encoding for the data, and the summary says so.
TEST_F(CliTest, Mp3InputIsWrittenInTheOutputTypesOwnEncoding)
{
    SF_INFO check{};
    check.samplerate = 44100;
    check.channels = 1;
    check.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    if (sf_format_check(&check) == 0)
        GTEST_SKIP() << "this libsndfile writes no MP3";
    const std::string in = Write("in.mp3", MakeAudio(44100, 1, 1.5, check.format, Sine(220.0)));
    struct Case
    {
        const char* Out;
        const char* SampleFormat;
        int32_t Format;
        const char* Note;
    };
    const Case cases[] = {
        {"out.wav", "float", WavFloat,
         "written as 32-bit float: a .wav file cannot hold the "
         "input's MP3"},
        {"out.wav", "pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "written as 16-bit PCM"},
        {"out.flac", "float", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "written as 24-bit PCM"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Out << ", " << c.SampleFormat);
        const TRun run = Run({"render", in, "-o", File(c.Out), "--sample-format", c.SampleFormat});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find(c.Note), std::string::npos) << run.Out;
        const TAudio out = ReadAudio(File(c.Out));
        EXPECT_EQ(out.Format, c.Format);
        EXPECT_NEAR(EstimatePitch(Middle(out.Channel(0), 0.5, 0.9), 44100), 220.0, 220.0 * 0.03);
        fs::remove(File(c.Out));
    }
}

// The effect hears one channel, the first unless --channel says otherwise, or
// the mix of all; the summary says which, and points at a silent choice.
TEST_F(CliTest, ChannelAndMixChooseWhatTheEffectHears)
{
    // The voice only on the last channel.
    auto lastOnly = [](int32_t channels)
    {
        return [channels](int32_t c, double t)
        { return c == channels - 1 ? 0.5 * std::sin(2 * M_PI * 220.0 * t) : 0.0; };
    };
    const std::string stereo = Write("stereo.wav", MakeAudio(44100, 2, 1.5, WavFloat, lastOnly(2)));
    const std::string three = Write("three.wav", MakeAudio(44100, 3, 1.5, WavFloat, lastOnly(3)));
    struct Case
    {
        std::string In;
        std::vector<std::string> Options;
        bool Heard;
        const char* Summary;
    };
    const Case cases[] = {
        {stereo,
         {},
         false,
         "the effect heard channel 1 of 2\n  channel 1 is silent but channel "
         "2 is not: try --channel 2 or --mix"},
        {stereo, {"--channel", "2"}, true, "the effect heard channel 2 of 2"},
        {stereo, {"--mix"}, true, "the effect heard the mix of 2 channels"},
        {three, {"--channel", "3"}, true, "the effect heard channel 3 of 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.In << (c.Options.empty() ? "" : " ")
                                          << (c.Options.empty() ? "" : c.Options[0]));
        std::vector<std::string> args{"render", c.In, "-o", File("out.wav")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find(c.Summary), std::string::npos) << run.Out;
        const TAudio out = ReadAudio(File("out.wav"));
        const std::vector<float> last = out.Channel(out.Channels - 1);
        EXPECT_EQ(out.Channel(0), last) << "the effect's result on every channel";
        if (c.Heard)
            EXPECT_NEAR(EstimatePitch(Middle(last, 0.5, 0.9), 44100), 220.0, 220.0 * 0.03);
        else
            EXPECT_LT(*std::max_element(last.begin(), last.end()), 1e-3f);

        std::vector<std::string> analyse{"analyse", c.In};
        analyse.insert(analyse.end(), c.Options.begin(), c.Options.end());
        const TRun heard = Run(analyse);
        ASSERT_EQ(heard.Exit, 0) << heard.Err;
        EXPECT_NE(heard.Out.find(c.Heard ? "median pitch 2" : "none voiced"), std::string::npos)
            << heard.Out;
    }
}

// Below the rates the effect is tuned for it warns before the render, saying
// how high it can follow; --quiet silences everything but errors.
TEST_F(CliTest, LowSampleRatesAreWarnedAbout)
{
    const std::string low = Write("low.wav", MakeAudio(16000, 1, 1.0, WavFloat, Sine(220.0)));
    const std::string usual = Write("usual.wav", MakeAudio(44100, 1, 1.0, WavFloat, Sine(220.0)));
    const TRun warned = Run({"render", low, "-o", File("out.wav")});
    ASSERT_EQ(warned.Exit, 0) << warned.Err;
    EXPECT_NE(warned.Err.find("quillorn: warning: at 16000 Hz the effect follows pitches up to "
                              "about 360 Hz only"),
              std::string::npos)
        << warned.Err;
    const TRun plain = Run({"render", usual, "-o", File("out.wav")});
    EXPECT_EQ(plain.Err, "");
    const TRun quiet = Run({"render", low, "-o", File("out.wav"), "--quiet"});
    EXPECT_EQ(quiet.Exit, 0);
    EXPECT_EQ(quiet.Out + quiet.Err, "");
}

TEST_F(CliTest, PresetsAndInfoReport)
{
    BuildFactoryPresets();
    const TRun list = Run({"presets"});
    ASSERT_EQ(list.Exit, 0) << list.Err;
    const TRun texts = Run({"presets", "--text"});
    ASSERT_EQ(texts.Exit, 0) << texts.Err;
    for (int i = 1; i <= FactoryPresetCount; ++i)
    {
        const std::string text = FactoryPresetText(i);
        const std::string name = text.substr(0, text.find('|'));
        EXPECT_NE(list.Out.find(std::to_string(i) + "  " + name + "\n"), std::string::npos) << name;
        EXPECT_NE(texts.Out.find(text + "\n"), std::string::npos) << name;
    }

    const TRun info = Run({"info"});
    ASSERT_EQ(info.Exit, 0) << info.Err;
    for (const char* expected :
         {"Quillorn", "Voice-controlled synthesiser", "Quillorn.htm", "Quillorn_Settings",
          "Interface version 400", "32-bit float", "16-bit PCM", " 25  EnvGain"})
        EXPECT_NE(info.Out.find(expected), std::string::npos) << expected;
}

} // namespace
} // namespace quillorn::testing
