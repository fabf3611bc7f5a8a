// The LV2 bundle as hosts see it: the LV2 tools accept it, a host built on
// lilv (here, and lv2file) renders every factory preset exactly as
// `quillorn render --align` does once the reported latency is dropped, the
// latency port tells the delay that the output really has, a port change
// reaches the effect as a host's SetParameter does, and the detector port
// chooses the effect's pitch detector.

#include "Lv2PortLayout.h"
#include "common/MidiNotes.h"
#include "common/Signals.h"
#include "common/TSungVoice.h"
#include "common/WaveFormat.h"
#include "engine/tFixedLatencyEffect.h"
#include "engine/tQuillorn.h"
#include "params/FaceplateValue.h"
#include "params/FactoryPresets.h"
#include "params/tParams.h"
#include "platform/core/ScopedFloatMode.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

namespace fs = std::filesystem;
using namespace quillorn::testing;

struct TCommand
{
    int Exit = -1;
    std::string Output; // standard output and error
};

TCommand RunCommand(const std::string& command)
{
    TCommand r;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        r.Output.append(buffer, n);
    const int status = pclose(pipe);
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

std::vector<float> ReadMono(const fs::path& path, int32_t* rate = nullptr)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = all[i * static_cast<size_t>(info.channels)];
    if (rate != nullptr)
        *rate = info.samplerate;
    return mono;
}

void WriteMono(const fs::path& path, const std::vector<float>& x, int32_t rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(file);
}

// Samples of out, from latency on, that differ in any bit from aligned.
size_t Mismatches(const std::vector<float>& out, const std::vector<float>& aligned, size_t latency)
{
    size_t mismatches = 0;
    for (size_t i = 0; i + latency < out.size() && i < aligned.size(); ++i)
        mismatches += std::memcmp(&out[i + latency], &aligned[i], sizeof(float)) != 0;
    return mismatches;
}

// A folder of the test's own, removed afterwards.
class Lv2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        FFolder = fs::temp_directory_path() /
                  ("quillorn-lv2-" + std::to_string(getpid()) + "-" + info->name());
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }
    fs::path File(const std::string& name) const { return FFolder / name; }

    fs::path FFolder;
};

