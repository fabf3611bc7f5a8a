// tQuillorn: the spectral morphing and vocoder stage. In a band of bins chosen
// by the morphing settings the oscillator spectrum takes on the input's
// spectral envelope, optionally shifted, blended with the untouched spectrum.

#include "dsp/FrequencyAnalysis.h"
#include "engine/TBandMagnitudes.h"
#include "engine/tMorphBand.h"
#include "engine/tQuillorn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillorn
{

namespace
{

// The same bits (so that -0 and NaN settings are told apart as values are).
template <class T> bool SameBits(T x, T y) noexcept
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

} // namespace

void tQuillorn::MorphSpectrum(tSmartBuffer& block, const tBlockSnapshot& snap)
{
    const int32_t n = block.Length();
    const int32_t S = FSynthChannel.FrameSize();
    const int32_t half = S / 2;
    const float blend = snap.Blend;
    const float drive = snap.Drive;
    const int32_t envelopeWidth = 5 * FRateFactor;
    const int32_t frames = std::min(FCalculator.FrameCount(), ControlPointCapacity - 1);
    const bool slidingEnvelope = TBandMagnitudes::Fits(envelopeWidth);
    tMorphBand band;
    float bandPosition = 0.0f;
    float bandWidth = 0.0f;
    float bandShift = 0.0f;

    // v / half. The frame sizes are powers of two, and dividing by a power of
    // two gives the same float as multiplying by its reciprocal (both round
    // the same number), so the division becomes a product where it can.
    const float halfF = static_cast<float>(half);
    const bool powerOfTwo = half > 0 && (half & (half - 1)) == 0;
    const float halfReciprocal = 1.0f / halfF;
    auto overHalf = [=](float v) { return powerOfTwo ? v * halfReciprocal : v / halfF; };

    for (int32_t f = 1; f <= frames; ++f)
    {
        FSynthChannel.LoadFrame(FCalculator, f, FSynthBlock, false);
        FInputChannel.LoadFrame(FCalculator, f, FVocoderInput, false);
        float* Y = FSynthChannel.Data().Left();
        const float* X = FInputChannel.Data().Left();
        RealFFT(Y, half, 1);
        RealFFT(FInputChannel.Data().Left(), half, 1);

        // The band, in bins; the settings are read again for every frame, and
        // the band is worked out again when one of them has changed.
        const float position = FParams.MorphDrive().Value();
        const float width = FParams.MorphPos().Value();
        const float shift = FParams.MorphWidth().Scaled();
        if (f == 1 || !SameBits(position, bandPosition) || !SameBits(width, bandWidth) ||
            !SameBits(shift, bandShift))
        {
            band = tMorphBand::Compute(S, SampleRate, position, width, shift);
            bandPosition = position;
            bandWidth = width;
            bandShift = shift;
        }
        const int32_t bLo = band.Low;
        const int32_t bHi = band.High;
        const int32_t e = band.Shift;
        const int32_t ramp = band.Ramp;
        TBandMagnitudes envelope(X, half, envelopeWidth);
        for (int32_t i = bLo; i <= bHi; ++i)
        {
            const int32_t j = i + e;
            if (j < 0 || j > half)
                continue;
            // A ramp that rounds to 0 has no slope: the first bin takes full weight.
            float r = i <= bLo + ramp && ramp > 0
                          ? static_cast<float>(i - bLo) / static_cast<float>(ramp)
                          : 1.0f;
            r *= blend;
            const float u = 1.0f - r;
            const float env =
                slidingEnvelope ? envelope.At(i) : BandMagnitude(X, half, i, envelopeWidth);
            const float g = overHalf(1024.0f * drive * env);
            float& re = Y[2 * j];
            float& im = Y[2 * j + 1];
            re = re * u + 1e-20f + g * re * r;
            im = im * u + 1e-20f + g * im * r;
            const float m = overHalf(BandMagnitude(Y, half, j, 0));
            if (m > 0.3f)
            {
                const float scale = 0.3f / m;
                re *= scale;
                im *= scale;
            }
        }
        const float above = 1.0f - blend;
        for (int32_t j = std::max(bHi + e + 1, 0); j <= half; ++j)
        {
            Y[2 * j] *= above;
            Y[2 * j + 1] *= above;
        }

        RealFFT(Y, half, -1);
        FSynthChannel.ScaleFrame(true, 1, 1.0f);
        FSynthChannel.WriteFrame(FCalculator, f, block, 2);
    }

    // A block one sample longer than a multiple of the hop ends one sample
    // after the last frame's span, and that sample still holds the filtered
    // input. It gets the last frame's next sample, which follows the span at
    // the same lag, so the synthesis runs on to the block's end.
    if (frames > 0)
    {
        const int32_t V = FSynthChannel.Overlap();
        const int32_t F = FSynthChannel.FadeLength();
        const int32_t spanStart = frames == 1 ? 0 : FCalculator.CarryStart(frames - 1) + V;
        const int32_t spanEnd = spanStart + (S - V);
        if (spanEnd < n)
            block.LoadFrom(FSynthChannel.Data(), F + (S - V), n - spanEnd, spanEnd, false);
    }
}

} // namespace quillorn
