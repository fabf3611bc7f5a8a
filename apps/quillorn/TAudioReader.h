#pragma once
// Reads an audio file of any type libsndfile knows, block by block, so that
// files of any length stream in constant memory. It asks libsndfile for
// chunks of up to ChunkFrames frames and hands them out in the blocks asked
// for, so that small blocks cost few system calls. Opening checks the file as
// far as its header tells (existence, type, emptiness, truncation);
// CheckComplete checks, after the last block, that the file held all it
// promised. Every failure is a TCliError naming the file.

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TAudioReader
{
public:
    explicit TAudioReader(const std::string& path);
    ~TAudioReader();
    TAudioReader(const TAudioReader&) = delete;
    TAudioReader& operator=(const TAudioReader&) = delete;

    // The frames of one read from the file: fewer for files of many
    // channels, so that a chunk holds at most ChunkSamples samples.
    static constexpr int64_t ChunkFrames = 32768;
    static constexpr int64_t ChunkSamples = 8 * ChunkFrames;

    // Reads up to frames interleaved frames; returns how many were read,
    // fewer only at the end, 0 there. Integer samples come as
    // value / 2^(bits - 1).
    int64_t Read(float* data, int64_t frames);

    // Throws when fewer frames could be read than the header declared, or the
    // decoder failed on the way.
    void CheckComplete() const;

    const std::string& Path() const noexcept { return FPath; }
    int32_t Channels() const noexcept { return FInfo.channels; }
    int32_t SampleRate() const noexcept { return FInfo.samplerate; }
    int32_t Format() const noexcept { return FInfo.format; } // libsndfile SF_FORMAT_* bits
    // Frames the header declares; -1 when it does not say.
    int64_t DeclaredFrames() const noexcept;

private:
    void CheckRead(int64_t got);

    std::string FPath;
    SNDFILE* FFile = nullptr;
    SF_INFO FInfo{};
    int64_t FFramesRead = 0; // from the file, including what waits in FChunk
    std::vector<float> FChunk;
    int64_t FChunkFrames = 0; // frames the chunk holds
    int64_t FChunkUsed = 0;   // of them handed out
    bool FEnded = false;
};

} // namespace quillorn