// A minimal lilv host: the world with the bundle, a URID map, and one plug-in
// instance whose ports are plain floats and mono audio buffers.
class TLilvHost
{
public:
    TLilvHost()
    {
        FWorld = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(FWorld, nullptr, QUILLORN_LV2_BUNDLE "/");
        lilv_world_load_specifications(FWorld);
        lilv_world_load_bundle(FWorld, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(FWorld, lv2::PluginUri);
        FPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(FWorld), uri);
        lilv_node_free(uri);
        FMap.handle = this;
        FMap.map = [](LV2_URID_Map_Handle h, const char* u)
        {
            auto* self = static_cast<TLilvHost*>(h);
            const auto [it, added] =
                self->FUrids.emplace(u, static_cast<LV2_URID>(self->FUrids.size() + 1));
            return it->second;
        };
        FMapFeature = {LV2_URID__map, &FMap};
        FUnmap.handle = this;
        FUnmap.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID urid) -> const char*
        {
            for (const auto& [name, id] : static_cast<TLilvHost*>(h)->FUrids)
                if (id == urid)
                    return name.c_str();
            return nullptr;
        };
        if (FPlugin != nullptr)
        {
            FControls.resize(lilv_plugin_get_num_ports(FPlugin), 0.0f);
            std::vector<float> defaults(FControls.size());
            lilv_plugin_get_port_ranges_float(FPlugin, nullptr, nullptr, defaults.data());
            for (size_t i = 0; i < defaults.size(); ++i)
                FControls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        }
    }
    ~TLilvHost()
    {
        if (FInstance != nullptr)
        {
            lilv_instance_deactivate(FInstance);
            lilv_instance_free(FInstance);
        }
        lilv_world_free(FWorld);
    }
    TLilvHost(const TLilvHost&) = delete;
    TLilvHost& operator=(const TLilvHost&) = delete;

    const LilvPlugin* Plugin() const { return FPlugin; }

    // The factory presets by label, in the order lilv lists them.
    std::vector<std::pair<std::string, std::string>> Presets()
    {
        std::vector<std::pair<std::string, std::string>> presets; // uri, label
        LilvNode* presetClass = lilv_new_uri(FWorld, LV2_PRESETS__Preset);
        LilvNode* label = lilv_new_uri(FWorld, LILV_NS_RDFS "label");
        LilvNodes* related = lilv_plugin_get_related(FPlugin, presetClass);
        LILV_FOREACH(nodes, i, related)
        {
            const LilvNode* preset = lilv_nodes_get(related, i);
            lilv_world_load_resource(FWorld, preset);
            LilvNodes* labels = lilv_world_find_nodes(FWorld, preset, label, nullptr);
            presets.emplace_back(
                lilv_node_as_uri(preset),
                labels != nullptr ? lilv_node_as_string(lilv_nodes_get_first(labels)) : "");
            lilv_nodes_free(labels);
        }
        lilv_nodes_free(related);
        lilv_node_free(label);
        lilv_node_free(presetClass);
        return presets;
    }

    // Sets the control ports to a preset's values, as a host does.
    void ApplyPreset(const std::string& uri)
    {
        LilvNode* node = lilv_new_uri(FWorld, uri.c_str());
        lilv_world_load_resource(FWorld, node);
        LilvState* state = lilv_state_new_from_world(FWorld, &FMap, node);
        lilv_node_free(node);
        ASSERT_NE(state, nullptr) << uri;
        Restore(state);
        lilv_state_free(state);
    }

    // A session's text, as a lilv host saves the plug-in's state: the
    // control inputs' values by symbol.
    std::string SessionText()
    {
        LilvState* state = lilv_state_new_from_instance(
            FPlugin, FInstance, &FMap, nullptr, nullptr, nullptr, nullptr,
            [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void*
            {
                auto* self = static_cast<TLilvHost*>(data);
                const uint32_t port = self->PortIndex(symbol);
                if (port >= self->FControls.size())
                    return nullptr;
                *size = sizeof(float);
                *type = self->FMap.map(self, LV2_ATOM__Float);
                return &self->FControls[port];
            },
            this, 0, nullptr);
        if (state == nullptr)
            return "";
        char* text = lilv_state_to_string(FWorld, &FMap, &FUnmap, state,
                                          "urn:quillorn:test:session", nullptr);
        lilv_state_free(state);
        const std::string out = text != nullptr ? text : "";
        lilv_free(text);
        return out;
    }

    // Sets the control ports to the values of a session's text.
    void RestoreSession(const std::string& text)
    {
        LilvState* state = lilv_state_new_from_string(FWorld, &FMap, text.c_str());
        ASSERT_NE(state, nullptr) << text;
        Restore(state);
        lilv_state_free(state);
    }

    void Restore(const LilvState* state)
    {
        lilv_state_restore(
            state, nullptr,
            [](const char* symbol, void* data, const void* value, uint32_t, uint32_t type)
            {
                auto* self = static_cast<TLilvHost*>(data);
                const uint32_t port = self->PortIndex(symbol);
                if (port >= self->FControls.size())
                    return;
                if (type == self->FMap.map(self, LV2_ATOM__Float))
                    self->FControls[port] = *static_cast<const float*>(value);
                else if (type == self->FMap.map(self, LV2_ATOM__Double))
                    self->FControls[port] = static_cast<float>(*static_cast<const double*>(value));
                else if (type == self->FMap.map(self, LV2_ATOM__Int))
                    self->FControls[port] = static_cast<float>(*static_cast<const int32_t*>(value));
            },
            this, 0, nullptr);
    }

    uint32_t PortIndex(const char* symbol) const
    {
        LilvNode* s = lilv_new_string(FWorld, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(FPlugin, s);
        lilv_node_free(s);
        return port != nullptr ? lilv_port_get_index(FPlugin, port) : UINT32_MAX;
    }

    float& Control(uint32_t port) { return FControls[port]; }

    void Instantiate(double rate)
    {
        const LV2_Feature* features[] = {&FMapFeature, nullptr};
        FInstance = lilv_plugin_instantiate(FPlugin, rate, features);
        ASSERT_NE(FInstance, nullptr);
        for (uint32_t p = 0; p < FControls.size(); ++p)
            if (p != lv2::PortAudioIn && p != lv2::PortAudioOut && p != lv2::PortMidiOut)
                lilv_instance_connect_port(FInstance, p, &FControls[p]);
        FMidi.assign(MidiCapacity / sizeof(uint64_t), 0);
        lilv_instance_connect_port(FInstance, lv2::PortMidiOut, FMidi.data());
        lilv_instance_activate(FInstance);
    }

    void Activate() { lilv_instance_activate(FInstance); }
    void Deactivate() { lilv_instance_deactivate(FInstance); }

    // The MIDI events the plug-in has sent, at their samples on the output's
    // timeline (the samples the host has run).
    const std::vector<TMidiMessage>& Midi() const { return FMidiEvents; }
    // Runs the plug-in on n samples of buffer (in place).
    void Run(float* buffer, size_t n)
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(FMidi.data());
        // An output sequence: the host gives its space in the atom's size.
        seq->atom.type = 0;
        seq->atom.size = MidiCapacity - sizeof(LV2_Atom);
        lilv_instance_connect_port(FInstance, lv2::PortAudioIn, buffer);
        lilv_instance_connect_port(FInstance, lv2::PortAudioOut, buffer);
        lilv_instance_run(FInstance, static_cast<uint32_t>(n));
        EXPECT_EQ(seq->atom.type, FMap.map(this, LV2_ATOM__Sequence));
        int64_t last = -1;
        LV2_ATOM_SEQUENCE_FOREACH(seq, e)
        {
            EXPECT_EQ(e->body.type, FMap.map(this, LV2_MIDI__MidiEvent));
            EXPECT_EQ(e->body.size, 3u);
            EXPECT_GE(e->time.frames, last) << "in time order";
            EXPECT_LT(e->time.frames, static_cast<int64_t>(n)) << "within the run";
            last = e->time.frames;
            const auto* data = reinterpret_cast<const uint8_t*>(e + 1);
            FMidiEvents.push_back({FRunStart + e->time.frames, data[0], data[1], data[2]});
        }
        FRunStart += static_cast<int64_t>(n);
    }

    // Runs the input through in host blocks of the given sizes, repeated.
    std::vector<float> Render(const std::vector<float>& in, const std::vector<uint32_t>& blocks,
                              const std::function<void(size_t)>& beforeRun = nullptr)
    {
        std::vector<float> out(in.size());
        std::vector<float> buffer(in.size());
        size_t pos = 0;
        for (size_t b = 0; pos < in.size(); ++b)
        {
            const size_t n = std::min<size_t>(blocks[b % blocks.size()], in.size() - pos);
            if (beforeRun)
                beforeRun(pos);
            // In place, as hosts may do.
            std::copy(in.begin() + long(pos), in.begin() + long(pos + n), buffer.begin());
            Run(buffer.data(), n);
            std::copy(buffer.begin(), buffer.begin() + long(n), out.begin() + long(pos));
            pos += n;
        }
        return out;
    }

private:
    LilvWorld* FWorld = nullptr;
    const LilvPlugin* FPlugin = nullptr;
    LilvInstance* FInstance = nullptr;
    LV2_URID_Map FMap{};
    LV2_URID_Unmap FUnmap{};
    LV2_Feature FMapFeature{};
    std::map<std::string, LV2_URID> FUrids;
    std::vector<float> FControls;
    static constexpr size_t MidiCapacity = 65536;
    std::vector<uint64_t> FMidi; // 8-byte aligned, as atoms are
    std::vector<TMidiMessage> FMidiEvents;
    int64_t FRunStart = 0;
};

