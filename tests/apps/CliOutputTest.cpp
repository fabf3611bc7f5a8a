// Where quillorn's output goes when it is not a plain new file: devices,
// named pipes, links, standard output, files the user may not write and
// files with permissions of their own; and that an interrupted run leaves no
// temporary file behind and ends with 128 + the signal's number.

#include "CliHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace quillorn::testing
{
namespace
{

constexpr int32_t WavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr uid_t Nobody = 65534;

mode_t ModeOf(const fs::path& path, bool followLink = true)
{
    struct stat st
    {
    };
    const int r = followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return r == 0 ? st.st_mode : 0;
}

// Reads a named pipe to its end on a thread of its own, as another program
// would. The test holds the pipe open too until Finish, so that the reader
// never waits for a writer that does not come.
class TPipeReader
{
public:
    explicit TPipeReader(const fs::path& path)
        : FHolder(open(path.c_str(), O_RDWR)), FThread([this, path] { FData = ReadText(path); })
    {
    }
    ~TPipeReader() { Finish(); }
    TPipeReader(const TPipeReader&) = delete;
    TPipeReader& operator=(const TPipeReader&) = delete;

    std::string Finish()
    {
        if (FHolder >= 0)
            close(FHolder);
        FHolder = -1;
        if (FThread.joinable())
            FThread.join();
        return FData;
    }

private:
    int FHolder;
    std::string FData;
    std::thread FThread;
};

class CliOutput : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        In = Write("in.wav", MakeAudio(44100, 1, 0.5, WavFloat, Sine(220)));
    }
    std::string In;
};

