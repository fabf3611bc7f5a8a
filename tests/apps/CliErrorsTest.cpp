// quillorn on bad input: every failure is one line on standard error naming
// what is wrong, a non-zero exit status, and no output file (nor a temporary
// one left beside it).

#include "CliHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillorn::testing
{
namespace
{

// Fills each test's folder with one good tone and with inputs broken in different ways. Fixtures
// holds the names of everything placed there, so that OtherFiles(Fixtures) yields just what a run
// of the program left behind.
class CliErrors : public CliTest
{
protected:
    void SetUp() override
    {
        // The base class makes Folder, which File() needs, so it has to run before anything is
        // written.
        CliTest::SetUp();
        const TAudio tone = MakeAudio(44100, 1, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(220));
        WriteAudio(File("in.wav"), tone);
        TAudio flac = tone;
        flac.Format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        WriteAudio(File("in.flac"), flac);
        // Clearing the samples keeps rate, channels and format, so Frames() is 0 and the result is
        // an audio file without frames. The empty.wav below differs: it has no bytes at all.
        TAudio none = tone;
        none.Samples.clear();
        WriteAudio(File("noframes.wav"), none);
        std::ofstream(File("empty.wav")).close();
        std::ofstream(File("text.wav")) << "this is not audio, only text\n";
        // Both sources must be written by now. The tone is 22050 frames of 2 bytes, so half of the
        // WAV file still holds the header and the start of the samples, but fewer than were
        // written.
        Truncate("in.wav", "truncated.wav", 0.5);
        Truncate("in.flac", "truncated.flac", 0.5);
        fs::create_directory(File("folder.wav"));
        // The comma in place of a decimal point is the error that the --settings-file case expects
        // to see reported, with the field's number and name.
        std::ofstream(File("bad.txt")) << "Name|Tracking   = 0,3\n";
        // A second name for the input: a comparison of path strings alone would not show that
        // writing to it overwrites in.wav.
        fs::create_symlink(File("in.wav"), File("link.wav"));
        // Keep this in step with the files made above. The folder and the link count too, since
        // OtherFiles looks at every entry directly in the folder; a name missing here would be
        // reported as a leftover in every case.
        Fixtures = {"in.wav",        "in.flac",        "noframes.wav", "empty.wav", "text.wav",
                    "truncated.wav", "truncated.flac", "folder.wav",   "bad.txt",   "link.wav"};
    }

    // Copies the leading share of a file's bytes, rounded down to a whole byte, whatever its
    // format: 101 bytes at 0.5 give 50.
    void Truncate(const std::string& from, const std::string& to, double share)
    {
        const std::string bytes = ReadText(File(from));
        std::ofstream(File(to), std::ios::binary)
            << bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * share));
    }

    // A test that adds files of its own must append their names before it calls OtherFiles.
    std::vector<std::string> Fixtures;
};

