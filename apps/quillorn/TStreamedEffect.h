#pragma once
// An effect the render command streams audio through, driven as a host
// drives it: parameters, the format, start, blocks, stop. Two kinds: one made
// through the plug-in library's exports (TEffectInstance), and the program's
// linked engine (TEffectEngine), which alone can take the settings that lie
// outside the exports, such as the robust pitch detector. Thread: one thread
// at a time.

#include "host/QuillornExports.h"

#include <cstdint>

namespace quillorn
{

class TStreamedEffect
{
public:
    virtual ~TStreamedEffect() = default;

    virtual void SetParameter(int32_t index, float value) = 0;
    virtual float GetParameter(int32_t index) const = 0;
    // Checks the format with the effect and sets it; throws a TCliError if
    // the effect refuses it.
    virtual void SetFormat(const TWaveFormatEx& format) = 0;
    virtual void Start() = 0;
    // Processes frames interleaved frames in place, in the format set.
    virtual void Transform(void* data, int32_t frames) = 0;
    virtual void Stop() = 0;
};

} // namespace quillorn
