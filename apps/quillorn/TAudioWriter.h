#pragma once
// Writes an audio file through a TOutputFile (written aside and renamed, or
// straight to a device, pipe or standard output). Its type follows --type,
// else the extension of its name, else, for outputs whose name cannot tell
// (standard output, a device), the input's type. Its encoding is the input's
// when the type can hold it, else the type's natural encoding for the data,
// and the writer says which it chose. Frames are collected into chunks of up
// to ChunkFrames frames (as TAudioReader reads them) before they go to
// libsndfile, so that small blocks cost few system calls. Every failure is a
// TCliError naming the output, phrased as what to do about it.

#include "TOutputFile.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TAudioWriter
{
public:
    // The output type for an output, from typeOption (an extension without
    // its dot, or empty), the output's name and the input's libsndfile format;
    // throws a usage error when none can be found or a pipe cannot take it.
    // Returns the extension that names the type.
    static std::string ResolveType(const TOutputFile& output, const std::string& typeOption,
                                   int32_t inputFormat);

    // Opens output for writing a file of the type (from ResolveType).
    // inputFormat: the input's libsndfile format, whose encoding is kept when
    // the type can hold it; floatData: whether the data are float or 16-bit.
    TAudioWriter(TOutputFile& output, const std::string& type, int32_t channels, int32_t sampleRate,
                 int32_t inputFormat, bool floatData);
    // Frames still collected reach a direct output (standard output, a
    // pipe, a device) when a writer is destroyed uncommitted, unless the run
    // was interrupted; a file written aside is removed anyway.
    ~TAudioWriter();
    TAudioWriter(const TAudioWriter&) = delete;
    TAudioWriter& operator=(const TAudioWriter&) = delete;

    // Appends interleaved frames; samples beyond full scale are clipped. A
    // writer takes one kind of sample, the one of floatData.
    void Write(const float* data, int64_t frames);
    void Write(const int16_t* data, int64_t frames);

    // Completes the file and gives it its final name.
    void Commit();

    // When the input's encoding could not be kept: which encoding was written
    // and why ("written as 32-bit float: a .wav file cannot hold MPEG layer
    // III"); empty otherwise.
    const std::string& EncodingNote() const noexcept { return FEncodingNote; }

    // True when the extension names a type the writer knows.
    static bool KnownType(const std::string& extension);
    // The extensions it knows, for messages.
    static std::string KnownExtensions();
    // The lower-case extension of a file name, empty if none.
    static std::string ExtensionOf(const std::string& path);

private:
    template <class T> void Append(std::vector<T>& chunk, const T* data, int64_t frames);
    // Hands the collected frames to libsndfile.
    void Flush();
    void CheckWrite(int64_t written, int64_t frames);

    TOutputFile& FOutput;
    std::string FType;
    SNDFILE* FFile = nullptr;
    std::string FEncodingNote;
    size_t FChannels = 0;
    int64_t FChunkCapacity = 0; // frames
    int64_t FChunkFrames = 0;   // frames collected
    std::vector<float> FFloatChunk;
    std::vector<int16_t> FShortChunk;
};

} // namespace quillorn
