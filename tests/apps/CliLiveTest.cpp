// quillorn live, run as a user runs it, on a JACK server of the test's own
// (with-jackd.sh: the dummy back end at 48000 Hz, 256 frames a period). A
// looping player of the test feeds it a generated voice and a recorder takes
// its output; the recording must be, sample for sample, what the effect at
// its constant latency makes of that voice offline, with the pitch of the
// voice and the delay the ports report; and the program must end cleanly on
// a signal, leaving no port behind, with its settings printed and saved.

#include "CliHarness.h"
#include "TLoopPlayer.h"
#include "TRecorder.h"
#include "TSettingsResolver.h"
#include "common/MidiNotes.h"
#include "common/TSungVoice.h"
#include "engine/tFixedLatencyEffect.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quillorn::testing
{
namespace
{

using namespace std::chrono_literals;

constexpr int32_t Rate = 48000;
constexpr int32_t Period = 256;

// A sung phrase: silence, then three notes (G3, C4, E4) of a voice with
// harmonics falling by 6 dB an octave and a little vibrato, and silence
// again, so that the loop starts on a clean onset.
constexpr double VoiceNotes[] = {196.0, 261.63, 329.63};
constexpr double VoiceNote = 0.6; // s
constexpr double VoiceLead = 0.25;

std::vector<float> MakeVoice()
{
    const double* notes = VoiceNotes;
    const double noteSeconds = VoiceNote;
    const double lead = VoiceLead;
    const double tail = 0.25;
    const auto total = static_cast<size_t>((lead + 3 * noteSeconds + tail) * Rate);
    std::vector<float> x(total, 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < total; ++i)
    {
        const double t = static_cast<double>(i) / Rate - lead;
        if (t < 0.0 || t >= 3 * noteSeconds)
            continue;
        const int note = static_cast<int>(t / noteSeconds);
        const double inNote = t - note * noteSeconds;
        const double f = notes[note] * (1.0 + 0.004 * std::sin(2 * M_PI * 5.5 * t));
        phase += f / Rate;
        // 10 ms fades at each note's ends.
        const double fade = std::min({1.0, inNote / 0.01, (noteSeconds - inNote) / 0.01});
        double v = 0.0;
        for (int k = 1; k * f < 4000.0; ++k)
            v += std::sin(2 * M_PI * k * phase) / k;
        x[i] = static_cast<float>(0.25 * fade * v);
    }
    return x;
}

// Runs a program found on the path; its standard output and status.
TRun RunProgram(const std::vector<std::string>& args, const fs::path& folder)
{
    std::string command;
    for (const std::string& a : args)
        command += "'" + a + "' ";
    const fs::path out = folder / ".program-out";
    command += ">'" + out.string() + "' 2>&1";
    TRun run;
    const int status = std::system(command.c_str());
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    run.Out = ReadText(out);
    fs::remove(out);
    return run;
}

// The pitch column of `quillorn analyse FILE --csv -`, one row per frame:
// time (s) and pitch (Hz, 0 when unvoiced).
std::vector<std::pair<double, double>> Analyse(const fs::path& file, const fs::path& folder)
{
    const TRun run = RunCli({"analyse", file.string(), "--csv", "-", "--quiet"}, folder);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(run.Out);
    std::string line;
    while (std::getline(in, line))
    {
        double t = 0, p = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &t, &p) == 2)
            rows.emplace_back(t, p);
    }
    return rows;
}

// What tFixedLatencyEffect at the settings makes of silence (lead frames)
// followed by the loop played from its start, for count frames after the
// silence, in periods as the server hands them.
std::vector<float> Offline(const std::vector<TParameterWrite>& writes, size_t lead,
                           const std::vector<float>& loop, size_t count,
                           TPitchDetector detector = pdAsParameters)
{
    tFixedLatencyEffect effect(Rate);
    effect.Activate();
    for (const TParameterWrite& w : writes)
        effect.SetParameter(w.Index, w.Value);
    effect.Effect().SetPitchDetector(detector);
    std::vector<float> in(lead + count, 0.0f);
    for (size_t i = 0; i < count; ++i)
        in[lead + i] = loop[i % loop.size()];
    std::vector<float> out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += Period)
    {
        const auto n = static_cast<int32_t>(std::min<size_t>(Period, in.size() - pos));
        effect.Process(in.data() + pos, out.data() + pos, n);
    }
    return std::vector<float>(out.begin() + static_cast<ptrdiff_t>(lead), out.end());
}

