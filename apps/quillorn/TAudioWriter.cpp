/*
 * Turns a chosen output type into a libsndfile format and feeds the file in chunks. ResolveType
 * settles the extension first; the constructor then looks that extension up in the Extensions
 * table, tries encodings until libsndfile accepts one, and opens the output's descriptor. Both
 * Write overloads go through Append, which fills a buffer and calls Flush whenever it is full, and
 * CheckWrite turns a short write into an error. Commit must come last: it flushes the remainder,
 * closes the libsndfile handle so that the header is completed, and only then commits the
 * TOutputFile, which has to outlive the writer.
 */
#include "TAudioWriter.h"

#include "Interruption.h"
#include "TAudioReader.h"
#include "TCliError.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace quillorn
{

namespace
{

// One row for each accepted extension, so several rows may share a format.
struct TExtension
{
    // Lower case without the dot; FindExtension compares exactly, so callers lower-case what the
    // user typed first.
    const char* Extension;
    int32_t Major;
    int32_t DefaultSubtype; // 0: chosen by the input and the data
    bool PipeWritable;      // libsndfile can write it without seeking back
};

// Row order matters: where rows share a format, the first gives the name used by ExtensionOfFormat
// and PipeTypes, so "wav" must stay before "wave" and "aiff" before "aif".
constexpr TExtension Extensions[] = {
    {"wav", SF_FORMAT_WAV, 0, false},
    {"wave", SF_FORMAT_WAV, 0, false},
    {"flac", SF_FORMAT_FLAC, 0, true},
    {"aiff", SF_FORMAT_AIFF, 0, false},
    {"aif", SF_FORMAT_AIFF, 0, false},
    {"aifc", SF_FORMAT_AIFF, 0, false},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, true},
    {"caf", SF_FORMAT_CAF, 0, false},
    {"au", SF_FORMAT_AU, 0, true},
    {"snd", SF_FORMAT_AU, 0, true},
    {"w64", SF_FORMAT_W64, 0, false},
    {"rf64", SF_FORMAT_RF64, 0, false},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, true},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown or
// empty extension.
const TExtension* FindExtension(const std::string& ext)
{
    for (const TExtension& e : Extensions)
        if (ext == e.Extension)
            return &e;
    return nullptr;
}

// The input's type as an extension, for outputs whose name cannot tell.
std::string ExtensionOfFormat(int32_t format)
{
    const int32_t major = format & SF_FORMAT_TYPEMASK;
    const int32_t subtype = format & SF_FORMAT_SUBMASK;
    // Ogg is settled by its codec, since the table has two types with this major format and the
    // loop below would answer "ogg" for Opus as well.
    if (major == SF_FORMAT_OGG)
        return subtype == SF_FORMAT_OPUS ? "opus" : "ogg";
    // WAVEX has no row of its own, so without this such an input would yield no extension.
    if (major == SF_FORMAT_WAVEX)
        return "wav";
    for (const TExtension& e : Extensions)
        if (e.Major == major)
            return e.Extension;
    // Empty makes ResolveType report that there is no extension and ask for --type.
    return std::string();
}

// The types a pipe can take, each named once.
std::string PipeTypes()
{
    std::string s;
    for (const TExtension& e : Extensions)
    {
        // Looks only at the rows before e, which works because e refers into the array itself. The
        // subtype is compared too, so "oga" is dropped as a repeat of "ogg" while "opus" stays;
        // the result is "flac, ogg, opus, au, mp3".
        const bool alias = std::any_of(Extensions, &e,
                                       [&](const TExtension& earlier) {
                                           return earlier.Major == e.Major &&
                                                  earlier.DefaultSubtype == e.DefaultSubtype;
                                       });
        if (e.PipeWritable && !alias)
            s += (s.empty() ? "" : ", ") + std::string(e.Extension);
    }
    return s;
}

// Encodings that mean the same in every type that can hold them; any other
// (a lossy or type-specific codec) is never carried over.
bool PlainEncoding(int32_t subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

// Wording for EncodingNote. The common encodings are spelled out here; others take libsndfile's
// own name, and a fixed phrase stands in when it has none.
std::string EncodingName(int32_t subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit PCM";
    case SF_FORMAT_PCM_16:
        return "16-bit PCM";
    case SF_FORMAT_PCM_24:
        return "24-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_MPEG_LAYER_III:
        return "MP3";
    default:
    {
        SF_FORMAT_INFO info{};
        info.format = subtype;
        if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 &&
            info.name != nullptr)
            return info.name;
        return "its encoding";
    }
    }
}

