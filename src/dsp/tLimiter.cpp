/*
 * Prepares a limiter's derived settings and runs its block form. The constructor fixes the clip
 * knee, then ConfigureForRate derives what depends on the sample rate. Process picks one of four
 * ProcessIn instantiations, which moves the gain and smoother state into a tStep, works through
 * the samples chunk by chunk in place, and writes the state back after the last chunk.
 */
#include "dsp/tLimiter.h"

#include "platform/core/Rounding.h"
#include "platform/core/ScopedFloatMode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace quillorn
{

tLimiter::tLimiter(int32_t sampleRate, float threshold, float releaseTime, float smoothingCutoff,
                   float clipLevel, bool linearRelease) noexcept
    : FSampleRate(sampleRate), FThreshold(threshold), FReleaseTime(releaseTime),
      FSmoothingCutoff(smoothingCutoff), FClipLevel(clipLevel),
      FSmoothing(double(smoothingCutoff) > 1e-6), FSoftClip(double(clipLevel) > 1e-6),
      FLinearRelease(linearRelease)
{
    // The quotient's rounding is monotonic in y, so every magnitude up to the
    // largest with |y / clipLevel| <= 0.8 stays below the knee. The quotients
    // are rounded as the processing rounds them, whatever mode the caller
    // constructs the limiter in.
    FClipKnee = std::numeric_limits<float>::infinity();
    if (FSoftClip)
    {
        ScopedFloatMode mode;
        FClipKnee = 0.8f * FClipLevel;
        // 0.8f * FClipLevel may round upwards, so the knee steps down one float at a time until
        // its own quotient passes the test. With a clip level of 1 the quotient is 0.8f itself and
        // the loop doesn't run.
        while (FClipKnee > 0.0f && std::fabs(FClipKnee / FClipLevel) > 0.8f)
            FClipKnee = std::nextafter(FClipKnee, 0.0f);
    }
    ConfigureForRate();
}

void tLimiter::ConfigureForRate() noexcept
{
    // Recovery steps per unit of gain: 48000 Hz and a release of 0.5 give 24000, so a remaining
    // difference of 0.25 takes 6000 steps.
    FStepScale = double(FSampleRate) * double(FReleaseTime);
    // A float's 24 significant bits times a 29-bit rate fill the 53 bits of a double, hence the
    // bound.
    FExactScale = std::fabs(double(FSampleRate)) <= 0x1p29;
    if (FSmoothing)
        FFilter.SetParams(FSampleRate, ftLowPass, FSmoothingCutoff, 1.0f, 0.0f);
    // New coefficients can move the smoother's fixed point, so the shortcut that returns the old
    // Y1 must not be taken until a full step has confirmed rest again.
    FSettled = false;
}

void tLimiter::SetSampleRate(int32_t sampleRate) noexcept
{
    FSampleRate = sampleRate;
    ConfigureForRate();
}

void tLimiter::Process(float* x, int32_t n, float inputGain) noexcept
{
    if (FSmoothing)
    {
        if (FLinearRelease)
            ProcessIn<true, true>(x, n, inputGain);
        else
            ProcessIn<false, true>(x, n, inputGain);
    }
    else if (FLinearRelease)
        ProcessIn<true, false>(x, n, inputGain);
    else
        ProcessIn<false, false>(x, n, inputGain);
}

template <bool Linear, bool Smoothing>
void tLimiter::ProcessIn(float* x, int32_t n, float inputGain) noexcept
{
    // Three passes over stretches of Chunk samples: targets (independent per
    // sample), the gain and smoother recursions with their state in locals,
    // then the products and clip tests (independent again). Every sample
    // takes the operations of Process(float) in the same order.
    constexpr int32_t Chunk = 256;
    // Holds the targets after the first pass and the smoothed gains after the second. The
    // alignment serves the aligned loads and stores below; x itself may be unaligned.
    alignas(16) float gains[Chunk];
    const __m128 scale = _mm_set1_ps(inputGain);
    const __m128 threshold = _mm_set1_ps(FThreshold);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 clipLevel = _mm_set1_ps(FClipLevel);
    const __m128 knee = _mm_set1_ps(0.8f);

    tStep<Linear, Smoothing> step(*this, inputGain);

    for (int32_t start = 0; start < n; start += Chunk)
    {
        const int32_t m = std::min(Chunk, n - start);
        float* v = x + start;

        int32_t i = 0;
        for (; m - i >= 4; i += 4)
        {
            const __m128 s = _mm_mul_ps(scale, _mm_loadu_ps(v + i));
            _mm_storeu_ps(v + i, s);
            const __m128 magnitude = _mm_and_ps(s, magnitudeMask);
            const __m128 above = _mm_cmpgt_ps(magnitude, threshold);
            // A silent lane divides by zero here, but the mask discards that quotient and picks 1.
            // With a threshold of 0.5, a magnitude of 0.8 gives 0.625.
            const __m128 limited = _mm_div_ps(threshold, magnitude);
            _mm_store_ps(gains + i,
                         _mm_or_ps(_mm_and_ps(above, limited), _mm_andnot_ps(above, one)));
        }
        for (; i < m; ++i)
        {
            v[i] = inputGain * v[i];
            gains[i] = TargetOf(std::fabs(v[i]));
        }

        for (i = 0; i < m; ++i)
            gains[i] = step.Gain(gains[i]);

        for (i = 0; m - i >= 4; i += 4)
        {
            const __m128 y = _mm_mul_ps(_mm_loadu_ps(v + i), _mm_load_ps(gains + i));
            _mm_storeu_ps(v + i, y);
            if (!FSoftClip)
                continue;
            const __m128 ratio = _mm_and_ps(_mm_div_ps(y, clipLevel), magnitudeMask);
            const int over = _mm_movemask_ps(_mm_cmpgt_ps(ratio, knee));
            // One bit per lane: 5 means lanes 0 and 2 are over the knee. ClipCurve reads y back
            // from v, so the store above has to come first.
            if (over != 0)
                for (int32_t lane = 0; lane < 4; ++lane)
                    if ((over >> lane) & 1)
                        v[i + lane] = ClipCurve(v[i + lane], FClipLevel);
        }
        for (; i < m; ++i)
        {
            float y = v[i] * gains[i];
            if (FSoftClip && std::fabs(y / FClipLevel) > 0.8f)
                y = ClipCurve(y, FClipLevel);
            v[i] = y;
        }
    }

    step.StoreTo(*this);
}

} // namespace quillorn
