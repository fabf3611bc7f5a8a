#pragma once
// The interface of a one-sample-in, one-sample-out filter. Implementations run
// on the audio thread and never allocate, lock or throw.

namespace quillorn
{

class tFilterBase
{
public:
    virtual ~tFilterBase() = default;

    // [audio] One sample in, one sample out.
    virtual float Process(float x) = 0;
    // [audio] Forgets the signal history; the design stays.
    virtual void Reset() = 0;
};

} // namespace quillorn
