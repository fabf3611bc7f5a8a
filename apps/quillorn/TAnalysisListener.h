#pragma once
// What follows an analysis block by block: told after every block the
// analysis engine has processed, and once when the input has ended. Thread:
// the analysis's.

#include <cstdint>

namespace quillorn
{

class TEffectEngine;

class TAnalysisListener
{
public:
    virtual ~TAnalysisListener() = default;
    // The engine has processed the block that starts at sample start of the
    // input (its control points are the block's).
    virtual void Block(const TEffectEngine& engine, int64_t start) = 0;
    // The input ended after length samples.
    virtual void Finish(const TEffectEngine& engine, int64_t length) = 0;
};

} // namespace quillorn