// Asks libsndfile whether the combination is valid without opening anything. Passing is not a
// promise that the file opens: a codec may still refuse the sample rate, which OpenFailure then
// explains.
bool FormatWorks(int32_t format, int32_t channels, int32_t sampleRate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// libsndfile's reason for refusing to write a file, as what to do about it.
std::string OpenFailure(const std::string& reason, const std::string& ext, int32_t sampleRate)
{
    const std::string rate = std::to_string(sampleRate) + " Hz";
    const std::string others = "; resample the input, or write another type such as .wav or .flac";
    // This wording also contains "sample rate", so it must be tested before the general case
    // below, or the list of allowed rates would be lost. The 30 added is the length of the
    // searched phrase.
    const size_t list = reason.find("only supports sample rates of ");
    if (list != std::string::npos)
    {
        std::string rates = reason.substr(list + 30);
        while (!rates.empty() && (rates.back() == '.' || rates.back() == ' '))
            rates.pop_back();
        return "a ." + ext + " file holds only " + rates + " Hz, not " + rate + others;
    }
    if (reason.find("sample rate") != std::string::npos)
        return "a ." + ext + " file cannot hold " + rate + others;
    if (reason.find("pipe") != std::string::npos)
        return "a ." + ext + " file cannot be written to a pipe; use --type with one of " +
               PipeTypes();
    return "libsndfile cannot write this ." + ext + " file (" + reason + ")";
}

} // namespace

std::string TAudioWriter::ExtensionOf(const std::string& path)
{
    // The directory is cut off first, so a dot in it does not count: "take.1/voice" has no
    // extension. A name that starts with its only dot, such as ".wav", has none either, while
    // "a.b.WAV" gives "wav".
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

bool TAudioWriter::KnownType(const std::string& extension)
{
    return FindExtension(extension) != nullptr;
}

std::string TAudioWriter::KnownExtensions()
{
    std::string s;
    for (const TExtension& e : Extensions)
        s += (s.empty() ? "." : ", .") + std::string(e.Extension);
    return s;
}

std::string TAudioWriter::ResolveType(const TOutputFile& output, const std::string& typeOption,
                                      int32_t inputFormat)
{
    // Checked before the type, so a terminal is refused even when --type is valid.
    if (output.StandardOutput() && isatty(STDOUT_FILENO))
        throw UsageError(output.Describe() +
                         " is a terminal, which cannot take audio; send it to a file or a "
                         "program instead, for example: -o - --type flac | play -");
    std::string ext = typeOption;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext.empty() && !output.StandardOutput())
    {
        // The name given, else the name a link leads to.
        ext = ExtensionOf(output.Path());
        // The target counts only when the name itself tells nothing known: a link "out.flac"
        // leading to "x.wav" is written as FLAC.
        if (!KnownType(ext) && KnownType(ExtensionOf(output.TargetPath())))
            ext = ExtensionOf(output.TargetPath());
    }
    // Only an output without any extension falls back to the input's type; an unknown extension
    // stays and is reported below.
    if (ext.empty() && typeOption.empty() && output.Direct())
        ext = ExtensionOfFormat(inputFormat);
    const TExtension* type = FindExtension(ext);
    if (type == nullptr)
    {
        if (!typeOption.empty())
            throw UsageError("--type: '" + typeOption + "' is not an output type; use one of " +
                             KnownExtensions());
        throw UsageError(
            output.Describe() + ": " +
            (ext.empty() ? std::string("no extension") : "unknown type '." + ext + "'") +
            "; use one of " + KnownExtensions() + ", or name the type with --type");
    }
    if (output.Stream() && !type->PipeWritable)
        throw UsageError(output.Describe() + " is a pipe, and a ." + ext +
                         " file cannot be written to one (its header is completed at the end); "
                         "use --type with one of " +
                         PipeTypes() + ", or write to a file");
    return ext;
}

