/*
 * Runs an audio file through the effect and writes the result with the input's channel count and
 * rate. Run checks the paths, sets up reader, effect and writer, and picks the sample type; Stream
 * then moves the audio block by block, feeding one channel in and copying the effect's output to
 * every file channel. With alignment, the effect's latency is dropped from the front and made up
 * with silence at the end, so the length is kept. Errors travel as exceptions, so the output is
 * committed only after the whole stream has passed.
 */
#include "TRenderer.h"

#include "EffectFacts.h"
#include "Interruption.h"
#include "TAudioReader.h"
#include "TAudioWriter.h"
#include "TCliError.h"
#include "TEffectInput.h"
#include "TEffectInstance.h"
#include "TLevelMeter.h"
#include "TOutputFile.h"
#include "TProgress.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace quillorn
{

namespace
{

// A sample read from the file in the effect's format. 16-bit samples are
// value * 32768, the inverse of how 16-bit files are read, so that their
// samples reach the effect unchanged; beyond full scale they are clipped.
template <class T> T FromFloat(float x) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return x;
    else
    {
        // 0.5 becomes 16384, while 1.0 would be 32768 and is clipped to 32767, the largest 16-bit
        // value.
        const float scaled = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
        // NaN passes through the clamp and has no integer value, so it becomes silence.
        return static_cast<int16_t>(std::isnan(scaled) ? 0 : std::lrint(scaled));
    }
}

} // namespace

TRenderer::TRenderer(TStreamedEffect& effect, const TOptions& options,
                     std::vector<TParameterWrite> writes)
    : FEffect(effect), FOptions(options), FWrites(std::move(writes))
{
}

// Guards against overwriting the input while it is being read. Device and inode numbers are
// compared instead of names, so links and different spellings of one file are caught. An output
// that does not exist yet cannot be the input and passes.
void TRenderer::CheckDistinct(const std::string& input, const std::string& output)
{
    struct stat in
    {
    };
    struct stat out
    {
    };
    if (output == "-" || stat(output.c_str(), &out) != 0)
        return;
    if (S_ISDIR(out.st_mode))
        throw UsageError("output '" + output + "' is a folder; give a file name");
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw UsageError("output '" + output + "' is the input file '" + input +
                         "'; give another output file");
}

TRenderResult TRenderer::Run()
{
    CheckDistinct(FOptions.Input, FOptions.Output);
    TOutputFile output(FOptions.Output, "output");
    // A type that cannot be found from the name is refused before any work.
    if (!FOptions.Type.empty() || !output.Direct())
        TAudioWriter::ResolveType(output, FOptions.Type, 0);

    // The measured time includes opening the files and setting up the effect, not just the
    // streaming.
    const auto start = std::chrono::steady_clock::now();
    TAudioReader reader(FOptions.Input);
    TEffectInput input(FOptions, reader.Channels());
    if (const std::string advice = SampleRateAdvice(reader.SampleRate());
        !advice.empty() && !FOptions.Quiet)
        std::fprintf(stderr, "quillorn: %s\n", advice.c_str());
    const bool floatData = FOptions.SampleFormat == smpFloat32;

    TStreamedEffect& effect = FEffect;
    // Parameters go in before the format is set and the effect started, in list order.
    for (const TParameterWrite& w : FWrites)
        effect.SetParameter(w.Index, w.Value);
    // The effect only ever hears one channel: it is given the one chosen.
    effect.SetFormat(TEffectInstance::WaveFormat(floatData, 1, reader.SampleRate()));

    // Resolved again now that the input's format is known; the earlier call had only 0 to pass for
    // it.
    const std::string type = TAudioWriter::ResolveType(output, FOptions.Type, reader.Format());
    TAudioWriter writer(output, type, reader.Channels(), reader.SampleRate(), reader.Format(),
                        floatData);
    TRenderResult result;
    result.SampleRate = reader.SampleRate();
    result.Channels = reader.Channels();
    TLevelMeter meter;
    {
        // The inner scope ends the bar's life before the results are gathered, and erases it when
        // streaming throws.
        TProgress progress("rendering", reader.DeclaredFrames(), !FOptions.Quiet);
        effect.Start();
        // The template type must match the format given to the effect above, since Transform
        // receives the raw buffer.
        if (floatData)
            Stream<float>(reader, input, effect, writer, meter, progress, result);
        else
            Stream<int16_t>(reader, input, effect, writer, meter, progress, result);
        effect.Stop();
    }
    // An exception before this point skips the commit, so an earlier output file is not replaced
    // by half a render.
    writer.Commit();
    result.Peak = meter.Peak();
    result.Rms = meter.Rms();
    result.WallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string detector =
        FOptions.RobustDetector ? "pitch detector: robust (the program's own engine)" : "";
    // Empty texts mean there is nothing to report and are left out.
    for (const std::string& note : {input.Describe(), input.SilenceHint(), input.NonFiniteNote(),
                                    writer.EncodingNote(), detector})
        if (!note.empty())
            result.Notes.push_back(note);
    return result;
}

