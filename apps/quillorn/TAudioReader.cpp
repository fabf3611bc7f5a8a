/*
 * Opens an audio file through libsndfile, refuses what cannot be analysed, and serves its samples
 * from an internal chunk. The constructor either leaves an open file with at least one channel or
 * throws. Read refills the chunk only when it is used up, and each refill passes through
 * CheckRead, which counts the decoded frames. CheckComplete compares that count with the header,
 * so it is meaningful only after Read has reached the end.
 */
#include "TAudioReader.h"

#include "TCliError.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quillorn
{

namespace
{

// libsndfile shrinks a file's declared length to what the file holds and
// notes the difference in its log ("data : 88200 (should be 49956)"), so a
// cut-off file is found there.
bool LogShowsTruncation(SNDFILE* file)
{
    // Zero-filled, so the text ends at the first zero and an empty log gives an empty string.
    std::vector<char> log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    const std::string text(log.data());
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Moved on before the tests below, so that each continue goes to the next line.
        start = end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        // Leading blanks are cut because the chunk names are matched at the start of the line.
        line = line.substr(first);
        if (line.find("> file length") != std::string::npos ||
            line.find("ended unexpectedly") != std::string::npos)
            return true;
        // The audio chunk of WAV-like and of AIFF-like files.
        const bool audioChunk = line.rfind("data ", 0) == 0 || line.rfind("SSND ", 0) == 0;
        if (!audioChunk)
            continue;
        const size_t should = line.find("(should be ");
        if (should == std::string::npos)
            continue;
        // In "data : 88200 (should be 49956)" the number after the colon is what the header
        // declares, 88200.
        const long long declared = std::atoll(line.c_str() + line.find(':') + 1);
        // The 11 is the length of "(should be ", so the parse starts at 49956. That is less than
        // 88200, and the file counts as cut off.
        const long long actual = std::atoll(line.c_str() + should + 11);
        // Files written to a pipe leave the size open (0 or all ones); they are
        // read to their end.
        const bool openSize = declared == 0 || declared == 0xFFFFFFFFLL;
        if (!openSize && actual < declared)
            return true;
    }
    return false;
}

// libsndfile's reason for not opening a file, as a sentence that says what to do.
std::string OpenFailure(int error)
{
    switch (error)
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "is not an audio file quillorn can read (it reads WAV, FLAC, AIFF, Ogg Vorbis, "
               "Opus, MP3, CAF, AU, W64, RF64 and more); convert it, for example with sox or "
               "ffmpeg";
    case SF_ERR_MALFORMED_FILE:
        return "is not an audio file quillorn can read: its header is damaged";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "is an audio file in an encoding quillorn cannot decode; convert it to 16-bit "
               "or float WAV, for example with sox or ffmpeg";
    default:
        return std::string("cannot be read: ") + sf_error_number(error);
    }
}

} // namespace