std::vector<float> Voice()
{
    return ReadMono(QUILLORN_VOICE_FILE);
}

// `quillorn render --align` of a mono file with a factory preset.
std::vector<float> AlignedRender(const fs::path& in, const fs::path& out, const std::string& preset)
{
    const TCommand run =
        RunCommand(Quote(QUILLORN_CLI_PATH) + " render " + Quote(in.string()) + " -o " +
                   Quote(out.string()) + " --preset " + Quote(preset) + " --align");
    EXPECT_EQ(run.Exit, 0) << run.Output;
    return ReadMono(out);
}

TEST(Lv2Bundle, PassesLv2Validate)
{
    const std::string b = QUILLORN_LV2_BUNDLE;
    const TCommand run = RunCommand("lv2_validate " + Quote(b + "/manifest.ttl") + " " +
                                    Quote(b + "/quillorn.ttl") + " " + Quote(b + "/presets.ttl"));
    EXPECT_EQ(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find("Found 0 errors"), std::string::npos) << run.Output;
}

TEST(Lv2Bundle, Lv2InfoShowsTheTenPresetsAndTheLatency)
{
    const TCommand run =
        RunCommand("LV2_PATH=" + Quote(fs::path(QUILLORN_LV2_BUNDLE).parent_path()) + " lv2info " +
                   lv2::PluginUri);
    ASSERT_EQ(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find("Has latency:       yes"), std::string::npos) << run.Output;
    for (int i = 1; i <= FactoryPresetCount; ++i)
        EXPECT_NE(run.Output.find("         " + FactoryPresetName(i) + "\n"), std::string::npos)
            << FactoryPresetName(i);
    EXPECT_NE(run.Output.find("Symbol:      middle_a"), std::string::npos);
    // The detector's two choices, by name.
    EXPECT_NE(run.Output.find("Symbol:      detector"), std::string::npos);
    for (const TPitchDetector d : {pdAsParameters, pdRobust})
        EXPECT_NE(run.Output.find(PitchDetectorName(d)), std::string::npos) << run.Output;
}

TEST(Lv2Bundle, EachBinaryExportsOnlyItsDescriptor)
{
    const std::pair<const char*, const char*> binaries[] = {{"quillorn_dsp.so", "lv2_descriptor"},
                                                            {"quillorn_ui.so", "lv2ui_descriptor"}};
    for (const auto& [binary, descriptor] : binaries)
    {
        const TCommand run = RunCommand("nm -D --defined-only " +
                                        Quote(std::string(QUILLORN_LV2_BUNDLE "/") + binary));
        ASSERT_EQ(run.Exit, 0) << run.Output;
        std::vector<std::string> names;
        std::istringstream lines(run.Output);
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream fields(line);
            std::string address, kind, name;
            if (fields >> address >> kind >> name && kind != "A")
                names.push_back(name);
        }
        EXPECT_EQ(names, std::vector<std::string>{descriptor}) << binary;
    }
}