TAudioWriter::TAudioWriter(TOutputFile& output, const std::string& type, int32_t channels,
                           int32_t sampleRate, int32_t inputFormat, bool floatData)
    : FOutput(output), FType(type)
{
    // Looked up again because the constructor takes any string; the pointer is used throughout the
    // choice below.
    const TExtension* t = FindExtension(type);
    if (t == nullptr)
        throw UsageError(output.Describe() + ": unknown type '." + type + "'");

    // The type's own codec, else the input's encoding if it means the same
    // here, else the type's best for the data.
    const int32_t inputSubtype = inputFormat & SF_FORMAT_SUBMASK;
    // 0 stands for "nothing to keep" and is skipped in the loop, as is a DefaultSubtype of 0.
    const int32_t kept = PlainEncoding(inputSubtype) ? inputSubtype : 0;
    constexpr int32_t forFloat[] = {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16};
    constexpr int32_t forPcm16[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT};
    const int32_t* order = floatData ? forFloat : forPcm16;
    // The first candidate that works wins. For float data from an MP3 input, .wav has no default
    // and nothing kept, so it gets 32-bit float; .flac cannot hold float and gets 24-bit PCM.
    const int32_t subtypes[] = {t->DefaultSubtype, kept, order[0], order[1], order[2]};
    int32_t format = 0;
    for (int32_t subtype : subtypes)
        if (subtype != 0 && FormatWorks(t->Major | subtype, channels, sampleRate))
        {
            format = t->Major | subtype;
            break;
        }
    if (format == 0)
        throw TCliError(output.Describe() + ": a ." + type + " file cannot hold " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz; write another type such as .wav or .w64");
    const int32_t chosen = format & SF_FORMAT_SUBMASK;
    // No note for types with a codec of their own, where a change of encoding is expected, nor
    // when the input's subtype is 0.
    if (t->DefaultSubtype == 0 && chosen != inputSubtype && inputSubtype != 0)
        FEncodingNote = "written as " + EncodingName(chosen) + ": a ." + type +
                        " file cannot hold the input's " + EncodingName(inputSubtype);

    const int fd = output.Open();
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    errno = 0;
    // SF_FALSE leaves the descriptor open when libsndfile closes, as it belongs to the
    // TOutputFile, which is still used by Commit afterwards.
    FFile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (FFile == nullptr)
    {
        // The header is written on opening: a full disk shows here already.
        const int error = errno;
        // errno means something only when libsndfile reports a system error; other refusals
        // concern the format and go to OpenFailure.
        if (sf_error(nullptr) == SF_ERR_SYSTEM && error != 0)
            throw TCliError(output.Describe() +
                            ": writing failed: " + TOutputFile::WriteFailure(error));
        throw TCliError(output.Describe() + ": " +
                        OpenFailure(sf_strerror(nullptr), type, sampleRate));
    }
    // Without clipping, float samples beyond full scale would wrap round when converted to an
    // integer encoding.
    sf_command(FFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    FChannels = static_cast<size_t>(channels);
    // The division cannot be by zero, as libsndfile has refused fewer than one channel above. The
    // lower bound of 1 matters for very many channels: a capacity of 0 would keep Append looping
    // without progress.
    FChunkCapacity =
        std::clamp<int64_t>(TAudioReader::ChunkSamples / channels, 1, TAudioReader::ChunkFrames);
}

TAudioWriter::~TAudioWriter()
{
    if (FFile == nullptr)
        return;
    // Nothing may leave a destructor as an exception, hence the catch of everything. After a
    // failed Flush the buffer already counts as empty, so the same frames are not written again
    // here.
    if (FOutput.Direct() && !Interrupted())
        try
        {
            Flush();
        }
        catch (...)
        {
            // The run fails for its own reason already.
        }
    sf_close(FFile);
}

template <class T> void TAudioWriter::Append(std::vector<T>& chunk, const T* data, int64_t frames)
{
    // The buffer is allocated on the first write, so only the kind of sample in use takes memory,
    // and Flush can tell the kind by which buffer is filled.
    if (chunk.empty())
        chunk.resize(static_cast<size_t>(FChunkCapacity) * FChannels);
    while (frames > 0)
    {
        // Takes what still fits. With a capacity of 1000 and 900 frames collected, a write of 250
        // copies 100, flushes, and leaves 150 in the buffer.
        const int64_t n = std::min(frames, FChunkCapacity - FChunkFrames);
        std::copy_n(data, static_cast<size_t>(n) * FChannels,
                    chunk.data() + static_cast<size_t>(FChunkFrames) * FChannels);
        FChunkFrames += n;
        data += static_cast<size_t>(n) * FChannels;
        frames -= n;
        if (FChunkFrames == FChunkCapacity)
            Flush();
    }
}

void TAudioWriter::Write(const float* data, int64_t frames)
{
    Append(FFloatChunk, data, frames);
}

void TAudioWriter::Write(const int16_t* data, int64_t frames)
{
    Append(FShortChunk, data, frames);
}

void TAudioWriter::Flush()
{
    const int64_t frames = FChunkFrames;
    if (frames == 0)
        return;
    // Emptied first: frames that failed are not offered again.
    FChunkFrames = 0;
    // Cleared so that CheckWrite does not blame an error left by some earlier call.
    errno = 0;
    CheckWrite(FFloatChunk.empty() ? sf_writef_short(FFile, FShortChunk.data(), frames)
                                   : sf_writef_float(FFile, FFloatChunk.data(), frames),
               frames);
}

void TAudioWriter::CheckWrite(int64_t written, int64_t frames)
{
    if (written == frames)
        return;
    // Saved before any other call can change it.
    const int error = errno;
    // Comes first, since a signal may itself cut a write short and would otherwise be reported as
    // a disk or encoder failure.
    if (Interrupted())
        throw TCliError("interrupted");
    if (error != 0 || sf_error(FFile) == SF_ERR_SYSTEM)
        throw TCliError(FOutput.Describe() +
                        ": writing failed: " + TOutputFile::WriteFailure(error != 0 ? error : EIO));
    const std::string reason = sf_error(FFile) != SF_ERR_NO_ERROR
                                   ? std::string(" (") + sf_strerror(FFile) + ")"
                                   : std::string();
    throw TCliError(FOutput.Describe() + ": writing failed: the ." + FType +
                    " encoder refused the data" + reason);
}

void TAudioWriter::Commit()
{
    Flush();
    errno = 0;
    sf_write_sync(FFile);
    const int closed = sf_close(FFile);
    // Cleared even when closing failed, because the handle is gone either way and the destructor
    // would close it a second time.
    FFile = nullptr;
    if (closed != 0)
    {
        const int error = errno;
        throw TCliError(
            FOutput.Describe() + ": completing the file failed: " +
            (error != 0 ? TOutputFile::WriteFailure(error) : std::string(sf_error_number(closed))));
    }
    // Reached only when every step before succeeded; an exception above leaves the output
    // uncommitted.
    FOutput.Commit();
}

} // namespace quillorn
