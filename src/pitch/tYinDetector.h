#pragma once
// A frame pitch detector of the difference-function family (the YIN method of
// de Cheveigne and Kawahara): the squared difference between the frame and
// itself shifted by each lag, normalised by its cumulative mean, so that the
// first lag whose normalised difference dips below an absolute threshold is
// the period. Unlike the strongest autocorrelation peak, that first dip does
// not move to a formant harmonic or to the octave below, and a weak
// fundamental still marks the period through the harmonics above it. The
// threshold comes down to a margin above the deepest dip, so that a dip at a
// fraction of the period made by one towering harmonic is passed over, while
// a voice whose alternate cycles differ a little (a deeper dip at twice the
// period) keeps its period. The dip is refined by a parabola through the raw
// difference. The window compared is the louder end of the span (the span is
// read backwards when its end is the louder), so that a voice beginning or
// ending within the span is measured where it sounds. A frame whose deepest
// dip stays above the voicing limit (noise, breath, a chord of unrelated
// partials) is unvoiced: the detector reports 0 and the caller keeps its
// previous period.
//
// The difference comes from one cross-correlation through the project's real
// FFT (three transforms of the next power of two above the span) and running
// energy sums, so a frame costs about what the autocorrelation detector costs.
//
// Units: samples in, lags in samples out. Threads: SetUp on the user-interface
// thread (it allocates), FindPeriod on the streaming thread (it does not), not
// both at once.

#include <cstdint>
#include <vector>

namespace quillorn
{

class tYinDetector
{
public:
    // The pitch range, Hz: the period of LowestFrequency is the longest lag
    // tried as long as a span holds two of them, the period of
    // HighestFrequency the shortest.
    static constexpr double LowestFrequency = 55.0;
    static constexpr double HighestFrequency = 1600.0;
    // The first dip below Threshold, and no more than Margin above the
    // deepest dip, is the period; the deepest dip is voiced only below
    // VoicingLimit. (Normalised differences: 0 periodic, about 1 noise.) The
    // margin lies between what it tells apart on the voices measured: dips
    // that a towering formant harmonic made at a third of the period lay 0.1
    // to 0.15 above the deepest, while slightly unequal cycles left the
    // period's dip up to 0.06 above the one at twice the period. A dip closer
    // than the margin is taken: a voice made of little but its second
    // harmonic (the fundamental 20 dB down and the second harmonic between
    // the first two formants) may be read an octave up.
    static constexpr float Threshold = 0.15f;
    static constexpr float Margin = 0.08f;
    static constexpr float VoicingLimit = 0.35f;

    tYinDetector() = default;

    // [ui] Sizes the buffers for spans of up to maxSpan samples (at least 8)
    // at sampleRate Hz. Allocates; nothing happens when both are unchanged.
    void SetUp(int32_t maxSpan, int32_t sampleRate);

    // [audio] The period in samples of the pitch of x[0..count-1], with a
    // fraction, or 0 when the span is unvoiced or count exceeds the set-up
    // span. Never allocates; a span holding NaN or infinity gives 0.
    float FindPeriod(const float* x, int32_t count) noexcept;

    // [audio] The normalised difference at the lag FindPeriod chose last (0
    // perfectly periodic, about 1 for noise), or 1 when it found none.
    float Aperiodicity() const noexcept { return FAperiodicity; }

    // The lag range of a span of count samples, for tests and hosts. [any]
    int32_t MinLag() const noexcept { return FMinLag; }
    int32_t MaxLag(int32_t count) const noexcept;

private:
    int32_t FMaxSpan = 0;
    int32_t FSampleRate = 0;
    int32_t FMinLag = 1;
    int32_t FMaxLag = 1;
    float FAperiodicity = 1.0f;
    // The span as analysed (forwards or reversed), then the transforms: the
    // window at its start, and the whole span (then their cross-correlation);
    // FFT size plus two slots each.
    std::vector<float> FSpan;
    std::vector<float> FHead;
    std::vector<float> FWhole;
    // The difference and its normalised form, per lag 0..FMaxLag.
    std::vector<float> FDifference;
    std::vector<float> FNormalised;
};

} // namespace quillorn