TEST(Lv2Bundle, DescribesTheEditorAsAnX11Ui)
{
    const TCommand run =
        RunCommand("LV2_PATH=" + Quote(fs::path(QUILLORN_LV2_BUNDLE).parent_path()) + " lv2info " +
                   lv2::PluginUri);
    ASSERT_EQ(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find(lv2::UiUri), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Class:  http://lv2plug.in/ns/extensions/ui#X11UI"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("quillorn_ui.so"), std::string::npos) << run.Output;
}

TEST_F(Lv2Test, InstallsIntoAPrefix)
{
    const TCommand run = RunCommand("cmake --install " + Quote(QUILLORN_BUILD_DIR) +
                                    " --component lv2 --prefix " + Quote(FFolder.string()));
    ASSERT_EQ(run.Exit, 0) << run.Output;
    const fs::path bundle = FFolder / "lib/lv2/quillorn.lv2";
    for (const char* name :
         {"manifest.ttl", "quillorn.ttl", "presets.ttl", "quillorn_dsp.so", "quillorn_ui.so"})
        EXPECT_TRUE(fs::exists(bundle / name)) << name;
    const TCommand info = RunCommand("LV2_PATH=" + Quote((FFolder / "lib/lv2").string()) +
                                     " lv2info " + lv2::PluginUri);
    EXPECT_NE(info.Output.find("Has latency:       yes"), std::string::npos) << info.Output;
}

// Every factory preset through our lilv host, in host blocks of changing
// sizes, in place: once the latency the port reports is dropped, exactly the
// aligned render.
TEST_F(Lv2Test, EveryFactoryPresetRendersAsTheAlignedRender)
{
    const std::vector<float> voice = Voice();
    ASSERT_FALSE(voice.empty());
    WriteMono(File("voice.wav"), voice, 44100);
    TLilvHost probe;
    ASSERT_NE(probe.Plugin(), nullptr);
    const auto presets = probe.Presets();
    ASSERT_EQ(presets.size(), size_t(FactoryPresetCount));
    for (const auto& [uri, label] : presets)
    {
        SCOPED_TRACE(label);
        TLilvHost host;
        host.ApplyPreset(uri);
        host.Instantiate(44100);
        const std::vector<float> out = host.Render(voice, {512, 64, 3000, 1, 8192});
        const auto latency = static_cast<size_t>(host.Control(lv2::PortLatency));
        EXPECT_EQ(latency, 2458u + 640u);
        const std::vector<float> aligned =
            AlignedRender(File("voice.wav"), File("aligned.wav"), label);
        ASSERT_EQ(aligned.size(), voice.size());
        EXPECT_EQ(Mismatches(out, aligned, latency), 0u);
        EXPECT_GT(Rms(out, latency, out.size()), 0.01);
    }
}

// The same through lv2file, a host of Debian's, with its own preset loading.
TEST_F(Lv2Test, Lv2FileRendersEveryPresetAsTheAlignedRender)
{
#ifdef QUILLORN_SANITIZED
    GTEST_SKIP() << "lv2file cannot load a plug-in built with the sanitizers";
#endif
    WriteMono(File("voice.wav"), Voice(), 44100);
    const std::string path = "LV2_PATH=" + Quote(fs::path(QUILLORN_LV2_BUNDLE).parent_path());
    for (int i = 1; i <= FactoryPresetCount; ++i)
    {
        const std::string name = FactoryPresetName(i);
        SCOPED_TRACE(name);
        const TCommand run =
            RunCommand(path + " lv2file -i " + Quote(File("voice.wav")) + " -o " +
                       Quote(File("out.wav")) + " -P " + Quote(name) + " " + lv2::PluginUri);
        ASSERT_EQ(run.Exit, 0) << run.Output;
        const std::vector<float> out = ReadMono(File("out.wav"));
        const std::vector<float> aligned =
            AlignedRender(File("voice.wav"), File("aligned.wav"), name);
        ASSERT_EQ(out.size(), aligned.size());
        EXPECT_EQ(Mismatches(out, aligned, 2458 + 640), 0u);
    }
}

// A voice: silence, then a tone that glides, then silence.
std::vector<float> GlidingVoice(int32_t rate, double seconds)
{
    const auto total = static_cast<size_t>(seconds * rate);
    std::vector<float> x(total, 0.0f);
    double phase = 0.0;
    for (size_t i = total / 6; i < total - total / 6; ++i)
    {
        const double t = double(i) / double(total);
        phase += 2.0 * Pi * 160.0 * std::pow(1.6, t) / rate;
        x[i] = static_cast<float>(0.4 * (std::sin(phase) + 0.4 * std::sin(2 * phase)));
    }
    return x;
}

// The effect without any delay of its own: its processing run directly on
// consecutive blocks of its block length, the spectral stage off.
std::vector<float> ZeroLatencyReference(int32_t rate, int preset, const std::vector<float>& in)
{
    ScopedFloatMode mode;
    tQuillorn fx;
    tParams params;
    params.LoadFromText(FactoryPresetText(preset));
    for (int32_t i = 0; i < ParamCount; ++i)
        fx.SetParameter(i, params.Items(i).Value());
    fx.SetParameter(piVcdrBlend, 0.0f);
    const TWaveFormatEx f = WaveFormat(3, 1, static_cast<uint32_t>(rate), 32);
    fx.SetInputFormat(&f);
    const int32_t block = fx.BlockLength();
    std::vector<float> out(in);
    tSmartBuffer buffer(false, block);
    for (size_t pos = 0; pos + static_cast<size_t>(block) <= out.size(); pos += size_t(block))
    {
        buffer.SetLength(block);
        std::copy(out.begin() + long(pos), out.begin() + long(pos) + block, buffer.Left());
        fx.ProcessBlock(buffer);
        std::copy(buffer.Left(), buffer.Left() + block, out.begin() + long(pos));
    }
    return out;
}

// The lag, 0..range samples, at which b best follows a.
size_t BestLag(const std::vector<float>& a, const std::vector<float>& b, size_t range)
{
    size_t best = 0;
    double bestScore = -1e300;
    for (size_t lag = 0; lag <= range; ++lag)
    {
        double s = 0.0;
        for (size_t i = 0; i + lag < b.size() && i < a.size(); ++i)
            s += double(a[i]) * b[i + lag];
        if (s > bestScore)
        {
            bestScore = s;
            best = lag;
        }
    }
    return best;
}

// The delay of the output, measured against the effect's own processing
// without delay on a tone that starts after silence, is the latency the port
// reports, at three rates, with and without the spectral stage.
TEST(Lv2Latency, ReportedLatencyIsTheMeasuredDelay)
{
    struct Case
    {
        int32_t Rate;
        int Preset;  // 1 and 2: no spectral stage; 6 and 8 use it
        float Blend; // for 6 and 8: small, so that the stage keeps most of the sound
        size_t Latency;
    };
    const Case cases[] = {{44100, 1, 0, 3098}, {44100, 6, 0.05f, 3098},
                          {48000, 2, 0, 3098}, {48000, 8, 0.05f, 3098},
                          {96000, 1, 0, 6195}, {96000, 6, 0.05f, 6195}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz, preset " << c.Preset);
        const std::vector<float> in = GlidingVoice(c.Rate, 1.6);
        TLilvHost host;
        ASSERT_NE(host.Plugin(), nullptr);
        host.ApplyPreset(std::string(lv2::PresetUriPrefix) + std::to_string(c.Preset));
        if (c.Blend > 0.0f)
            host.Control(host.PortIndex("fmt_blend")) = c.Blend;
        host.Instantiate(c.Rate);
        const std::vector<float> out = host.Render(in, {256});
        const auto reported = static_cast<size_t>(host.Control(lv2::PortLatency));
        EXPECT_EQ(reported, c.Latency);
        const std::vector<float> reference = ZeroLatencyReference(c.Rate, c.Preset, in);
        EXPECT_EQ(BestLag(reference, out, 2 * c.Latency), reported);
        if (c.Blend == 0.0f)
        {
            EXPECT_EQ(Mismatches(out, reference, reported), 0u) << "the same sound, only later";
        }
    }
}

// The host's bypass (lv2:enabled at 0): the input itself, exactly as late
// as the effect's output, so that the host's compensation holds; switched
// back on, the output crosses over BypassRamp samples to the effect's, which
// went on processing meanwhile.
TEST(Lv2Bypass, PassesTheInputAsLateAsTheEffectAndReturnsToIt)
{
    const int32_t rate = 48000;
    const std::vector<float> in = GlidingVoice(rate, 1.6);
    TLilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    EXPECT_EQ(host.Control(lv2::PortEnabled), 1.0f) << "enabled by default";
    host.Control(lv2::PortEnabled) = 0.0f;
    host.Instantiate(rate);
    const size_t at = 40000; // a run boundary of the blocks below
    const std::vector<float> out = host.Render(in, {500},
                                               [&](size_t pos)
                                               {
                                                   if (pos == at)
                                                       host.Control(lv2::PortEnabled) = 1.0f;
                                               });
    const auto latency = static_cast<size_t>(host.Control(lv2::PortLatency));
    ASSERT_EQ(latency, 3098u);
    // Bypassed from the start: while the ramp from the effect's (silent)
    // first output ends, then exactly the input.
    for (size_t i = 0; i < latency; ++i)
        ASSERT_LT(std::fabs(out[i]), 1e-15f) << i;
    size_t mismatches = 0;
    for (size_t i = latency; i < at; ++i)
        mismatches += out[i] == in[i - latency] ? 0 : 1;
    EXPECT_EQ(mismatches, 0u);

    tFixedLatencyEffect fx(rate);
    fx.Activate();
    std::vector<float> effect(in.size());
    fx.Process(in.data(), effect.data(), static_cast<int32_t>(in.size()));
    const size_t ramp = tFixedLatencyEffect::BypassRamp;
    for (size_t i = at; i < at + ramp; ++i)
    {
        const float low = std::min(effect[i], in[i - latency]) - 1e-6f;
        const float high = std::max(effect[i], in[i - latency]) + 1e-6f;
        ASSERT_TRUE(out[i] >= low && out[i] <= high) << i;
    }
    mismatches = 0;
    for (size_t i = at + ramp; i < in.size(); ++i)
        mismatches += out[i] == effect[i] ? 0 : 1;
    EXPECT_EQ(mismatches, 0u) << "the effect's own output after the ramp";
}

// Port values set between two runs reach the effect as a host's
// SetParameter with the normalised values reaches it: the twelve toggles as
// one note set, middle A in Hz, the poles as 2, 4 or 6, the gain in dB.
TEST(Lv2Ports, ChangesReachTheEffectAsSetParameterDoes)
{
    const int32_t rate = 44100;
    const std::vector<float> in = GlidingVoice(rate, 2.0);
    const size_t at = 30000; // a run boundary of the host's blocks below
    TLilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    host.Instantiate(rate);
    float pitch = 0.0f;
    float level = 0.0f;
    const std::vector<float> out = host.Render(
        in, {1000},
        [&](size_t pos)
        {
            if (pos >= in.size() / 2 && pitch == 0.0f)
            {
                pitch = host.Control(lv2::PortPitch);
                level = host.Control(lv2::PortLevel);
            }
            if (pos != at)
                return;
            host.Control(host.PortIndex("tuning")) = 1.0f;
            host.Control(host.PortIndex("middle_a")) = 443.0f;
            for (const char* off : {"scale_bb", "scale_cs", "scale_eb", "scale_fs", "scale_ab"})
                host.Control(host.PortIndex(off)) = 0.0f;
            host.Control(host.PortIndex("poles")) = 4.0f;
            host.Control(host.PortIndex("env_gain")) = 3.0f;
            host.Control(host.PortIndex("osc2_wave")) = 2.0f;
        });

    tFixedLatencyEffect fx(rate);
    fx.Activate();
    std::vector<float> expected(in.size());
    fx.Process(in.data(), expected.data(), static_cast<int32_t>(at));
    TNoteSet notes = 0x0FFF;
    for (int32_t note : {1, 4, 6, 9, 11})
        notes = WithNote(notes, note, false);
    fx.SetParameter(piTuning, 1.0f);
    fx.SetParameter(piMiddleA, 7.0f / 8.0f);
    fx.SetParameter(piScaleStr, NoteSetToValue(notes));
    fx.SetParameter(piFilePoles, 0.5f);
    fx.SetParameter(piAmpGain, static_cast<float>((3.0L / 20.0L + 1.0L) / 2.0L));
    fx.SetParameter(piOsc2Wave, 1.0f);
    fx.Process(in.data() + at, expected.data() + at, static_cast<int32_t>(in.size() - at));
    EXPECT_EQ(Mismatches(out, expected, 0), 0u);
    EXPECT_EQ(host.Control(lv2::PortCollecting), 1.0f);
    EXPECT_EQ(host.Control(lv2::PortShortage), 0.0f);
    // Mid-tone: a pitch on the scale (160 Hz gliding up, near D3 to G3) and
    // a level; at the silent end the pitch reads 0.
    EXPECT_GT(pitch, 140.0f);
    EXPECT_LT(pitch, 300.0f);
    EXPECT_GT(level, 0.1f);
    EXPECT_EQ(host.Control(lv2::PortPitch), 0.0f);
}

} // namespace
} // namespace quillorn

