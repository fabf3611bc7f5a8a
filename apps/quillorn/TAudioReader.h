#pragma once
// Reads an audio file of any type libsndfile knows, block by block, so that
// files of any length stream in constant memory. Opening checks the file as
// far as its header tells (existence, type, emptiness, truncation);
// CheckComplete checks, after the last block, that the file held all it
// promised. Every failure is a TCliError naming the file.

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace quillorn
{

class TAudioReader
{
public:
    explicit TAudioReader(const std::string& path);
    ~TAudioReader();
    TAudioReader(const TAudioReader&) = delete;
    TAudioReader& operator=(const TAudioReader&) = delete;

    // Reads up to frames interleaved frames; returns how many were read, 0 at
    // the end. Integer samples come as value / 2^(bits - 1).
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
    int64_t FramesRead() const noexcept { return FFramesRead; }

private:
    void CheckRead(int64_t got);

    std::string FPath;
    SNDFILE* FFile = nullptr;
    SF_INFO FInfo{};
    int64_t FFramesRead = 0;
};

} // namespace quillorn