TEST_F(CliOutput, OutputsThatAreNotPlainNewFiles)
{
    struct Case
    {
        const char* What;
        std::function<std::vector<std::string>()> Arrange; // the command line
        int Exit;
        const char* Message; // part of standard error, or of the summary
        std::function<void(const TRun&)> Check;
    };
    const Case cases[] = {
        {"a device is written, not replaced",
         [&] {
             return std::vector<std::string>{"render", In, "-o", "/dev/null"};
         },
         0, "/dev/null: 0.500 s", [&](const TRun&) { EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null"))); }},
        {"a device as the CSV",
         [&] {
             return std::vector<std::string>{"analyse", In, "--csv", "/dev/null"};
         },
         0, "voiced", [&](const TRun&) { EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null"))); }},
        {"a full device reports its error",
         [&] { return std::vector<std::string>{"render", In, "-o", "/dev/full", "--type", "au"}; },
         1, "output '/dev/full': writing failed: the disk or device is full",
         [&](const TRun&) { EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full"))); }},
        {"a link to a file: the file is written, the link stays",
         [&]
         {
             std::ofstream(File("target.wav")) << "earlier";
             fs::create_symlink("target.wav", File("link.wav"));
             return std::vector<std::string>{"render", In, "-o", File("link.wav")};
         },
         0, "link.wav: 0.500 s",
         [&](const TRun&)
         {
             EXPECT_TRUE(fs::is_symlink(File("link.wav")));
             EXPECT_EQ(ReadAudio(File("target.wav")).Frames(), 22050);
         }},
        {"a link to nothing yet: its target is created",
         [&]
         {
             fs::create_symlink("new.wav", File("dangling.wav"));
             return std::vector<std::string>{"render", In, "-o", File("dangling.wav")};
         },
         0, "dangling.wav: 0.500 s",
         [&](const TRun&)
         {
             EXPECT_TRUE(fs::is_symlink(File("dangling.wav")));
             EXPECT_EQ(ReadAudio(File("new.wav")).Frames(), 22050);
         }},
        {"a link to a full device: the error is reported, the link stays",
         [&]
         {
             fs::create_symlink("/dev/full", File("full.wav"));
             return std::vector<std::string>{"render", In, "-o", File("full.wav")};
         },
         1, "full.wav': writing failed: the disk or device is full",
         [&](const TRun&)
         {
             EXPECT_TRUE(fs::is_symlink(File("full.wav")));
             EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
         }},
        {"a replaced file keeps its permissions",
         [&]
         {
             std::ofstream(File("kept.wav")) << "earlier";
             fs::permissions(File("kept.wav"), fs::perms(0640));
             return std::vector<std::string>{"render", In, "-o", File("kept.wav")};
         },
         0, "kept.wav: 0.500 s",
         [&](const TRun&)
         {
             EXPECT_EQ(ModeOf(File("kept.wav")) & 07777, 0640u);
             EXPECT_EQ(ReadAudio(File("kept.wav")).Frames(), 22050);
         }},
        {"standard output, with the summary on standard error",
         [&] {
             return std::vector<std::string>{"render", In, "-o", "-"};
         },
         0, "standard output: 0.500 s",
         [&](const TRun& run)
         {
             std::ofstream(File("stdout.wav"), std::ios::binary) << run.Out;
             EXPECT_EQ(ReadAudio(File("stdout.wav")).Frames(), 22050);
             fs::remove(File("stdout.wav"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        const TRun run = Run(c.Arrange());
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_NE((run.Err + run.Out).find(c.Message), std::string::npos) << run.Err << run.Out;
        c.Check(run);
        // Nothing hidden is left beside the outputs.
        for (const std::string& name : OtherFiles({}))
            EXPECT_NE(name.front(), '.') << name;
        for (const std::string& name : OtherFiles({"in.wav"}))
            fs::remove_all(File(name));
    }
}

TEST_F(CliOutput, NamedPipesAreWrittenDirectly)
{
    ASSERT_EQ(mkfifo(File("pipe.flac").c_str(), 0644), 0);
    TPipeReader reader(File("pipe.flac"));
    const TRun run = Run({"render", In, "-o", File("pipe.flac")});
    const std::string data = reader.Finish();
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(S_ISFIFO(ModeOf(File("pipe.flac"))));
    std::ofstream(File("read.flac"), std::ios::binary) << data;
    EXPECT_EQ(ReadAudio(File("read.flac")).Frames(), 22050);

    // A type that must seek back to complete its header is refused at once.
    ASSERT_EQ(mkfifo(File("pipe.wav").c_str(), 0644), 0);
    const TRun wav = Run({"render", In, "-o", File("pipe.wav")});
    EXPECT_EQ(wav.Exit, 2);
    EXPECT_NE(wav.Err.find("is a pipe, and a .wav file cannot be written to one"),
              std::string::npos)
        << wav.Err;
    EXPECT_TRUE(S_ISFIFO(ModeOf(File("pipe.wav"))));
}

// A file the user may not write is refused, not replaced through its
// writable folder: as the superuser the program runs as another user.
TEST_F(CliOutput, AFileTheUserMayNotWriteIsRefused)
{
    std::optional<uid_t> user;
    const fs::path folder = File("shared");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    std::ofstream(folder / "theirs.wav") << "theirs";
    if (geteuid() == 0)
    {
        user = Nobody;
        fs::permissions(Folder, fs::perms(0755));
        fs::permissions(File("in.wav"), fs::perms(0644));
        fs::permissions(folder / "theirs.wav", fs::perms(0644));
    }
    else
        fs::permissions(folder / "theirs.wav", fs::perms(0444));
    const TRun run = RunCli({"render", In, "-o", (folder / "theirs.wav").string()}, Folder, user);
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_NE(run.Err.find("theirs.wav' may not be written by you"), std::string::npos) << run.Err;
    EXPECT_TRUE(ReadText(folder / "theirs.wav") == "theirs") << "the file was replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A run stopped by a signal while its output is half written, its input a
// pipe that has more to come, removes the temporary file at once.
TEST_F(CliOutput, InterruptedRunsLeaveNothingAndExitWith128PlusTheSignal)
{
    const std::string wav = ReadText(File("in.wav"));
    for (const int signal : {SIGHUP, SIGINT})
    {
        SCOPED_TRACE(signal);
        ASSERT_EQ(mkfifo(File("in.fifo").c_str(), 0644), 0);
        const TStartedRun started =
            StartCli({"render", File("in.fifo"), "-o", File("out.wav")}, Folder);
        // Opened without blocking, so that a program that never reads cannot
        // hang the test.
        int pipe = -1;
        for (int i = 0; i < 1000 && pipe < 0; ++i)
        {
            pipe = open(File("in.fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (pipe < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(pipe, 0) << "the program did not open its input";
        fcntl(pipe, F_SETFL, 0);
        ASSERT_EQ(write(pipe, wav.data(), wav.size() / 2), static_cast<ssize_t>(wav.size() / 2));
        // The output's temporary file appears once the input's header is read.
        auto temporary = [&]
        {
            for (const std::string& name : OtherFiles({"in.wav", "in.fifo"}))
                if (name.rfind(".out.wav.", 0) == 0)
                    return true;
            return false;
        };
        for (int i = 0; i < 1000 && !temporary(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(temporary());
        kill(started.Pid, signal);
        close(pipe);
        const TRun run = FinishCli(started);
        EXPECT_EQ(run.Exit, 128 + signal) << run.Err;
        EXPECT_NE(run.Err.find("quillorn: interrupted by SIG"), std::string::npos) << run.Err;
        EXPECT_EQ(OtherFiles({"in.wav", "in.fifo"}), std::vector<std::string>{});
        fs::remove(File("in.fifo"));
    }
}

} // namespace
} // namespace quillorn::testing