namespace quillorn
{
namespace
{

// The detector port, outside the parameters and the presets: at 1 the
// plug-in plays what the fixed-latency effect plays with the robust detector,
// at 0 (its default, and where a session or preset of the older ports leaves
// it) the one that ZCrossings picks; a change between runs takes effect as
// SetPitchDetector between two Process calls does; a value that is no number
// gives the default, one beyond the range its end.
TEST(Lv2Detector, ThePortChoosesThePitchDetector)
{
    const int32_t rate = 48000;
    // A low voice, which the autocorrelation reads at a formant harmonic.
    const TSungVoice choir = TSungVoice::Choir().front();
    const std::vector<float> in =
        TSungVoice("low", choir.Singer(), TSungVoice::Phrase(90.0, 110.0, 5, 3))
            .Render(rate)
            .Samples;
    const size_t at = 60000; // a run boundary of the host's blocks below
    struct TCase
    {
        float Before, After; // port values
        TPitchDetector ExpectBefore, ExpectAfter;
    };
    const TCase cases[] = {{0.0f, 0.0f, pdAsParameters, pdAsParameters},
                           {1.0f, 1.0f, pdRobust, pdRobust},
                           {0.0f, 1.0f, pdAsParameters, pdRobust},
                           {NAN, 7.0f, pdAsParameters, pdRobust}};
    std::vector<std::vector<float>> outputs;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Before << " then " << c.After);
        TLilvHost host;
        ASSERT_NE(host.Plugin(), nullptr);
        EXPECT_EQ(host.PortIndex("detector"), lv2::PortDetector);
        EXPECT_EQ(host.Control(lv2::PortDetector), 0.0f) << "the default";
        host.Control(lv2::PortDetector) = c.Before;
        // A preset leaves the detector as it is.
        host.ApplyPreset(std::string(lv2::PresetUriPrefix) + "1");
        host.Instantiate(rate);
        const std::vector<float> out = host.Render(in, {1000},
                                                   [&](size_t pos)
                                                   {
                                                       if (pos == at)
                                                           host.Control(lv2::PortDetector) =
                                                               c.After;
                                                   });
        ScopedFloatMode mode;
        tFixedLatencyEffect fx(rate);
        fx.Activate();
        std::vector<float> expected(in.size());
        fx.Effect().SetPitchDetector(c.ExpectBefore);
        fx.Process(in.data(), expected.data(), static_cast<int32_t>(at));
        fx.Effect().SetPitchDetector(c.ExpectAfter);
        fx.Process(in.data() + at, expected.data() + at, static_cast<int32_t>(in.size() - at));
        EXPECT_EQ(Mismatches(out, expected, 0), 0u);
        outputs.push_back(out);
    }
    // The two detectors hear the voice differently.
    EXPECT_GT(Mismatches(outputs[0], outputs[1], 0), in.size() / 2);
}

