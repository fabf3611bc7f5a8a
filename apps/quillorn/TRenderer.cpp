#include "TRenderer.h"

#include "EffectTiming.h"
#include "Interruption.h"
#include "TAudioReader.h"
#include "TAudioWriter.h"
#include "TCliError.h"
#include "TEffectInstance.h"
#include "TLevelMeter.h"
#include "TProgress.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
        const float scaled = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
        return static_cast<int16_t>(std::isnan(scaled) ? 0 : std::lrint(scaled));
    }
}

} // namespace

TRenderer::TRenderer(const TQuillornExports& api, const TOptions& options,
                     std::vector<TParameterWrite> writes)
    : FApi(api), FOptions(options), FWrites(std::move(writes))
{
}

void TRenderer::CheckDistinct(const std::string& input, const std::string& output)
{
    struct stat in
    {
    };
    struct stat out
    {
    };
    if (stat(output.c_str(), &out) != 0)
        return;
    if (S_ISDIR(out.st_mode))
        throw UsageError("output '" + output + "' is a folder; give a file name");
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw UsageError("output '" + output + "' is the input file '" + input +
                         "'; give another output file");
}

TRenderResult TRenderer::Run()
{
    if (TAudioWriter::MajorFormatFor(FOptions.Output) == 0)
        throw UsageError("output '" + FOptions.Output + "': unknown file type; use one of " +
                         TAudioWriter::KnownExtensions());
    CheckDistinct(FOptions.Input, FOptions.Output);

    const auto start = std::chrono::steady_clock::now();
    TAudioReader reader(FOptions.Input);
    const bool floatData = FOptions.SampleFormat == smpFloat32;

    TEffectInstance effect(FApi);
    for (const TParameterWrite& w : FWrites)
        effect.SetParameter(w.Index, w.Value);
    // The effect takes one or two channels and only ever hears the first;
    // wider files give it their first channel alone.
    const int32_t effectChannels = reader.Channels() <= 2 ? reader.Channels() : 1;
    effect.SetFormat(TEffectInstance::WaveFormat(floatData, effectChannels, reader.SampleRate()));

    TAudioWriter writer(FOptions.Output, reader.Channels(), reader.SampleRate(),
                        reader.Format() & SF_FORMAT_SUBMASK, floatData);
    TRenderResult result;
    result.SampleRate = reader.SampleRate();
    result.Channels = reader.Channels();
    TLevelMeter meter;
    {
        TProgress progress("rendering", reader.DeclaredFrames());
        effect.Start();
        if (floatData)
            Stream<float>(reader, effect, writer, meter, progress, result);
        else
            Stream<int16_t>(reader, effect, writer, meter, progress, result);
        effect.Stop();
    }
    writer.Commit();
    result.Peak = meter.Peak();
    result.Rms = meter.Rms();
    result.WallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

template <class T>
void TRenderer::Stream(TAudioReader& reader, TEffectInstance& effect, TAudioWriter& writer,
                       TLevelMeter& meter, TProgress& progress, TRenderResult& result)
{
    const int32_t block = FOptions.BlockFrames;
    const int32_t fileChannels = reader.Channels();
    const bool spread = fileChannels > 2;
    std::vector<float> readData(static_cast<size_t>(block) * static_cast<size_t>(fileChannels));
    std::vector<T> fileData(readData.size());
    std::vector<T> effectData(spread ? static_cast<size_t>(block) : 0);
    int64_t skip = 0;

    // Runs one host block of n frames, already in fileData, through the
    // effect and writes what is not skipped.
    auto process = [&](int64_t n)
    {
        T* data = fileData.data();
        if (spread)
        {
            for (int64_t i = 0; i < n; ++i)
                effectData[static_cast<size_t>(i)] =
                    fileData[static_cast<size_t>(i * fileChannels)];
            data = effectData.data();
        }
        effect.Transform(data, static_cast<int32_t>(n));
        if (spread)
            for (int64_t i = 0; i < n; ++i)
                for (int32_t c = 0; c < fileChannels; ++c)
                    fileData[static_cast<size_t>(i * fileChannels + c)] =
                        effectData[static_cast<size_t>(i)];
        const int64_t dropped = std::min(skip, n);
        skip -= dropped;
        const T* kept = fileData.data() + dropped * fileChannels;
        const int64_t keptFrames = n - dropped;
        for (int64_t i = 0; i < keptFrames * fileChannels; ++i)
            meter.Add(kept[i]);
        writer.Write(kept, keptFrames);
        result.Frames += keptFrames;
    };

    bool first = true;
    int64_t read = 0;
    for (;;)
    {
        if (Interrupted())
            throw TCliError("interrupted; nothing was written to '" + FOptions.Output + "'");
        const int64_t n = reader.Read(readData.data(), block);
        if (n == 0)
            break;
        for (int64_t i = 0; i < n * fileChannels; ++i)
            fileData[static_cast<size_t>(i)] = FromFloat<T>(readData[static_cast<size_t>(i)]);
        if (first && FOptions.Align)
            // The spectral stage runs while its blend is above 0.
            result.Latency = EffectLatency(reader.SampleRate(), static_cast<int32_t>(n),
                                           effect.GetParameter(14) > 1e-20f);
        if (first)
            skip = result.Latency;
        first = false;
        read += n;
        process(n);
        progress.Update(read);
    }
    reader.CheckComplete();

    // What the effect still holds comes out with silence fed after the end.
    for (int64_t left = result.Latency; left > 0;)
    {
        const int64_t n = std::min<int64_t>(left, block);
        std::fill(fileData.begin(), fileData.end(), T(0));
        process(n);
        left -= n;
    }
    progress.Finish();
}

std::string TRenderer::Describe(const std::string& output, const TRenderResult& r)
{
    char line[256];
    std::snprintf(line, sizeof(line),
                  ": %.3f s, %d Hz, %d ch, peak %.3f (%.1f dBFS), RMS %.3f (%.1f dBFS), "
                  "%.1fx real time",
                  r.Seconds(), r.SampleRate, r.Channels, r.Peak, TLevelMeter::Decibels(r.Peak),
                  r.Rms, TLevelMeter::Decibels(r.Rms), r.RealTimeFactor());
    return output + line;
}

} // namespace quillorn
