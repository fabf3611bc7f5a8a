#pragma once
// Runs the built quillorn program as a user would, and makes and reads the
// audio files it works on. Every test gets a folder of its own, removed
// afterwards.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quillorn::testing
{

namespace fs = std::filesystem;

struct TRun
{
    int Exit = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run of the program in progress: started by StartCli, ended by FinishCli.
struct TStartedRun
{
    pid_t Pid = -1;
    std::filesystem::path Out;
    std::filesystem::path Err;
};

// Starts the program with the arguments; standard input is empty, standard
// output and error go to hidden files in folder. With asUser set (the tests
// run as the superuser) the program runs as that user.
inline TStartedRun StartCli(const std::vector<std::string>& args, const fs::path& folder,
                            std::optional<uid_t> asUser = std::nullopt)
{
    TStartedRun started;
    started.Out = folder / ".stdout";
    started.Err = folder / ".stderr";
    std::vector<std::string> all{QUILLORN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (asUser)
    {
        // A user of its own needs fork: posix_spawn cannot change the user.
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(started.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int err = open(started.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
                dup2(err, 2) < 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0)
                _exit(127);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        started.Pid = pid;
        return started;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, started.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        ADD_FAILURE() << "cannot start " << argv[0];
    else
        started.Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for a started run; a run ended by a signal counts as 128 + its number.
inline TRun FinishCli(const TStartedRun& started)
{
    TRun run;
    if (started.Pid < 0)
        return run;
    int status = 0;
    waitpid(started.Pid, &status, 0);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = ReadText(started.Out);
    run.Err = ReadText(started.Err);
    fs::remove(started.Out);
    fs::remove(started.Err);
    return run;
}

// Runs the program with the arguments; standard input is empty.
inline TRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
                   std::optional<uid_t> asUser = std::nullopt)
{
    return FinishCli(StartCli(args, folder, asUser));
}

struct TAudio
{
    int32_t SampleRate = 0;
    int32_t Channels = 0;
    int32_t Format = 0;
    std::vector<float> Samples; // interleaved

    int64_t Frames() const { return Channels > 0 ? int64_t(Samples.size()) / Channels : 0; }
    float At(int64_t frame, int32_t channel) const
    {
        return Samples[static_cast<size_t>(frame * Channels + channel)];
    }
    std::vector<float> Channel(int32_t c) const
    {
        std::vector<float> x(static_cast<size_t>(Frames()));
        for (int64_t i = 0; i < Frames(); ++i)
            x[static_cast<size_t>(i)] = At(i, c);
        return x;
    }
};

inline void WriteAudio(const fs::path& path, const TAudio& audio)
{
    SF_INFO info{};
    info.samplerate = audio.SampleRate;
    info.channels = audio.Channels;
    info.format = audio.Format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(f, audio.Samples.data(), audio.Frames()), audio.Frames());
    sf_close(f);
}

inline TAudio ReadAudio(const fs::path& path)
{
    TAudio a;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
    {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return a;
    }
    a.SampleRate = info.samplerate;
    a.Channels = info.channels;
    a.Format = info.format;
    // Read to the end: a file written to a pipe does not declare its length.
    std::vector<float> chunk(static_cast<size_t>(4096 * info.channels));
    for (sf_count_t n; (n = sf_readf_float(f, chunk.data(), 4096)) > 0;)
        a.Samples.insert(a.Samples.end(), chunk.begin(), chunk.begin() + n * info.channels);
    sf_close(f);
    return a;
}

// A signal of seconds length whose every channel c is fill(c, t) at time t (s).
inline TAudio MakeAudio(int32_t rate, int32_t channels, double seconds, int32_t format,
                        const std::function<double(int32_t, double)>& fill)
{
    TAudio a;
    a.SampleRate = rate;
    a.Channels = channels;
    a.Format = format;
    const int64_t frames = static_cast<int64_t>(seconds * rate);
    a.Samples.resize(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            a.Samples[static_cast<size_t>(i * channels + c)] =
                static_cast<float>(fill(c, static_cast<double>(i) / rate));
    return a;
}

inline std::function<double(int32_t, double)> Sine(double hz, double amplitude = 0.5)
{
    return [=](int32_t, double t) { return amplitude * std::sin(2.0 * M_PI * hz * t); };
}

// The fundamental of a steady periodic signal, in Hz, by normalised
// autocorrelation over lags of 1000 Hz down to 50 Hz: the shortest lag whose
// correlation comes within 10% of the best, which keeps octave errors out.
inline double EstimatePitch(const std::vector<float>& x, int32_t rate)
{
    const size_t minLag = static_cast<size_t>(rate / 1000);
    const size_t maxLag = static_cast<size_t>(rate / 50);
    if (x.size() < 2 * maxLag)
        return 0.0;
    const size_t n = x.size() - maxLag;
    std::vector<double> r(maxLag + 1, 0.0);
    double best = 0.0;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            xy += double(x[i]) * x[i + lag];
            xx += double(x[i]) * x[i];
            yy += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        best = std::max(best, r[lag]);
    }
    for (size_t lag = minLag + 1; lag < maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
        {
            // Parabolic interpolation of the peak.
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double d = a - 2 * b + c;
            const double shift = d != 0 ? 0.5 * (a - c) / d : 0.0;
            return rate / (static_cast<double>(lag) + shift);
        }
    return 0.0;
}

// The middle of a signal, leaving out its first and last share of samples.
inline std::vector<float> Middle(const std::vector<float>& x, double from, double to)
{
    const auto a = static_cast<ptrdiff_t>(from * static_cast<double>(x.size()));
    const auto b = static_cast<ptrdiff_t>(to * static_cast<double>(x.size()));
    return std::vector<float>(x.begin() + a, x.begin() + b);
}

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillorn-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(Folder, ec);
    }

    fs::path File(const std::string& name) const { return Folder / name; }
    TRun Run(const std::vector<std::string>& args) const { return RunCli(args, Folder); }

    // Writes the audio and returns its path, as a string for argument lists.
    std::string Write(const std::string& name, const TAudio& audio) const
    {
        WriteAudio(File(name), audio);
        return File(name).string();
    }

    // Files in the folder other than those named.
    std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const
    {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(Folder))
        {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }

    fs::path Folder;
};

} // namespace quillorn::testing