// A session saved by a lilv host holds the detector with the parameters and
// brings it back; a session saved before the port existed (its ports by
// symbol, none of them the detector) loads as before, the detector at its
// default.
TEST(Lv2Detector, SessionsKeepItAndOlderSessionsLoad)
{
    TLilvHost saving;
    ASSERT_NE(saving.Plugin(), nullptr);
    saving.Control(lv2::PortDetector) = 1.0f;
    saving.Control(saving.PortIndex("middle_a")) = 443.0f;
    saving.Instantiate(48000);
    const std::string session = saving.SessionText();
    EXPECT_NE(session.find("\"detector\""), std::string::npos) << session;

    TLilvHost loading;
    loading.RestoreSession(session);
    EXPECT_EQ(loading.Control(lv2::PortDetector), 1.0f);
    EXPECT_EQ(loading.Control(loading.PortIndex("middle_a")), 443.0f);

    const std::string older = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "<urn:quillorn:test:older>\n"
                              "    a pset:Preset ;\n"
                              "    lv2:appliesTo <" +
                              std::string(lv2::PluginUri) +
                              "> ;\n"
                              "    lv2:port [ lv2:symbol \"middle_a\" ; pset:value 442.0 ] ,\n"
                              "        [ lv2:symbol \"midi_channel\" ; pset:value 5.0 ] .\n";
    TLilvHost old;
    old.RestoreSession(older);
    EXPECT_EQ(old.Control(lv2::PortDetector), 0.0f);
    EXPECT_EQ(old.Control(old.PortIndex("middle_a")), 442.0f);
    EXPECT_EQ(old.Control(lv2::PortMidiChannel), 5.0f);
}