// The number of leading samples in which a and b agree exactly.
size_t Agreeing(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

class LiveTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        jack_status_t status{};
        Client = jack_client_open("live-test-watch", JackNoStartServer, &status);
        ASSERT_NE(Client, nullptr) << "no JACK server: run this test with with-jackd.sh";
    }
    void TearDown() override
    {
        if (Live.Pid > 0)
        {
            kill(Live.Pid, SIGKILL);
            FinishCli(Live);
        }
        if (Client != nullptr)
            jack_client_close(Client);
        CliTest::TearDown();
    }

    // Waits until the program runs: its port exists and it has said so (it
    // registers its ports before it is active, and a port of a client not
    // yet active cannot be connected). False after seconds.
    bool WaitForPort(const std::string& name, double seconds = 20.0) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (jack_port_by_name(Client, name.c_str()) != nullptr &&
                ReadText(Live.Err).find("Ctrl-C ends it") != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The server's ports whose names begin with prefix.
    std::vector<std::string> Ports(const std::string& prefix) const
    {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(Client, nullptr, nullptr, 0);
        for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
            if (std::string(ports[i]).rfind(prefix, 0) == 0)
                names.push_back(ports[i]);
        if (ports != nullptr)
            jack_free(ports);
        return names;
    }

    std::vector<std::string> Connections(const std::string& port) const
    {
        std::vector<std::string> names;
        jack_port_t* p = jack_port_by_name(Client, port.c_str());
        const char** ports = p != nullptr ? jack_port_get_all_connections(Client, p) : nullptr;
        for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
            names.push_back(ports[i]);
        if (ports != nullptr)
            jack_free(ports);
        return names;
    }

    // Ends the program with the signal and waits for it.
    TRun End(int signal)
    {
        kill(Live.Pid, signal);
        const TRun run = FinishCli(Live);
        Live = TStartedRun{};
        return run;
    }

    void PlayTheVoice(TPitchDetector detector);

    jack_client_t* Client = nullptr;
    TStartedRun Live;
};

