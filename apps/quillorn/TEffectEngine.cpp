#include "TEffectEngine.h"

#include "TCliError.h"
#include "engine/tQuillorn.h"
#include "platform/ScopedFloatMode.h"

#include <concepts>

namespace quillorn
{

namespace
{

// Whether an engine class reports its block length and control points.
template <class E>
concept ReportsAnalysis = requires(const E& e, int32_t i)
{
    {
        e.PointCount()
        } -> std::convertible_to<int32_t>;
    {
        e.ControlPoint(i)
        } -> std::convertible_to<const tControlPoint&>;
    {
        e.BlockLength()
        } -> std::convertible_to<int32_t>;
};

template <class E> int32_t BlockLengthOf(const E& e)
{
    if constexpr (ReportsAnalysis<E>)
        return e.BlockLength();
    else
        return 0;
}

template <class E> int32_t PointCountOf(const E& e)
{
    if constexpr (ReportsAnalysis<E>)
        return e.PointCount();
    else
        return 0;
}

template <class E> const tControlPoint& ControlPointOf(const E& e, int32_t i)
{
    if constexpr (ReportsAnalysis<E>)
        return e.ControlPoint(i);
    else
    {
        static const tControlPoint none;
        (void)i;
        return none;
    }
}

} // namespace

TEffectEngine::TEffectEngine()
{
    if constexpr (!ReportsAnalysis<tQuillorn>)
        throw TCliError("analyse: the engine of this build does not report its analysis frames");
    ScopedFloatMode mode;
    FEngine = std::make_unique<tQuillorn>();
}

TEffectEngine::~TEffectEngine()
{
    ScopedFloatMode mode;
    FEngine.reset();
}

void TEffectEngine::SetParameter(int32_t index, float value)
{
    ScopedFloatMode mode;
    FEngine->SetParameter(index, value);
}

float TEffectEngine::GetParameter(int32_t index) const
{
    ScopedFloatMode mode;
    return FEngine->GetParameter(index);
}

void TEffectEngine::SetFormat(const TWaveFormatEx& format)
{
    ScopedFloatMode mode;
    if (FEngine->CheckInputFormat(&format) == 0)
        throw TCliError("the engine does not accept audio at " +
                        std::to_string(format.nSamplesPerSec) + " Hz");
    FEngine->SetInputFormat(&format);
}

void TEffectEngine::Start()
{
    ScopedFloatMode mode;
    FEngine->StartTransform();
}

void TEffectEngine::Transform(void* data, int32_t frames)
{
    ScopedFloatMode mode;
    FEngine->TransformInPlace(data, frames);
}

void TEffectEngine::Stop()
{
    ScopedFloatMode mode;
    FEngine->StopTransform();
}

int32_t TEffectEngine::BlockLength() const
{
    return BlockLengthOf(*FEngine);
}

int32_t TEffectEngine::PointCount() const
{
    return PointCountOf(*FEngine);
}

const tControlPoint& TEffectEngine::ControlPoint(int32_t i) const
{
    return ControlPointOf(*FEngine, i);
}

} // namespace quillorn
