#include "TMidiRecorder.h"

#include "TEffectEngine.h"
#include "engine/tNoteFollower.h"
#include "engine/tQuillorn.h"
#include "platform/core/ScopedFloatMode.h"

#include <algorithm>

namespace quillorn
{

namespace
{
// The spectral stage's output lags its input by this many samples at rate
// factor 1.
constexpr int32_t SpectralLag = 640;
} // namespace

TMidiRecorder::TMidiRecorder(const tNoteFollowerSettings& settings, bool align)
    : FFollower(std::make_unique<tNoteFollower>(settings)), FAlign(align)
{
}

TMidiRecorder::~TMidiRecorder() = default;

void TMidiRecorder::Block(const TEffectEngine& engine, int64_t start)
{
    ScopedFloatMode mode;
    const tQuillorn& fx = engine.Effect();
    if (FLatency < 0)
    {
        // The analysis collects blocks of the block length, as render does
        // with its default host blocks, so its output is one block late; the
        // spectral stage adds its lag. The settings do not change during an
        // analysis.
        const bool morph = fx.Params().Typed<piVcdrBlend>() > 1e-20f;
        FLatency = FAlign ? 0 : fx.BlockLength() + (morph ? SpectralLag * fx.RateFactor() : 0);
        FSampleRate = fx.GetSampleRate();
    }
    FFollower->Feed(tNoteFollower::LastBlockOf(fx, start, FLatency));
    TakeBefore(start + fx.BlockLength() + FLatency);
}

void TMidiRecorder::Finish(const TEffectEngine&, int64_t length)
{
    FEnd = length + std::max(FLatency, 0);
    FFollower->Stop(FEnd);
    TakeBefore(INT64_MAX);
}

int32_t TMidiRecorder::NoteCount() const noexcept
{
    int32_t n = 0;
    for (const tMidiEvent& e : FEvents)
        n += e.Kind() == tMidiEvent::NoteOn && e.Data[2] > 0 ? 1 : 0;
    return n;
}

void TMidiRecorder::TakeBefore(int64_t before)
{
    tMidiEvent e;
    while (FFollower->Take(before, e))
        FEvents.push_back(e);
}

} // namespace quillorn
