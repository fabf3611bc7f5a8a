/*
 * Adapts the linked engine to the TStreamedEffect interface by forwarding calls to one owned
 * object. Construction, parameter access, format setting and processing each open a
 * ScopedFloatMode that lasts for that call. The methods keep no state of their own, so the order
 * of calls is up to the caller.
 */
#include "TEffectEngine.h"

#include "TCliError.h"
#include "engine/tQuillorn.h"
#include "platform/ScopedFloatMode.h"

namespace quillorn
{

TEffectEngine::TEffectEngine()
{
    ScopedFloatMode mode;
    FEngine = std::make_unique<tQuillorn>();
}

TEffectEngine::~TEffectEngine()
{
    ScopedFloatMode mode;
    // Reset here because the member's own destruction would come after the body, when the mode has
    // already ended.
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
    // The check comes first, so a refused format throws before SetInputFormat is reached.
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

void TEffectEngine::SetRobustDetector(bool robust)
{
    FEngine->SetPitchDetector(robust ? pdRobust : pdAsParameters);
}

int32_t TEffectEngine::BlockLength() const
{
    return FEngine->BlockLength();
}

int32_t TEffectEngine::PointCount() const
{
    return FEngine->PointCount();
}

const tControlPoint& TEffectEngine::ControlPoint(int32_t i) const
{
    return FEngine->ControlPoint(i);
}

} // namespace quillorn