// The voice played in, recorded, and compared with the effect offline with
// the detector asked for; client name "live-one".
void LiveTest::PlayTheVoice(TPitchDetector detector)
{
    const std::vector<float> voice = MakeVoice();
    const std::vector<TParameterWrite> writes =
        TSettingsResolver::Resolve({{TSettingStep::skPreset, "1"}});
    const int32_t latency = tFixedLatencyEffect(Rate).Latency();
    const size_t seconds = 3;
    TLoopPlayer player("live-test-player", voice);
    TRecorder recorder("live-test-recorder", (seconds + 30) * Rate);
    ASSERT_TRUE(player.Ok() && recorder.Ok());

    const fs::path saved = File("saved.txt");
    std::vector<std::string> args = {"live",     "--no-window", "--name", "live-one",
                                     "--preset", "1",           "--save", saved.string()};
    if (detector == pdRobust)
        args.insert(args.end(), {"--detector", "robust"});
    Live = StartCli(args, Folder);
    ASSERT_TRUE(WaitForPort("live-one:out_2")) << ReadText(Live.Err);
    ASSERT_EQ(jack_connect(Client, player.Port().c_str(), "live-one:in"), 0);
    ASSERT_EQ(jack_connect(Client, "live-one:out_1", recorder.Port().c_str()), 0);

    // The delay that JACK reports downstream, as jack_lsp shows it: the
    // player adds none of its own.
    std::this_thread::sleep_for(200ms);
    const std::string expected =
        "[ " + std::to_string(latency) + " " + std::to_string(latency) + " ]";
    const TRun lsp = RunProgram({"jack_lsp", "-l", "live-one:out_1"}, Folder);
    EXPECT_NE(lsp.Out.find("port capture latency = " + expected), std::string::npos) << lsp.Out;
    const TRun lspIn = RunProgram({"jack_lsp", "-l", "live-one:in"}, Folder);
    EXPECT_NE(lspIn.Out.find("port playback latency = " + expected), std::string::npos)
        << lspIn.Out;

    player.Start();
    while (player.StartFrame() < 0)
        std::this_thread::sleep_for(10ms);
    const int64_t onset = player.StartFrame();
    const size_t count = seconds * Rate;
    while (recorder.Recorded() < onset - recorder.FirstFrame() + static_cast<int64_t>(count))
        std::this_thread::sleep_for(20ms);

    const TRun run = End(SIGINT);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("0 xruns"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("pitch detector: robust") != std::string::npos, detector == pdRobust)
        << run.Err;
    EXPECT_EQ(player.Xruns(), 0);
    EXPECT_FALSE(recorder.Gap());
    EXPECT_TRUE(Ports("live-one:").empty()) << "ports left behind";

    // The settings printed and saved come back as the preset.
    const std::string printed = run.Out.substr(0, run.Out.find('\n'));
    EXPECT_EQ(ReadText(saved), printed + "\n");
    const std::vector<TParameterWrite> back =
        TSettingsResolver::Resolve({{TSettingStep::skSettingsText, printed}});
    ASSERT_EQ(back.size(), writes.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].Value, writes[i].Value) << "index " << back[i].Index;

    // The recording from the onset on, against the effect offline. The
    // program had played silence for some periods before the onset: the
    // effect's collecting block was then partly filled, by an even number
    // of samples below the block length, which is the one unknown. The first
    // sound gives a guess at it (sound begins near the latency after the
    // voice, less that number); every even number is tried, nearest the
    // guess first.
    const std::vector<float> recorded = recorder.From(onset, count);
    ASSERT_EQ(recorded.size(), count);
    // Silence comes out as a constant of about 1e-16 (the effect's guard
    // against denormal numbers): the first sound is the first sample above
    // -120 dB.
    size_t first = 0;
    while (first < recorded.size() && std::fabs(recorded[first]) < 1e-6f)
        ++first;
    ASSERT_LT(first, recorded.size()) << "the recording is silent";
    const int32_t blockLength = tFixedLatencyEffect(Rate).BlockLength();
    std::vector<int32_t> fills;
    for (int32_t fill = 0; fill < blockLength; fill += 2)
        fills.push_back(fill);
    size_t voiceStart = 0;
    while (voice[voiceStart] == 0.0f)
        ++voiceStart;
    const auto estimate = static_cast<int32_t>(
        latency - (static_cast<int64_t>(first) - static_cast<int64_t>(voiceStart)));
    std::stable_sort(fills.begin(), fills.end(),
                     [&](int32_t a, int32_t b)
                     { return std::abs(a - estimate) < std::abs(b - estimate); });
    // Silence long enough for the effect to forget its start, as it did live.
    const size_t silence = 20 * static_cast<size_t>(blockLength);
    int32_t found = -1;
    const size_t probe = first + 8192;
    for (int32_t fill : fills)
    {
        const std::vector<float> offline =
            Offline(writes, silence + static_cast<size_t>(fill), voice, probe, detector);
        if (Agreeing(offline, recorded) >= probe)
        {
            found = fill;
            break;
        }
    }
    ASSERT_GE(found, 0) << "the recording is what no block position makes of the voice";
    const std::vector<float> offline =
        Offline(writes, silence + static_cast<size_t>(found), voice, count, detector);
    EXPECT_EQ(Agreeing(offline, recorded), count) << "the recording parts from the effect";
    // And the other detector makes another sound of it.
    const TPitchDetector other = detector == pdRobust ? pdAsParameters : pdRobust;
    EXPECT_LT(Agreeing(Offline(writes, silence + static_cast<size_t>(found), voice, count, other),
                       recorded),
              count);
    // No sound before the block that holds the voice's first sample comes
    // out: with found samples collected at the onset, blocks start at
    // onset - found + k x blockLength.
    const size_t voiceBlock =
        voiceStart - (voiceStart + static_cast<size_t>(found)) % static_cast<size_t>(blockLength);
    EXPECT_GE(first, voiceBlock + static_cast<size_t>(latency));

    // The pitch follows the voice's, one latency later.
    TAudio in{Rate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
    for (size_t i = 0; i < count; ++i)
        in.Samples.push_back(voice[i % voice.size()]);
    TAudio out{Rate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, recorded};
    WriteAudio(File("in.wav"), in);
    WriteAudio(File("out.wav"), out);
    const auto heard = Analyse(File("in.wav"), Folder);
    const auto playedRows = Analyse(File("out.wav"), Folder);
    // Each note of the voice against the same stretch of the recording one
    // latency later, by their median pitches over the note's middle (the
    // effect glides into a note, and the analysis of a synthesised tone may
    // read a frame an octave off).
    const double delay = static_cast<double>(latency) / Rate;
    auto median = [](const std::vector<std::pair<double, double>>& rows, double from, double to)
    {
        std::vector<double> p;
        for (const auto& [t, hz] : rows)
            if (t >= from && t <= to && hz > 0.0)
                p.push_back(hz);
        if (p.size() < 5)
            return 0.0;
        std::nth_element(p.begin(), p.begin() + static_cast<ptrdiff_t>(p.size() / 2), p.end());
        return p[p.size() / 2];
    };
    const double loopSeconds = static_cast<double>(voice.size()) / Rate;
    int notes = 0;
    for (int repeat = 0; repeat * loopSeconds < seconds; ++repeat)
        for (int k = 0; k < 3; ++k)
        {
            const double from = repeat * loopSeconds + VoiceLead + k * VoiceNote + 0.15;
            const double to = from - 0.15 + VoiceNote - 0.05;
            if (to + delay > static_cast<double>(seconds))
                continue;
            SCOPED_TRACE("note at " + std::to_string(from) + " s");
            const double sung = median(heard, from, to);
            const double played = median(playedRows, from + delay, to + delay);
            EXPECT_NEAR(1200.0 * std::log2(sung / VoiceNotes[k]), 0.0, 20.0) << sung << " Hz";
            EXPECT_NEAR(1200.0 * std::log2(played / sung), 0.0, 20.0) << played << " Hz";
            ++notes;
        }
    EXPECT_GE(notes, 3);
}

