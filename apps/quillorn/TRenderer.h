#pragma once
// The render command: streams an audio file through one effect (made by the
// library's exports, or the program's linked engine for what the exports
// cannot set), block by block as a host does, and writes the result with the
// input's sample rate and channel count. The effect hears one channel of the
// input (or their mix, TEffectInput) and its mono result goes to every
// channel. A render whose output holds a sample that is not finite fails
// rather than write it. Thread: the main thread.

#include "TOptions.h"
#include "TSettingsResolver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

class TAudioReader;
class TAudioWriter;
class TEffectInput;
class TStreamedEffect;
class TLevelMeter;
class TProgress;

struct TRenderResult
{
    int64_t Frames = 0;
    int32_t SampleRate = 0;
    int32_t Channels = 0;
    int32_t Latency = 0; // samples removed by --align
    double Peak = 0.0;   // full scale 1.0, all channels
    double Rms = 0.0;
    double WallSeconds = 0.0;
    // Further lines of the summary (what the effect heard, samples replaced,
    // the encoding written), each a sentence.
    std::vector<std::string> Notes;

    double Seconds() const { return SampleRate > 0 ? static_cast<double>(Frames) / SampleRate : 0; }
    // How many times faster than real time the render ran.
    double RealTimeFactor() const { return WallSeconds > 0 ? Seconds() / WallSeconds : 0; }
};

class TRenderer
{
public:
    // The effect is fresh: no format set, not started.
    TRenderer(TStreamedEffect& effect, const TOptions& options,
              std::vector<TParameterWrite> writes);

    // Throws a TCliError on any failure; the output file then does not exist
    // (or keeps its earlier content).
    TRenderResult Run();

    // The summary printed after a render: one line, then the notes indented.
    static std::string Describe(const std::string& output, const TRenderResult& result);

    // Refuses an output that is the input itself, however it is named (the
    // same file through another path, a link).
    static void CheckDistinct(const std::string& input, const std::string& output);

private:
    template <class T>
    void Stream(TAudioReader& reader, TEffectInput& input, TStreamedEffect& effect,
                TAudioWriter& writer, TLevelMeter& meter, TProgress& progress,
                TRenderResult& result);

    TStreamedEffect& FEffect;
    const TOptions& FOptions;
    std::vector<TParameterWrite> FWrites;
};

} // namespace quillorn