// One note of the melody's singer, an "ah" without vibrato.
TSungVoice HeldNote(double midiNote, double start, double length)
{
    TSungNote n;
    n.Frequency = TSungVoice::NoteFrequency(midiNote);
    n.Start = start;
    n.Length = length;
    return TSungVoice("held", TSungVoice::Melody().Singer(), {n});
}

std::vector<TMidiMessage> Messages(const std::vector<tMidiEvent>& events)
{
    std::vector<TMidiMessage> m;
    for (const tMidiEvent& e : events)
        m.push_back({e.Time, e.Data[0], e.Data[1], e.Data[2]});
    return m;
}

// A sung melody through our lilv host, in host blocks of changing sizes: the
// MIDI port sends the melody's notes, as late as the sound (the reported
// latency), the very events the fixed-latency effect's follower gives for
// the same runs; a deactivation in the middle of a note ends it at the start
// of the next run; the note ports set the channel and the bend range.
TEST(Lv2Midi, TheSungNotesComeOutAsLateAsTheSound)
{
    const int32_t rate = 44100;
    const TSungVoice sung = TSungVoice::Melody();
    const std::vector<TSungNote>& melody = sung.Notes();
    const TSungTake take = sung.Render(rate);
    const std::vector<uint32_t> blocks = {512, 64, 3000, 1, 8192, 700};
    TLilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    host.Instantiate(rate);
    host.Render(take.Samples, blocks);
    const auto latency = static_cast<int64_t>(host.Control(lv2::PortLatency));
    EXPECT_EQ(latency, 3098);
    const TPlayedStream s = ReadPlayed(host.Midi());
    EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
    ASSERT_EQ(s.Notes.size(), melody.size());
    double worst = 0.0, mean = 0.0;
    for (size_t i = 0; i < melody.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Notes[i].Note,
                  static_cast<int32_t>(std::lrint(TSungVoice::NoteNumber(melody[i].Frequency))));
        const double late = double(s.Notes[i].On - latency) / rate - melody[i].Start;
        EXPECT_GE(late, 0.0);
        worst = std::max(worst, late);
        mean += late / double(melody.size());
    }
    std::printf("LV2 MIDI: %zu/%zu notes right, note-on after the onset and the latency %.1f ms "
                "mean, %.1f ms at most\n",
                s.Notes.size(), melody.size(), 1000.0 * mean, 1000.0 * worst);
    // Live, a note can start no earlier than the output of the block that
    // decides it: up to a block after its first frame, so a frame and three
    // hops at most.
    EXPECT_LE(worst, (2048.0 + 3.0 * 1280.0) / rate) << "a frame and three hops";
    ASSERT_GE(s.Controls.size(), 6u);
    EXPECT_EQ(s.Controls[2].Data2, 2) << "the default bend range";

    // The same runs straight through the fixed-latency effect.
    ScopedFloatMode mode;
    tFixedLatencyEffect fx(rate);
    fx.SetNoteSettings({});
    fx.Activate();
    std::vector<tMidiEvent> direct;
    std::vector<float> buffer(8192);
    int64_t start = 0;
    for (size_t b = 0, pos = 0; pos < take.Samples.size(); ++b)
    {
        const size_t n = std::min<size_t>(blocks[b % blocks.size()], take.Samples.size() - pos);
        fx.Process(take.Samples.data() + pos, buffer.data(), static_cast<int32_t>(n));
        tMidiEvent e;
        int32_t offset = 0;
        while (fx.NextMidiEvent(e, offset))
        {
            e.Time = start + offset;
            direct.push_back(e);
        }
        pos += n;
        start += static_cast<int64_t>(n);
    }
    const std::vector<TMidiMessage> expected = Messages(direct);
    ASSERT_EQ(host.Midi().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(host.Midi()[i].Time, expected[i].Time) << i;
        EXPECT_EQ(host.Midi()[i].StatusByte, expected[i].StatusByte) << i;
        EXPECT_EQ(host.Midi()[i].Data1, expected[i].Data1) << i;
        EXPECT_EQ(host.Midi()[i].Data2, expected[i].Data2) << i;
    }
}

