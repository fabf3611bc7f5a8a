#include "engine/tOscillatorPair.h"

#include "engine/tSegmentPeriod.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace quillorn
{

namespace
{

// One oscillator's running state, held in locals for a run.
struct TVoice
{
    float Phase;
    float Increment;
    float Ratio;
    float Level;
    uint8_t Wave;

    explicit TVoice(const tOscillator& o) noexcept
        : Phase(o.Phase), Increment(o.Increment), Ratio(o.Ratio), Level(o.Level), Wave(o.Wave)
    {
    }
    void StoreTo(tOscillator& o) const noexcept
    {
        o.Phase = Phase;
        o.Increment = Increment;
    }
    float Advance() noexcept
    {
        Phase += Increment;
        if (Phase > 1.0f) [[unlikely]]
            Phase -= 1.0f;
        return Phase;
    }
};

// One oscillator's waveform value w, at its level, into the section's output.
template <uint8_t Mode> inline float Combine(float out, float level, float w) noexcept
{
    if constexpr (Mode == ocMixer)
        return out + level * 0.38f * w;
    else if constexpr (Mode == ocFrequencyModulation)
        return level * w;
    else if constexpr (Mode == ocRingModulation)
        return out * level * w;
    else
        return out;
}

// The combination of both oscillators for one sample: oscillator 2 first,
// then oscillator 1, accumulating into the section's output.
template <uint8_t Mode> inline float CombinedSample(TVoice& o1, TVoice& o2) noexcept
{
    float out = Mode == ocRingModulation ? 1.0f : 0.0f;
    out = Combine<Mode>(out, o2.Level, WaveValue(o2.Wave, o2.Advance()));
    float ph1 = o1.Advance();
    if constexpr (Mode == ocFrequencyModulation)
    {
        // Oscillator 2's output, in cycles, shifts oscillator 1's phase.
        ph1 += out;
        if (ph1 > 1.0f)
            ph1 -= 1.0f;
        if (ph1 < 0.0f)
            ph1 += 1.0f;
    }
    return Combine<Mode>(out, o1.Level, WaveValue(o1.Wave, ph1));
}

// Samples per chunk of the three-pass run: the phases of a chunk stay in the
// first-level cache.
constexpr int32_t ChunkLength = 64;

inline __m128 Select(__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// WaveValue of four phases: both sides of a choice are computed and the
// comparison picks one, so NaN takes the side that the scalar test takes.
template <uint8_t Wave> inline __m128 WaveLanes(__m128 ph) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    if constexpr (Wave == wfSawtooth)
        return _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), ph), one);
    else if constexpr (Wave == wfSquare)
        return Select(_mm_cmpgt_ps(ph, _mm_set1_ps(0.5f)), one, _mm_set1_ps(-1.0f));
    else if constexpr (Wave == wfTriangle)
    {
        const __m128 four = _mm_set1_ps(4.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 falling = _mm_sub_ps(one, _mm_mul_ps(four, _mm_sub_ps(ph, half)));
        const __m128 rising = _mm_sub_ps(_mm_mul_ps(four, ph), one);
        return Select(_mm_cmpgt_ps(ph, half), falling, rising);
    }
    else
        return _mm_setzero_ps();
}

template <uint8_t Wave> void WaveValuesOf(float* x, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; i += 4)
        _mm_store_ps(x + i, WaveLanes<Wave>(_mm_load_ps(x + i)));
}

// Replaces count phases (a multiple of 4, 16-byte aligned) by the wave's values.
void WaveValues(uint8_t wave, float* x, int32_t count) noexcept
{
    switch (wave)
    {
    case wfSawtooth:
        WaveValuesOf<wfSawtooth>(x, count);
        break;
    case wfSquare:
        WaveValuesOf<wfSquare>(x, count);
        break;
    case wfTriangle:
        WaveValuesOf<wfTriangle>(x, count);
        break;
    default:
        WaveValuesOf<0xFF>(x, count);
        break;
    }
}

