#pragma once
// One effect created through the library's exports, driven in the order a
// host uses: create, set the format, start, transform blocks, stop, free.
// Parameters may be sent at any time in between. The effect is freed when the
// instance is destroyed. Thread: one thread at a time.

#include "QuillornLibrary.h"
#include "TStreamedEffect.h"

#include <cstdint>
#include <string>

namespace quillorn
{

class TEffectInstance : public TStreamedEffect
{
public:
    explicit TEffectInstance(const TQuillornExports& api);
    ~TEffectInstance() override;
    TEffectInstance(const TEffectInstance&) = delete;
    TEffectInstance& operator=(const TEffectInstance&) = delete;

    // Builds the WAVEFORMATEX record of a format: float (tag 3, 32 bits) or
    // 16-bit integer PCM (tag 1).
    static TWaveFormatEx WaveFormat(bool floatData, int32_t channels, int32_t sampleRate);

    bool Accepts(const TWaveFormatEx& format) const;
    // Checks the format with the effect and sets it; throws a TCliError if
    // the effect refuses it.
    void SetFormat(const TWaveFormatEx& format) override;

    void SetParameter(int32_t index, float value) override;
    float GetParameter(int32_t index) const override;

    void Start() override;
    // Processes frames interleaved frames in place, in the format set.
    void Transform(void* data, int32_t frames) override;
    void Stop() override;

    QuillornEffect Handle() const noexcept { return FEffect; }

private:
    const TQuillornExports& FApi;
    QuillornEffect FEffect = 0;
    bool FStarted = false;
};

} // namespace quillorn