template <class T>
void TRenderer::Stream(TAudioReader& reader, TEffectInput& input, TStreamedEffect& effect,
                       TAudioWriter& writer, TLevelMeter& meter, TProgress& progress,
                       TRenderResult& result)
{
    // All buffers are allocated once for a full block. The separate mono buffer exists only for
    // 16-bit data, which needs converting, and the interleaved one only for several channels: 512
    // stereo frames take 1024 samples.
    const size_t block = static_cast<size_t>(FOptions.BlockFrames);
    const size_t fileChannels = static_cast<size_t>(reader.Channels());
    std::vector<float> readData(block * fileChannels);
    std::vector<float> heard(std::is_same_v<T, float> ? 0 : block);
    std::vector<T> effectData(block);
    std::vector<T> fileData(fileChannels > 1 ? block * fileChannels : 0);
    // Output samples still to be dropped. It is shared by all calls of the lambda below, because
    // the latency can span several blocks.
    int64_t skip = 0;

    // Runs one host block of n frames, already in effectData, through the
    // effect and writes what is not skipped to every channel.
    auto process = [&](size_t n)
    {
        // The effect works in place: its output replaces the input in effectData.
        effect.Transform(effectData.data(), static_cast<int32_t>(n));
        if constexpr (std::is_same_v<T, float>)
        {
            // A first pass without branches finds whether any sample is bad.
            uint32_t bad = 0;
            // Comparisons with NaN are false, so one test against the largest float flags both NaN
            // and infinity.
            for (size_t i = 0; i < n; ++i)
                bad |= std::fabs(effectData[i]) <= std::numeric_limits<float>::max() ? 0u : 1u;
            // Runs only if the first pass found something, and locates the first bad sample for
            // the message.
            for (size_t i = 0; bad != 0 && i < n; ++i)
                if (!std::isfinite(effectData[i]))
                {
                    // Position in the written file: with 44100 frames written, i = 441 and nothing
                    // to skip, 44541 / 44100 Hz gives 1.010 s. A bad sample inside the skipped
                    // part would come out negative and is shown as 0.
                    const double at =
                        static_cast<double>(result.Frames + static_cast<int64_t>(i) - skip) /
                        reader.SampleRate();
                    char when[64];
                    std::snprintf(when, sizeof when, "%.3f s", std::max(at, 0.0));
                    throw TCliError("the effect put out a sample that is not a finite number "
                                    "(NaN or infinity) at " +
                                    std::string(when) +
                                    " of the output; the render stopped there, before "
                                    "writing it");
                }
        }
        // With 700 samples to skip and blocks of 512, the first block is dropped whole and the
        // second loses 188, keeping 324.
        const size_t dropped =
            static_cast<size_t>(std::min<int64_t>(skip, static_cast<int64_t>(n)));
        skip -= static_cast<int64_t>(dropped);
        const size_t kept = n - dropped;
        const T* out = effectData.data() + dropped;
        // Only samples that reach the file are metered, so the dropped latency does not affect
        // peak or RMS.
        meter.Add(out, kept, fileChannels);
        if (fileChannels == 1)
            writer.Write(out, static_cast<int64_t>(kept));
        else
        {
            // Each mono sample is repeated across its frame: a, b becomes a, a, b, b for stereo.
            for (size_t i = 0; i < kept; ++i)
                std::fill_n(fileData.data() + i * fileChannels, fileChannels, out[i]);
            writer.Write(fileData.data(), static_cast<int64_t>(kept));
        }
        result.Frames += static_cast<int64_t>(kept);
    };

    bool first = true;
    int64_t read = 0;
    for (;;)
    {
        if (Interrupted())
            throw TCliError("interrupted");
        // The count may fall short of a full block, so everything below uses n. Zero ends the
        // input.
        const int64_t n = reader.Read(readData.data(), static_cast<int64_t>(block));
        if (n == 0)
            break;
        if constexpr (std::is_same_v<T, float>)
            input.Take(readData.data(), n, effectData.data());
        else
        {
            input.Take(readData.data(), n, heard.data());
            for (size_t i = 0; i < static_cast<size_t>(n); ++i)
                effectData[i] = FromFloat<T>(heard[i]);
        }
        // Has to wait for the first block, because the latency depends on the number of frames it
        // really holds, which a short file makes smaller than the block size.
        if (first && FOptions.Align)
            // The spectral stage runs while its blend is above 0.
            result.Latency = EffectLatency(reader.SampleRate(), static_cast<int32_t>(n),
                                           effect.GetParameter(14) > 1e-20f);
        // Set before the first call of process, so that dropping begins with the very first output
        // sample.
        if (first)
            skip = result.Latency;
        first = false;
        read += n;
        process(static_cast<size_t>(n));
        progress.Update(read);
    }
    // Run after the reader reports its end and before the tail is flushed, so a failure here stops
    // the render short of the commit.
    reader.CheckComplete();

    // What the effect still holds comes out with silence fed after the end.
    for (int64_t left = result.Latency; left > 0;)
    {
        // A latency of 1152 with blocks of 512 is fed as 512, 512 and 128. For 10000 input frames,
        // 11152 pass through the effect, 1152 are dropped and 10000 are written.
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block)));
        // Refilled each time, because process leaves the effect's output in this buffer.
        std::fill(effectData.begin(), effectData.end(), T(0));
        process(n);
        left -= static_cast<int64_t>(n);
    }
    progress.Finish();
}

std::string TRenderer::Describe(const std::string& output, const TRenderResult& r)
{
    char line[256];
    // The fixed buffer holds only the numbers. The output name is joined as a string below, so a
    // long path is not cut off.
    std::snprintf(line, sizeof(line),
                  ": %.3f s, %d Hz, %d ch, peak %.3f (%.1f dBFS), RMS %.3f (%.1f dBFS), "
                  "%.1fx real time",
                  r.Seconds(), r.SampleRate, r.Channels, r.Peak, TLevelMeter::Decibels(r.Peak),
                  r.Rms, TLevelMeter::Decibels(r.Rms), r.RealTimeFactor());
    std::string text = (output == "-" ? std::string("standard output") : output) + line;
    for (const std::string& note : r.Notes)
        text += "\n  " + note;
    return text;
}

} // namespace quillorn