TAudioReader::TAudioReader(const std::string& path) : FPath(path)
{
    struct stat st
    {
    };
    // Asked before opening, so that a missing file and a folder get messages of their own.
    if (stat(path.c_str(), &st) != 0)
        throw TCliError("input '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw TCliError("input '" + path + "' is a folder; give an audio file");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw TCliError("input '" + path + "' cannot be read: " + std::strerror(errno));
    // Only a regular file is judged by its size, since a pipe can report 0 and still deliver data.
    if (S_ISREG(st.st_mode) && st.st_size == 0)
    {
        close(fd);
        throw TCliError("input '" + path + "' is empty (0 bytes)");
    }
    // SF_TRUE hands the descriptor over: sf_close closes it too, so there is no separate close
    // after this.
    FFile = sf_open_fd(fd, SFM_READ, &FInfo, SF_TRUE);
    // With no handle to ask, sf_error(nullptr) gives the reason for the failed open.
    if (FFile == nullptr)
        throw TCliError("input '" + path + "' " + OpenFailure(sf_error(nullptr)));
    if (LogShowsTruncation(FFile))
    {
        // A constructor that throws does not get its destructor run, so the handle is closed by
        // hand here and in the checks below.
        sf_close(FFile);
        FFile = nullptr;
        throw TCliError("input '" + path +
                        "' is truncated: the file holds less audio than its header declares");
    }
    if (FInfo.frames == 0)
    {
        sf_close(FFile);
        FFile = nullptr;
        throw TCliError("input '" + path + "' holds no audio (0 frames)");
    }
    // Read divides by the channel count, and callers divide by the rate, so neither may be zero.
    if (FInfo.channels < 1 || FInfo.samplerate < 1)
    {
        sf_close(FFile);
        FFile = nullptr;
        throw TCliError("input '" + path + "' declares " + std::to_string(FInfo.channels) +
                        " channels at " + std::to_string(FInfo.samplerate) + " Hz");
    }
}

TAudioReader::~TAudioReader()
{
    if (FFile != nullptr)
        sf_close(FFile);
}

// A negative result means unknown length, and CheckComplete then skips its comparison.
int64_t TAudioReader::DeclaredFrames() const noexcept
{
    // libsndfile reports the largest count when a stream does not say.
    return FInfo.frames >= SF_COUNT_MAX / 2 ? -1 : FInfo.frames;
}

int64_t TAudioReader::Read(float* data, int64_t frames)
{
    const auto channels = static_cast<size_t>(FInfo.channels);
    // Allocated at the first Read and kept. ChunkSamples is 262144, so up to 8 channels get the
    // full 32768 frames, while 16 channels get 16384. The lower bound of 1 keeps room for a whole
    // frame however many channels there are.
    if (FChunk.empty())
        FChunk.resize(static_cast<size_t>(
                          std::clamp<int64_t>(ChunkSamples / FInfo.channels, 1, ChunkFrames)) *
                      channels);
    const auto capacity = static_cast<int64_t>(FChunk.size() / channels);
    int64_t done = 0;
    while (done < frames)
    {
        // The file is touched only when everything in the chunk has been handed out. With blocks
        // of 1024 a full chunk serves 32 calls.
        if (FChunkUsed == FChunkFrames)
        {
            // The end is remembered, so later calls return 0 without asking the decoder again.
            if (FEnded)
                break;
            const int64_t got = sf_readf_float(FFile, FChunk.data(), capacity);
            // Checked before the chunk's counters change, so a failed read is never handed out.
            CheckRead(got);
            FChunkFrames = got;
            FChunkUsed = 0;
            if (got == 0)
            {
                FEnded = true;
                break;
            }
        }
        // The smaller of what the caller still wants and what the chunk still holds; a request may
        // therefore span several chunks.
        const int64_t n = std::min(frames - done, FChunkFrames - FChunkUsed);
        std::copy_n(FChunk.data() + static_cast<size_t>(FChunkUsed) * channels,
                    static_cast<size_t>(n) * channels, data + static_cast<size_t>(done) * channels);
        FChunkUsed += n;
        done += n;
    }
    return done;
}

// A decoder can stop with an error and still return a count of 0 or more, so the error state is
// checked as well. The message gives the frames counted before this read.
void TAudioReader::CheckRead(int64_t got)
{
    if (got < 0 || sf_error(FFile) != SF_ERR_NO_ERROR)
        throw TCliError("input '" + FPath + "' is damaged or truncated after frame " +
                        std::to_string(FFramesRead) + ": the decoder stopped there (" +
                        sf_strerror(FFile) + ")");
    FFramesRead += got;
}

void TAudioReader::CheckComplete() const
{
    if (FFramesRead == 0)
        throw TCliError("input '" + FPath + "' holds no audio (0 frames could be read)");
    // Compared only when a length is declared: 49956 frames read of 88200 declared throws, while
    // reading more than declared passes.
    const int64_t declared = DeclaredFrames();
    if (declared >= 0 && FFramesRead < declared)
        throw TCliError("input '" + FPath + "' is truncated: " + std::to_string(FFramesRead) +
                        " of its " + std::to_string(declared) + " frames could be read");
}

} // namespace quillorn