// Frequency modulation: oscillator 2's output (its level times its values w2)
// shifts oscillator 1's phases ph1, wrapped back into the cycle once each way.
void ShiftPhases(float level2, const float* w2, float* ph1, int32_t count) noexcept
{
    const __m128 level = _mm_set1_ps(level2);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    for (int32_t i = 0; i < count; i += 4)
    {
        __m128 ph = _mm_add_ps(_mm_load_ps(ph1 + i), _mm_mul_ps(level, _mm_load_ps(w2 + i)));
        ph = Select(_mm_cmpgt_ps(ph, one), _mm_sub_ps(ph, one), ph);
        ph = Select(_mm_cmplt_ps(ph, zero), _mm_add_ps(ph, one), ph);
        _mm_store_ps(ph1 + i, ph);
    }
}

// CombinedSample of four samples from both oscillators' wave values.
template <uint8_t Mode>
inline __m128 CombinedLanes(__m128 level1, __m128 level2, __m128 w1, __m128 w2) noexcept
{
    if constexpr (Mode == ocMixer)
    {
        const __m128 share = _mm_set1_ps(0.38f);
        const __m128 out = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_mul_ps(level2, share), w2));
        return _mm_add_ps(out, _mm_mul_ps(_mm_mul_ps(level1, share), w1));
    }
    else if constexpr (Mode == ocFrequencyModulation)
        return _mm_mul_ps(level1, w1);
    else if constexpr (Mode == ocRingModulation)
    {
        const __m128 out = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1.0f), level2), w2);
        return _mm_mul_ps(_mm_mul_ps(out, level1), w1);
    }
    else
        return _mm_setzero_ps();
}

// The rounded periods of samples first..first+count-1 (count at least 1). The
// period At gives is the extended-precision sum rounded, a monotonic function
// of the sample (t, t x delta, start + that and the rounding are each
// monotonic, NaN arising only where t x delta is 0 x infinity, between the
// infinities of either side). So a stretch whose two ends round alike rounds
// alike throughout, and only the samples around each change of the whole
// period are computed, by halving.
void FillBetween(const tSegmentPeriod& period, int32_t first, int32_t* P, int32_t lo,
                 int32_t hi) noexcept
{
    if (P[lo] == P[hi])
    {
        std::fill(P + lo + 1, P + hi, P[lo]);
        return;
    }
    if (hi - lo < 2)
        return;
    const int32_t mid = lo + (hi - lo) / 2;
    P[mid] = period.At(first + mid);
    FillBetween(period, first, P, lo, mid);
    FillBetween(period, first, P, mid, hi);
}

void FillPeriods(const tSegmentPeriod& period, int32_t first, int32_t count, int32_t* P) noexcept
{
    P[0] = period.At(first);
    if (count == 1)
        return;
    P[count - 1] = period.At(first + count - 1);
    FillBetween(period, first, P, 0, count - 1);
}

} // namespace

void tOscillatorPair::SetUp(const tBlockSnapshot& snap) noexcept
{
    tOscillator& o1 = FOscillators[0];
    tOscillator& o2 = FOscillators[1];
    o1.Wave = snap.Osc1Wave;
    o1.Octave = snap.Osc1Octave;
    o1.Detune = 0.0f;
    o1.Level = 1.0f;
    o2.Wave = snap.Osc2Wave;
    o2.Octave = snap.Osc2Octave;
    o2.Detune = snap.Osc2Detune;
    o2.Level = snap.Osc2Level;
    for (tOscillator& o : FOscillators)
    {
        o.Increment = 0.0f;
        o.OctaveFactor = static_cast<float>(std::exp2(static_cast<double>(o.Octave)));
        o.Ratio = (1.0f + 0.03f * o.Detune) * o.OctaveFactor;
    }
    FCombination = snap.Combination;
    FGlide = snap.Tuning < 0.99f;
    FAmpFollow = snap.AmpFollow;
    FThreshold = snap.Threshold;
}

