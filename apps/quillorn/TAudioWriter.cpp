#include "TAudioWriter.h"

#include "TCliError.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quillorn
{

namespace
{

struct TExtension
{
    const char* Extension;
    int32_t Major;
    int32_t DefaultSubtype; // 0: chosen by the data
};

constexpr TExtension Extensions[] = {
    {"wav", SF_FORMAT_WAV, 0},
    {"wave", SF_FORMAT_WAV, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"aif", SF_FORMAT_AIFF, 0},
    {"aifc", SF_FORMAT_AIFF, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"caf", SF_FORMAT_CAF, 0},
    {"au", SF_FORMAT_AU, 0},
    {"snd", SF_FORMAT_AU, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return std::string();
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool FormatWorks(int32_t format, int32_t channels, int32_t sampleRate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// The permissions a new file gets from the process's umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

int32_t TAudioWriter::MajorFormatFor(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    for (const TExtension& e : Extensions)
        if (ext == e.Extension)
            return e.Major;
    return 0;
}

std::string TAudioWriter::KnownExtensions()
{
    std::string s;
    for (const TExtension& e : Extensions)
        s += (s.empty() ? "." : ", .") + std::string(e.Extension);
    return s;
}

TAudioWriter::TAudioWriter(const std::string& path, int32_t channels, int32_t sampleRate,
                           int32_t subtypeHint, bool floatData)
    : FPath(path)
{
    const std::string ext = LowerExtension(path);
    const TExtension* type = nullptr;
    for (const TExtension& e : Extensions)
        if (ext == e.Extension)
            type = &e;
    if (type == nullptr)
        throw UsageError(
            "output '" + path +
            "': " + (ext.empty() ? std::string("no extension") : "unknown type '." + ext + "'") +
            "; use one of " + KnownExtensions());

    // The type's own codec, else the input's subtype, else the best for the data.
    constexpr int32_t forFloat[] = {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16};
    constexpr int32_t forPcm16[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT};
    const int32_t* order = floatData ? forFloat : forPcm16;
    const int32_t subtypes[] = {type->DefaultSubtype, subtypeHint, order[0], order[1], order[2]};
    int32_t format = 0;
    for (int32_t subtype : subtypes)
        if (subtype != 0 && FormatWorks(type->Major | subtype, channels, sampleRate))
        {
            format = type->Major | subtype;
            break;
        }
    if (format == 0)
        throw TCliError("output '" + path + "': a ." + ext + " file cannot hold " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz");

    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw TCliError("output '" + path + "' cannot be written: " + std::strerror(errno));
    FTempPath = temp;
    fchmod(fd, NewFileMode());

    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    FFile = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (FFile == nullptr)
    {
        const std::string reason = sf_strerror(nullptr);
        close(fd);
        unlink(FTempPath.c_str());
        throw TCliError("output '" + path + "' cannot be written: " + reason);
    }
    sf_command(FFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

TAudioWriter::~TAudioWriter()
{
    if (FFile != nullptr)
        sf_close(FFile);
    if (!FCommitted && !FTempPath.empty())
        unlink(FTempPath.c_str());
}

void TAudioWriter::Write(const float* data, int64_t frames)
{
    CheckWrite(sf_writef_float(FFile, data, frames), frames);
}

void TAudioWriter::Write(const int16_t* data, int64_t frames)
{
    CheckWrite(sf_writef_short(FFile, data, frames), frames);
}

void TAudioWriter::CheckWrite(int64_t written, int64_t frames)
{
    if (written != frames)
        throw TCliError("output '" + FPath + "': writing failed (" + sf_strerror(FFile) + ")");
}

void TAudioWriter::Commit()
{
    sf_write_sync(FFile);
    const int closed = sf_close(FFile);
    FFile = nullptr;
    if (closed != 0)
        throw TCliError("output '" + FPath + "': completing the file failed (" +
                        sf_error_number(closed) + ")");
    if (std::rename(FTempPath.c_str(), FPath.c_str()) != 0)
        throw TCliError("output '" + FPath + "' cannot be created: " + std::strerror(errno));
    FCommitted = true;
}

} // namespace quillorn