TEST_F(LiveTest, PlaysTheVoiceAtTheReportedLatencyAndEndsCleanly)
{
    PlayTheVoice(pdAsParameters);
}

// --detector robust: the recording is what the effect makes of the voice
// with the robust detector, and the settings printed are the same.
TEST_F(LiveTest, PlaysWithTheRobustDetector)
{
    PlayTheVoice(pdRobust);
}

TEST_F(LiveTest, ConnectsToThePhysicalPortsAndEndsOnTermination)
{
    Live = StartCli({"live", "--no-window", "--name", "live-two", "--connect"}, Folder);
    ASSERT_TRUE(WaitForPort("live-two:out_2")) << ReadText(Live.Err);
    // The connections come right after the ports.
    std::vector<std::string> in;
    for (int i = 0; i < 200 && in.empty(); ++i, std::this_thread::sleep_for(20ms))
        in = Connections("live-two:in");
    EXPECT_EQ(in, std::vector<std::string>{"system:capture_1"});
    EXPECT_EQ(Connections("live-two:out_1"), std::vector<std::string>{"system:playback_1"});
    EXPECT_EQ(Connections("live-two:out_2"), std::vector<std::string>{"system:playback_2"});
    const TRun run = End(SIGTERM);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("connected system:capture_1 to live-two:in"), std::string::npos);
    EXPECT_EQ(run.Out.rfind("PresetN|Tracking", 0), 0u) << run.Out;
    EXPECT_TRUE(Ports("live-two:").empty()) << "ports left behind";
}