namespace
{

// Runs run with the combination mode as a compile-time constant. An unknown
// mode combines nothing: the section is silent, but the phases run on.
template <class Run> inline void WithCombination(uint8_t combination, Run&& run) noexcept
{
    switch (combination)
    {
    case ocMixer:
        run(std::integral_constant<uint8_t, ocMixer>{});
        break;
    case ocFrequencyModulation:
        run(std::integral_constant<uint8_t, ocFrequencyModulation>{});
        break;
    case ocRingModulation:
        run(std::integral_constant<uint8_t, ocRingModulation>{});
        break;
    default:
        run(std::integral_constant<uint8_t, 0xFF>{});
        break;
    }
}

} // namespace

void tOscillatorPair::Process(float* out, const tControlPoint& a, const tControlPoint& b,
                              int32_t begin, int32_t end) noexcept
{
    WithCombination(FCombination,
                    [&](auto mode) { ProcessIn<decltype(mode)::value>(out, a, b, begin, end); });
}

void tOscillatorPair::ProcessScalar(float* out, const tControlPoint& a, const tControlPoint& b,
                                    int32_t begin, int32_t end) noexcept
{
    WithCombination(FCombination, [&](auto mode)
                    { ProcessScalarIn<decltype(mode)::value>(out, a, b, begin, end); });
}

template <uint8_t Mode>
void tOscillatorPair::ProcessIn(float* out, const tControlPoint& a, const tControlPoint& b,
                                int32_t begin, int32_t end) noexcept
{
    // Three passes over chunks of the run: the phases one sample after the
    // other (the only recurrence), then the waveforms, the combination and
    // the amplitude stage four samples at a time, each lane doing the scalar
    // operations in their order. The rounded periods are found where they
    // change (FillPeriods), and an increment is divided out only then, which
    // gives the same quotient.
    TVoice o1(FOscillators[0]);
    TVoice o2(FOscillators[1]);
    const float f = FAmpFollow;
    const float held = (1.0f - f) * 0.35f;
    const bool voiced = b.Level > FThreshold;
    const tSegmentPeriod period(a, b, FGlide);
    const bool ramp = FGlide && b.Position != a.Position;
    const float ampStart = a.AmpLevel;
    const float ampDelta = b.AmpLevel - a.AmpLevel;
    // Without a ramp t is 0 throughout, and so is the amplitude's step.
    const float flatAmp = f * (ampStart + 0.0f * ampDelta);
    const float length = static_cast<float>(b.Position - a.Position);
    int32_t lastPeriod = 0;
    float oscOut = FOscOut;

    alignas(16) float ph1[ChunkLength];
    alignas(16) float ph2[ChunkLength];
    alignas(16) float last[4];
    int32_t periods[ChunkLength];
    for (int32_t start = begin; start < end; start += ChunkLength)
    {
        const int32_t count = std::min(ChunkLength, end - start);
        // Pass 1: the phases.
        FillPeriods(period, start, count, periods);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t P = periods[i];
            if (P > 0 && P != lastPeriod) [[unlikely]]
            {
                lastPeriod = P;
                o1.Increment = o1.Ratio / static_cast<float>(P);
                o2.Increment = o2.Ratio / static_cast<float>(P);
            }
            ph2[i] = o2.Advance();
            ph1[i] = o1.Advance();
        }
        // The lanes past the run's end compute on zeros and are not stored.
        const int32_t lanes = (count + 3) & ~3;
        for (int32_t i = count; i < lanes; ++i)
        {
            ph1[i] = 0.0f;
            ph2[i] = 0.0f;
        }
        // Pass 2: the waveforms, in place of the phases.
        WaveValues(o2.Wave, ph2, lanes);
        if constexpr (Mode == ocFrequencyModulation)
            ShiftPhases(o2.Level, ph2, ph1, lanes);
        WaveValues(o1.Wave, ph1, lanes);
        // Pass 3: the combination and the amplitude stage.
        const __m128 l1 = _mm_set1_ps(o1.Level);
        const __m128 l2 = _mm_set1_ps(o2.Level);
        const __m128 fv = _mm_set1_ps(f);
        const __m128 heldv = _mm_set1_ps(held);
        for (int32_t i = 0; i < lanes; i += 4)
        {
            const __m128 w2 = _mm_load_ps(ph2 + i);
            const __m128 w1 = _mm_load_ps(ph1 + i);
            __m128 o = CombinedLanes<Mode>(l1, l2, w1, w2);
            __m128 fa;
            if (ramp)
            {
                const __m128i k = _mm_add_epi32(_mm_set1_epi32(start + i - a.Position),
                                                _mm_set_epi32(3, 2, 1, 0));
                const __m128 t = _mm_div_ps(_mm_cvtepi32_ps(k), _mm_set1_ps(length));
                fa = _mm_mul_ps(
                    fv, _mm_add_ps(_mm_set1_ps(ampStart), _mm_mul_ps(t, _mm_set1_ps(ampDelta))));
            }
            else
            {
                fa = _mm_set1_ps(flatAmp);
            }
            if (voiced)
                o = _mm_add_ps(_mm_mul_ps(fa, o), _mm_mul_ps(heldv, o));
            else
                o = _mm_mul_ps(fa, o);
            if (i + 4 <= count)
            {
                _mm_storeu_ps(out + start + i, o);
            }
            else
            {
                _mm_store_ps(last, o);
                std::copy(last, last + (count - i), out + start + i);
            }
        }
        oscOut = out[start + count - 1];
    }
    o1.StoreTo(FOscillators[0]);
    o2.StoreTo(FOscillators[1]);
    FOscOut = oscOut;
}

