#pragma once
// Writes an audio file whose type follows the extension of its name. The data
// go to a temporary file in the same folder, which Commit renames to the final
// name; a writer destroyed without Commit removes it, so an interrupted or
// failed run leaves no half-written file. Every failure is a TCliError naming
// the file.

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace quillorn
{

class TAudioWriter
{
public:
    // subtypeHint: the libsndfile subtype to keep if the output type can hold
    // it (the input's); otherwise the type's best for float or 16-bit data.
    TAudioWriter(const std::string& path, int32_t channels, int32_t sampleRate, int32_t subtypeHint,
                 bool floatData);
    ~TAudioWriter();
    TAudioWriter(const TAudioWriter&) = delete;
    TAudioWriter& operator=(const TAudioWriter&) = delete;

    // Appends interleaved frames; samples beyond full scale are clipped.
    void Write(const float* data, int64_t frames);
    void Write(const int16_t* data, int64_t frames);

    // Completes the file and gives it its final name.
    void Commit();

    // The libsndfile major format for a file name's extension, 0 if unknown.
    static int32_t MajorFormatFor(const std::string& path);
    // The extensions MajorFormatFor knows, for messages.
    static std::string KnownExtensions();

private:
    void CheckWrite(int64_t written, int64_t frames);

    std::string FPath;
    std::string FTempPath;
    SNDFILE* FFile = nullptr;
    bool FCommitted = false;
};

} // namespace quillorn