TEST_F(LiveTest, KeepsPlayingThroughPeriodChanges)
{
    TLoopPlayer player("live-test-player", MakeVoice());
    TRecorder recorder("live-test-recorder", 30 * Rate);
    ASSERT_TRUE(player.Ok() && recorder.Ok());
    Live = StartCli({"live", "--no-window", "--name", "live-three"}, Folder);
    ASSERT_TRUE(WaitForPort("live-three:out_2")) << ReadText(Live.Err);
    ASSERT_EQ(jack_connect(Client, player.Port().c_str(), "live-three:in"), 0);
    ASSERT_EQ(jack_connect(Client, "live-three:out_2", recorder.Port().c_str()), 0);
    player.Start();
    const int32_t latency = tFixedLatencyEffect(Rate).Latency();
    // Larger and smaller than the work block, and back to the server's own.
    for (jack_nframes_t frames : {1024u, 64u, static_cast<jack_nframes_t>(Period)})
    {
        SCOPED_TRACE(frames);
        std::this_thread::sleep_for(400ms);
        ASSERT_EQ(jack_set_buffer_size(Client, frames), 0);
        std::this_thread::sleep_for(300ms);
        jack_latency_range_t range{};
        jack_port_get_latency_range(jack_port_by_name(Client, "live-three:out_2"),
                                    JackCaptureLatency, &range);
        EXPECT_EQ(range.max, static_cast<jack_nframes_t>(latency));
    }
    std::this_thread::sleep_for(300ms);
    const int64_t recorded = recorder.Recorded();
    const std::vector<float> last =
        recorder.From(recorder.FirstFrame() + recorded - Rate / 2, static_cast<size_t>(Rate / 2));
    float peak = 0.0f;
    for (float v : last)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f) << "silent after the period changes";
    const TRun run = End(SIGINT);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(Ports("live-three:").empty()) << "ports left behind";
}

