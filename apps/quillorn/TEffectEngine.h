#pragma once
// The engine's effect class, linked into the program and driven directly
// rather than through the exports, for what only it can tell or take: its
// block length, the control points of its last processed block, and the
// choice of pitch detector, which lies outside the parameters the exports
// carry. Every call runs in the library's floating-point mode. Thread: one
// thread at a time.
//
// This is the program's only way into its linked copy of the engine, and it
// never loads the plug-in library: a command uses either this or the
// library's exports, so that each command sees one copy of the library's
// globals.

#include "TStreamedEffect.h"
#include "engine/tControlPoint.h"
#include "host/QuillornExports.h"

#include <cstdint>
#include <memory>

namespace quillorn
{

class tQuillorn;

class TEffectEngine : public TStreamedEffect
{
public:
    TEffectEngine();
    ~TEffectEngine() override;
    TEffectEngine(const TEffectEngine&) = delete;
    TEffectEngine& operator=(const TEffectEngine&) = delete;

    void SetParameter(int32_t index, float value) override;
    float GetParameter(int32_t index) const override;
    void SetFormat(const TWaveFormatEx& format) override;
    void Start() override;
    // frames interleaved frames in place, in the format set.
    void Transform(void* data, int32_t frames) override;
    void Stop() override;

    // The robust pitch detector instead of the one ZCrossings picks.
    void SetRobustDetector(bool robust);

    int32_t BlockLength() const;
    // The points of the last processed block are 1..PointCount(); their
    // positions count from the start of that block.
    int32_t PointCount() const;
    const tControlPoint& ControlPoint(int32_t i) const;
    // The engine itself, for what follows its analysis (TMidiRecorder).
    const tQuillorn& Effect() const noexcept { return *FEngine; }

private:
    std::unique_ptr<tQuillorn> FEngine;
};

} // namespace quillorn