TEST_F(CliErrors, EveryFailureIsOneLineAndLeavesNoOutput)
{
    const std::string in = File("in.wav");
    const std::string out = File("out.wav");
    struct Case
    {
        std::vector<std::string> Args;
        // Matched anywhere in standard error, so a case can leave out the folder's path, which
        // changes from run to run.
        std::string Message; // a part of the one line
    };
    // Apart from the fault under test, a case should be valid, or another error could be reported
    // first. Where two faults meet, the message fixes which one wins: second.wav does not exist,
    // yet the complaint must be about the number of inputs.
    std::vector<Case> cases = {
        // The input.
        {{"render", File("missing.wav"), "-o", out}, "missing.wav': No such file or directory"},
        {{"render", File("folder.wav"), "-o", out}, "folder.wav' is a folder"},
        {{"render", File("empty.wav"), "-o", out}, "empty.wav' is empty"},
        {{"render", File("noframes.wav"), "-o", out}, "noframes.wav' holds no audio"},
        {{"render", File("truncated.wav"), "-o", out}, "truncated.wav' is truncated"},
        {{"render", File("truncated.flac"), "-o", out}, "truncated.flac' is"},
        {{"render", File("text.wav"), "-o", out}, "text.wav' is not an audio file"},
        {{"analyse", File("truncated.wav")}, "truncated.wav' is truncated"},
        {{"render", in}, "no output file given"},
        {{"render", in, File("second.wav"), "-o", out}, "one input file only"},
        // The output.
        {{"render", in, "-o", in}, "is the input file"},
        {{"render", in, "-o", (Folder / "." / "in.wav").string()}, "is the input file"},
        {{"render", in, "-o", File("link.wav")}, "is the input file"},
        {{"render", in, "-o", File("out.xyz")}, "unknown type '.xyz'"},
        {{"render", in, "-o", File("no-such-folder/out.wav")}, "cannot be written"},
        {{"render", in, "-o", File("folder.wav")}, "folder.wav' is a folder"},
        // Settings.
        {{"render", in, "-o", out, "--preset", "Nope"}, "--preset: 'Nope' is not a factory preset"},
        {{"render", in, "-o", out, "--preset", "11"}, "'11' is not a factory preset"},
        {{"render", in, "-o", out, "--set", "Cutof=0.4"}, "unknown key 'Cutof'"},
        {{"render", in, "-o", out, "--set", "Cutoff"}, "give KEY=VALUE"},
        {{"render", in, "-o", out, "--set", "Cutoff=abc"}, "Cutoff takes 0 to 1; 'abc' is none"},
        {{"render", in, "-o", out, "--set", "Osc1Octave=1.5"},
         "Osc1Octave takes -2 to 2; '1.5' is none"},
        {{"render", in, "-o", out, "--settings", "Name|Tracking   = 0,3"},
         "--settings: field 1 (Tracking): '0,3' is not a valid floating point value"},
        {{"render", in, "-o", out, "--settings-file", File("bad.txt")},
         "field 1 (Tracking): '0,3' is not a valid floating point value"},
        {{"render", in, "-o", out, "--settings-file", File("missing.txt")},
         "--settings-file '" + File("missing.txt").string() + "'"},
        // Options.
        {{"render", in, "-o", out, "--bogus"}, "unknown option '--bogus'"},
        {{"render", in, "-o", out, "--csv", File("x.csv")}, "unknown option '--csv'"},
        {{"render", in, "-o", out, "--block"}, "--block needs a value"},
        {{"render", in, "-o", out, "--block", "0"}, "--block: 0 frames is out of range"},
        {{"render", in, "-o", out, "--block", "100000000"}, "out of range; give 1 to 65536"},
        {{"render", in, "-o", out, "--block", "99999999999999999999"}, "out of range"},
        {{"render", in, "-o", out, "--block", "12x"}, "'12x' is not a whole number"},
        {{"render", in, "-o", out, "--sample-format", "double"}, "'double' is not a sample format"},
        {{"render", in, "-o", out, "--channel", "2"}, "--channel 2: the input has only one"},
        {{"render", in, "-o", out, "--channel", "0"}, "'0' is not a channel number"},
        {{"render", in, "-o", out, "--channel", "1", "--mix"}, "give one of them"},
        {{"render", in, "-o", out, "--type", "xyz"}, "--type: 'xyz' is not an output type"},
        {{"analyse", in, "--detector", "yin"}, "--detector: 'yin' is not a pitch detector"},
        {{"render", in, "-o", out, "--detector", "robust", "--library", File("x.so")},
         "--library and --detector robust"},
        {{"render", in, "-o", File("out")}, "no extension; use one of .wav"},
        {{"--version", "extra"}, "--version takes nothing more"},
        {{"rendr", in, "-o", out}, "unknown command 'rendr'"},
        {{}, "no command given"},
        // The library.
        {{"render", in, "-o", out, "--library", File("missing.so")}, "library: cannot load"},
        {{"render", in, "-o", out, "--library", QUILLORN_INCOMPLETE_LIBRARY},
         "lacks the export DelphiDestroyEditor"},
        {{"info", "--library", QUILLORN_INCOMPLETE_LIBRARY}, "lacks the export"},
    };
    if (geteuid() != 0)
    {
        // Permissions do not hold for the superuser.
        std::ofstream(File("locked.wav")) << ReadText(File("in.wav"));
        // The permissions go last, because the copy could not be written once they are gone.
        fs::permissions(File("locked.wav"), fs::perms::none);
        Fixtures.push_back("locked.wav");
        cases.push_back({{"render", File("locked.wav"), "-o", out}, "cannot be read"});
    }

    // Several cases name the input as the output, directly, through "." or through the link.
    // Comparing with this copy after each run shows that the refusal came before in.wav was
    // touched.
    const std::string inBefore = ReadText(File("in.wav"));
    for (const Case& c : cases)
    {
        std::string command;
        for (const std::string& a : c.Args)
            command += " " + a;
        SCOPED_TRACE("quillorn" + command);
        const TRun run = Run(c.Args);
        // The -1 of a run that could not be started passes here too, but its empty Err fails the
        // next check.
        EXPECT_NE(run.Exit, 0);
        // rfind with position 0 can match only at the start, so this tests for a prefix. Together
        // with the single newline counted below, it rules out a second complete line.
        EXPECT_EQ(run.Err.rfind("quillorn: ", 0), 0u) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        // The captured .stdout and .stderr do not show up here, since FinishCli removes them after
        // reading.
        EXPECT_EQ(OtherFiles(Fixtures), std::vector<std::string>{});
        EXPECT_EQ(ReadText(File("in.wav")), inBefore);
        // Clears leftovers so that one failing case does not make the following ones fail as well;
        // remove_all also copes with a folder.
        for (const std::string& name : OtherFiles(Fixtures))
            fs::remove_all(File(name));
    }
}

// A failure after writing has begun (a file cut short is found out only at its
// end) removes what was written, and an earlier OUT stays as it was.
TEST_F(CliErrors, LateFailureKeepsAnEarlierOutput)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program starts.
    std::ofstream(File("out.wav")) << "earlier";
    const TRun run = Run({"render", File("truncated.flac"), "-o", File("out.wav")});
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Err.find("truncated.flac"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadText(File("out.wav")), "earlier");
    // The earlier output is expected to remain, so it joins the known names; anything else, such
    // as a partly written temporary file, still fails the check.
    Fixtures.push_back("out.wav");
    EXPECT_EQ(OtherFiles(Fixtures), std::vector<std::string>{});
}

} // namespace
} // namespace quillorn::testing