TEST(Lv2Midi, DeactivationEndsTheNoteAndThePortsSetChannelAndRange)
{
    const int32_t rate = 48000;
    const TSungTake take = HeldNote(62, 0.2, 3.0).Render(rate);
    TLilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    host.Control(host.PortIndex("midi_channel")) = 5.0f;
    host.Control(host.PortIndex("bend_range")) = 12.0f;
    host.Instantiate(rate);
    // A second into the note, the host deactivates and starts again.
    const size_t stopAt = static_cast<size_t>(1.5 * rate);
    std::vector<float> first(take.Samples.begin(), take.Samples.begin() + long(stopAt));
    host.Render(first, {1024});
    ASSERT_EQ(ReadPlayed(host.Midi()).Notes.size(), 1u);
    EXPECT_EQ(ReadPlayed(host.Midi()).Notes[0].Off, -1) << "still sounding";
    host.Deactivate();
    host.Activate();
    std::vector<float> rest(take.Samples.begin() + long(stopAt), take.Samples.end());
    host.Render(rest, {1024});
    const TPlayedStream s = ReadPlayed(host.Midi());
    EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
    ASSERT_EQ(s.Notes.size(), 2u) << "the note, and the same note in the new stream";
    EXPECT_EQ(s.Notes[0].Off, static_cast<int64_t>(stopAt)) << "at the first sample after";
    for (const TPlayedNote& note : s.Notes)
    {
        EXPECT_EQ(note.Note, 62);
        EXPECT_EQ(note.Channel, 4);
    }
    // Each stream tells its bend range first.
    ASSERT_EQ(s.Controls.size(), 12u);
    EXPECT_EQ(s.Controls[2].Data1, 6);
    EXPECT_EQ(s.Controls[2].Data2, 12);
    EXPECT_EQ(s.Controls[2].StatusByte, 0xB4);
}

} // namespace
} // namespace quillorn

namespace quillorn
{
namespace
{

// Bypassed, the plug-in plays no notes: a sounding one ends within a block,
// and the next starts once the effect is back.
TEST(Lv2Midi, BypassEndsTheNote)
{
    const int32_t rate = 44100;
    const TSungTake take = HeldNote(67, 0.2, 3.5).Render(rate);
    TLilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    host.Instantiate(rate);
    const size_t bypassAt = static_cast<size_t>(1.2 * rate);
    const size_t backAt = static_cast<size_t>(2.2 * rate);
    host.Render(take.Samples, {1024},
                [&](size_t pos)
                {
                    if (pos >= bypassAt && pos < backAt)
                        host.Control(host.PortIndex("enabled")) = 0.0f;
                    else
                        host.Control(host.PortIndex("enabled")) = 1.0f;
                });
    const TPlayedStream s = ReadPlayed(host.Midi());
    EXPECT_TRUE(s.Faults.empty()) << s.Faults.front();
    ASSERT_EQ(s.Notes.size(), 2u);
    EXPECT_GE(s.Notes[0].Off, static_cast<int64_t>(bypassAt));
    EXPECT_LE(s.Notes[0].Off, static_cast<int64_t>(bypassAt) + 2 * 2458 + 1024);
    EXPECT_GE(s.Notes[1].On, static_cast<int64_t>(backAt));
    for (const TPlayedNote& note : s.Notes)
        EXPECT_EQ(note.Note, 67);
}

} // namespace
} // namespace quillorn