template <uint8_t Mode>
void tOscillatorPair::ProcessScalarIn(float* out, const tControlPoint& a, const tControlPoint& b,
                                      int32_t begin, int32_t end) noexcept
{
    // The state in locals for the run (so in registers).
    TVoice o1(FOscillators[0]);
    TVoice o2(FOscillators[1]);
    const bool glide = FGlide;
    const float f = FAmpFollow;
    const float held = (1.0f - f) * 0.35f;
    const bool voiced = b.Level > FThreshold;
    const tSegmentPeriod period(a, b, glide);
    float oscOut = FOscOut;
    for (int32_t s = begin; s < end; ++s)
    {
        const float t = glide ? SegmentFraction(s, a.Position, b.Position) : 0.0f;
        const int32_t P = period.At(s);
        const float amp = a.AmpLevel + t * (b.AmpLevel - a.AmpLevel);
        if (P > 0)
        {
            o1.Increment = o1.Ratio / static_cast<float>(P);
            o2.Increment = o2.Ratio / static_cast<float>(P);
        }
        oscOut = CombinedSample<Mode>(o1, o2);
        if (voiced)
            oscOut = f * amp * oscOut + held * oscOut;
        else
            oscOut = f * amp * oscOut;
        out[s] = oscOut;
    }
    o1.StoreTo(FOscillators[0]);
    o2.StoreTo(FOscillators[1]);
    FOscOut = oscOut;
}

void tOscillatorPair::ResetIfNotFinite() noexcept
{
    for (tOscillator& o : FOscillators)
    {
        // From 2^24 on the once-per-sample wrap (Phase - 1) no longer changes
        // the phase, so such a phase would never come back into the cycle.
        if (!(std::fabs(o.Phase) < 16777216.0f))
            o.Phase = 0.0f;
        if (!std::isfinite(o.Increment))
            o.Increment = 0.0f;
    }
    if (!std::isfinite(FOscOut))
        FOscOut = 0.0f;
}

} // namespace quillorn