// A server of this test's own, stopped under the running program: it ends
// with the reason, and with its settings printed all the same.
TEST_F(LiveTest, EndsWhenTheServerStops)
{
    const std::string server = "quillorn-stopping-" + std::to_string(getpid());
    // It dies with the test if the test dies first.
    const std::vector<std::string> args = {"setpriv", "--pdeathsig", "KILL", "jackd", "--name",
                                           server,    "--silent",    "-d",   "dummy", "-r",
                                           "48000",   "-p",          "256"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t jackd = -1;
    const int spawned = posix_spawnp(&jackd, "setpriv", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    jack_client_t* probe = nullptr;
    for (int i = 0; i < 250 && probe == nullptr; ++i)
    {
        std::this_thread::sleep_for(40ms);
        jack_status_t status{};
        probe = jack_client_open("probe",
                                 static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                 &status, server.c_str());
    }
    ASSERT_NE(probe, nullptr) << "the test's second server did not start";
    // One process reaches one server well: the program's own word that it
    // runs tells when to stop the server.
    jack_client_close(probe);
    const std::string kept = std::getenv("JACK_DEFAULT_SERVER");
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    Live = StartCli({"live", "--no-window", "--name", "live-four"}, Folder);
    setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i, std::this_thread::sleep_for(20ms))
        up = ReadText(Live.Err).find("Ctrl-C ends it") != std::string::npos;
    kill(jackd, SIGTERM);
    int status = 0;
    waitpid(jackd, &status, 0);
    ASSERT_TRUE(up) << ReadText(Live.Err);
    const TRun run = FinishCli(Live);
    Live = TStartedRun{};
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("quillorn: the JACK server stopped"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.rfind("PresetN|Tracking", 0), 0u) << run.Out;
}

// jack_iodelay looped through the program: it cannot measure through a
// synthesiser (the effect replaces its test signal with a voice of its own),
// but the latency that it reads from the ports for the loop is the one that
// jack_lsp shows, in both directions.
TEST_F(LiveTest, JackIodelayReadsTheReportedLatency)
{
    Live = StartCli({"live", "--no-window", "--name", "live-five"}, Folder);
    ASSERT_TRUE(WaitForPort("live-five:out_1")) << ReadText(Live.Err);
    const fs::path log = File("iodelay.txt");
    const std::string command = "exec stdbuf -o0 jack_iodelay >'" + log.string() + "' 2>&1";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t iodelay = -1;
    ASSERT_EQ(posix_spawnp(&iodelay, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    bool up = false;
    for (int i = 0; i < 250 && !up; ++i, std::this_thread::sleep_for(20ms))
        up = jack_port_by_name(Client, "jack_delay:out") != nullptr;
    EXPECT_TRUE(up) << "jack_iodelay did not start";
    EXPECT_EQ(jack_connect(Client, "jack_delay:out", "live-five:in"), 0);
    EXPECT_EQ(jack_connect(Client, "live-five:out_1", "jack_delay:in"), 0);
    const std::string latency = std::to_string(tFixedLatencyEffect(Rate).Latency());
    const std::string capture = "new capture latency: [" + latency + ", " + latency + "]";
    const std::string playback = "new playback latency: [" + latency + ", " + latency + "]";
    std::string text;
    for (int i = 0; i < 250; ++i, std::this_thread::sleep_for(20ms))
    {
        text = ReadText(log);
        if (text.find(capture) != std::string::npos && text.find(playback) != std::string::npos)
            break;
    }
    kill(iodelay, SIGTERM);
    int status = 0;
    waitpid(iodelay, &status, 0);
    EXPECT_NE(text.find(capture), std::string::npos) << text;
    EXPECT_NE(text.find(playback), std::string::npos) << text;
    EXPECT_EQ(End(SIGINT).Exit, 0);
}

TEST_F(LiveTest, RefusesANameInUse)
{
    const TRun run = Run({"live", "--no-window", "--name", "live-test-watch"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("a JACK client named 'live-test-watch' is already running"),
              std::string::npos)
        << run.Err;
}

// Without a server: one line that says how to start one, and no server
// started behind the user's back.
// The notes on the MIDI port, as jack_midi_dump (a client of the JACK
// examples, started and stopped here by its process id) prints them: a sung
// melody played in gives its notes, on the channel and with the bend range
// asked for, each after the one before as in the melody; the program stopped
// in the middle of a note ends it before its ports go.
TEST_F(LiveTest, SendsTheNotesItHearsOnItsMidiPortAndEndsThemOnStopping)
{
    const TSungVoice sung = TSungVoice::Melody();
    const std::vector<TSungNote> melody(sung.Notes().begin(),
                                        sung.Notes().begin() + 5); // to G4, 3.9..5.0 s
    TSungTake take = TSungVoice("melody", sung.Singer(), melody).Render(Rate);
    take.Samples.resize(8 * Rate, 0.0f); // a rest before the loop starts again
    TLoopPlayer player("live-midi-player", take.Samples);
    ASSERT_TRUE(player.Ok());
    Live = StartCli(
        {"live", "--no-window", "--name", "live-midi", "--midi-channel", "3", "--bend-range", "12"},
        Folder);
    ASSERT_TRUE(WaitForPort("live-midi:midi_out")) << ReadText(Live.Err);
    EXPECT_NE(ReadText(Live.Err).find("notes on live-midi:midi_out, MIDI channel 3, bend range 12"),
              std::string::npos);

    const fs::path dumped = File("dump.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dumped.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"stdbuf", "-oL", "jack_midi_dump", "-a", "live-midi-dump"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t dump = -1;
    ASSERT_EQ(posix_spawnp(&dump, "stdbuf", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    auto stopDump = [&]
    {
        if (dump > 0)
        {
            kill(dump, SIGINT);
            waitpid(dump, nullptr, 0);
            dump = -1;
        }
    };
    bool ready = false;
    for (int i = 0; i < 500 && !ready; ++i, std::this_thread::sleep_for(20ms))
        ready = jack_port_by_name(Client, "live-midi-dump:input") != nullptr;
    if (!ready)
        stopDump();
    ASSERT_TRUE(ready) << "jack_midi_dump did not start";
    ASSERT_EQ(jack_connect(Client, "live-midi:midi_out", "live-midi-dump:input"), 0);
    ASSERT_EQ(jack_connect(Client, player.Port().c_str(), "live-midi:in"), 0);

    // Played until the middle of the last note has come out.
    player.Start();
    while (player.StartFrame() < 0)
        std::this_thread::sleep_for(10ms);
    const int32_t latency = tFixedLatencyEffect(Rate).Latency();
    const auto until = static_cast<jack_nframes_t>(player.StartFrame() + Rate * 9 / 2 + latency);
    while (static_cast<int32_t>(jack_frame_time(Client) - until) < 0)
        std::this_thread::sleep_for(20ms);
    const TRun run = End(SIGINT);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    std::this_thread::sleep_for(200ms);
    stopDump();

    // Lines such as "  12345: 92 3e 55": a time in frames, then the bytes.
    std::vector<TMidiMessage> messages;
    std::istringstream lines(ReadText(dumped));
    for (std::string line; std::getline(lines, line);)
    {
        long long time = 0;
        unsigned a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), " %lld: %x %x %x", &time, &a, &b, &c) == 4)
            messages.push_back(
                {time, static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)});
    }
    const TPlayedStream s = ReadPlayed(messages);
    EXPECT_TRUE(s.Faults.empty()) << s.Faults.front() << "\n" << ReadText(dumped);
    ASSERT_EQ(s.Notes.size(), melody.size()) << ReadText(dumped);
    for (size_t i = 0; i < melody.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Notes[i].Note,
                  static_cast<int32_t>(std::lrint(TSungVoice::NoteNumber(melody[i].Frequency))));
        EXPECT_EQ(s.Notes[i].Channel, 2);
        // Each onset after the first where the melody has it, to within a
        // frame and three hops either way (a note decided a block late
        // starts at that block's output).
        const double apart = double(s.Notes[i].On - s.Notes[0].On) / Rate;
        EXPECT_NEAR(apart, melody[i].Start - melody[0].Start, (2048.0 + 3.0 * 1280.0) / Rate);
    }
    ASSERT_GE(s.Controls.size(), 6u);
    EXPECT_EQ(s.Controls[2].StatusByte, 0xB2);
    EXPECT_EQ(s.Controls[2].Data2, 12);
    // The last note was cut by the stop, not by the melody.
    EXPECT_LT(double(s.Notes.back().Off - s.Notes.back().On) / Rate, melody.back().Length - 0.2);
    EXPECT_TRUE(Ports("live-midi:").empty()) << "ports left behind";
}

TEST_F(CliTest, LiveWithoutAServerSaysHowToStartOne)
{
    const std::string server = "quillorn-none-" + std::to_string(getpid());
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    // As in most users' environments: libjack would then start a server
    // unless the program forbids it.
    const bool noStart = std::getenv("JACK_NO_START_SERVER") != nullptr;
    unsetenv("JACK_NO_START_SERVER");
    const TRun run = Run({"live", "--no-window"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "quillorn: no JACK server named '" + server +
                           "' is running; start one first, for example with 'jackd -d alsa' (or, "
                           "on a system with PipeWire, run 'pw-jack quillorn live')\n");
    EXPECT_EQ(run.Out, "");
    jack_set_error_function([](const char*) {});
    jack_status_t status{};
    jack_client_t* c = jack_client_open("probe", JackNoStartServer, &status);
    EXPECT_EQ(c, nullptr) << "a server was started";
    if (c != nullptr)
        jack_client_close(c);
    if (previous != nullptr)
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    if (noStart)
        setenv("JACK_NO_START_SERVER", "1", 1);
}

TEST_F(CliTest, LiveRefusesBadOptionsBeforeStarting)
{
    struct TCase
    {
        std::vector<std::string> Args;
        std::string Message;
    };
    const TCase cases[] = {
        {{"live", "--name", ""}, "option --name: the name is empty"},
        {{"live", "--name", "a:b"}, "--name: 'a:b' has a ':'"},
        {{"live", "--name", std::string(80, 'q')}, "a JACK client name takes at most"},
        {{"live", "--save", ""}, "option --save: the file name is empty"},
        {{"live", "--save", Folder.string()}, "is a folder"},
        {{"live", "--block", "64"}, "unknown option '--block' for live"},
        {{"live", "extra"}, "live takes no file"},
        {{"live", "--set", "Cutoff=lots"}, "Cutoff"},
        {{"live", "--detector", "fast"}, "--detector: 'fast' is not a pitch detector"},
        {{"live", "--detector"}, "option --detector needs a value"},
    };
    for (const TCase& c : cases)
    {
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Exit, 2) << c.Args.back() << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// With the editor window, under the X server and JACK server of the test's
// own (with-xvfb.sh, with-jackd.sh), on a terminal of its own (script), as a
// user sees it: a click on a preset button reaches the effect, the status
// line's LCD names the preset and the changed parameters are listed;
// closing the window ends the program cleanly with the preset's settings.
class LiveWindowTest : public LiveTest
{
protected:
    // Asks the window manager's way to close the window.
    static void AskToClose(unsigned long window)
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XCloseDisplay(display);
    }

    // Waits until the terminal's text holds what; false after seconds.
    bool WaitForText(const fs::path& typescript, const std::string& what, double seconds = 20.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (ReadText(typescript).find(what) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST_F(LiveWindowTest, APresetButtonChangesWhatTheStatusLineShowsAndClosingEnds)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test with with-xvfb.sh";
    const fs::path typescript = File("terminal.txt");
    const std::string command =
        std::string("'") + QUILLORN_CLI_PATH + "' live --name live-window --preset 1";
    const std::vector<std::string> args = {"script",           "-q", "-e", "-f", "-c", command,
                                           typescript.string()};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t terminal = -1;
    ASSERT_EQ(posix_spawnp(&terminal, "script", &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    ASSERT_TRUE(WaitForText(typescript, "LCD \"Soft Moogy lead\" BAM")) << ReadText(typescript);
    unsigned long window = 0;
    for (int i = 0; i < 100 && window == 0; ++i, std::this_thread::sleep_for(50ms))
        window = std::strtoul(
            RunProgram({"xdotool", "search", "--name", "^Quillorn$"}, Folder).Out.c_str(), nullptr,
            10);
    ASSERT_NE(window, 0u) << "no window titled Quillorn";
    // Preset button 8, "Dub Bass", at 550, 14 (24 x 34).
    EXPECT_EQ(RunProgram({"xdotool", "mousemove", "--sync", "--window", std::to_string(window),
                          "562", "31", "click", "1"},
                         Folder)
                  .Exit,
              0);
    EXPECT_TRUE(WaitForText(typescript, "LCD \"Dub Bass\" BAM")) << ReadText(typescript);
    EXPECT_TRUE(WaitForText(typescript, "  Osc2Level    0.007 ")) << ReadText(typescript);

    AskToClose(window);
    int status = 0;
    for (int i = 0; i < 400 && waitpid(terminal, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(50ms);
    if (waitpid(terminal, &status, WNOHANG) == 0)
    {
        kill(terminal, SIGKILL);
        waitpid(terminal, &status, 0);
        FAIL() << "closing the window did not end the program:\n" << ReadText(typescript);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(typescript);
    const std::string text = ReadText(typescript);
    EXPECT_NE(text.find("|Osc2Level  = 0.007|"), std::string::npos) << text;
    EXPECT_NE(text.find("0 xruns"), std::string::npos) << text;
    EXPECT_TRUE(Ports("live-window:").empty()) << "ports left behind";
}

} // namespace
} // namespace quillorn::testing
