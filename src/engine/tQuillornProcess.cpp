// tQuillorn: the block processing loop, from the parameter snapshot through
// analysis, oscillators and the output stage to the carry-over.

#include "dsp/FrequencyAnalysis.h"
#include "dsp/SafeRound.h"
#include "engine/tQuillorn.h"
#include "engine/tSegmentPeriod.h"
#include "platform/ScopedFloatMode.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

// Position of sample s within the segment [p0, p1), 0..1.
inline float SegmentFraction(int32_t s, int32_t p0, int32_t p1) noexcept
{
    return p1 != p0 ? static_cast<float>(s - p0) / static_cast<float>(p1 - p0) : 0.0f;
}

// The samples of segment k that lie in the block. Samples past the last
// point's position (the last sample of a block whose length minus one is a
// multiple of the hop) belong to the last segment, so that every sample gets
// the oscillator and the output stage.
inline int32_t SegmentEnd(const tControlPoint* points, int32_t k, int32_t pointCount,
                          int32_t n) noexcept
{
    const int32_t end = k == pointCount ? std::max(points[k].Position, n) : points[k].Position;
    return std::min(end, n);
}

} // namespace

tBlockSnapshot tQuillorn::TakeSnapshot() const noexcept
{
    tBlockSnapshot snap = tBlockSnapshot::Take(FParams);
    snap.RobustDetector = FPitchDetector.load(std::memory_order_relaxed) == pdRobust;
    return snap;
}

void tQuillorn::ProcessBlock(tSmartBuffer& block) noexcept
{
    ScopedFloatMode mode;
    // The point tables hold 1024 points: a block of more frames is processed
    // as consecutive pieces of at most 1023 frames.
    const int32_t maxPiece = (ControlPointCapacity - 1) * HopFor(FRateFactor);
    const int32_t n = block.Length();
    if (n <= maxPiece)
    {
        ProcessPiece(block);
        return;
    }
    try
    {
        for (int32_t start = 0; start < n; start += maxPiece)
        {
            const int32_t count = std::min(maxPiece, n - start);
            FPiece.SetLength(count);
            FPiece.LoadFrom(block, start, count, 0, false);
            ProcessPiece(FPiece);
            block.LoadFrom(FPiece, 0, count, start, false);
        }
    }
    catch (...)
    {
    }
}

void tQuillorn::ProcessPiece(tSmartBuffer& block) noexcept
{
    try
    {
        const int32_t n = block.Length();
        float* x = block.Left();
        const int32_t S = FrameSizeFor(FRateFactor);

        // 1. Snapshot.
        FSynthBlock.SetLength(n);
        FVocoderInput.SetLength(n);
        const tBlockSnapshot snap = TakeSnapshot();
        FMorphedLastBlock = snap.BlendOn;
        FAnalysisChannel.SetFrameSize(S);
        FSynthChannel.SetFrameSize(S);
        FInputChannel.SetFrameSize(S);
        FRobustChannel.SetFrameSize(S);

        // 2. Input filtering.
        {
            // Filter state in locals for the block (so in registers), both
            // filters in one pass so that their recurrences overlap.
            tFilter highPass(FInputHighPass);
            tFilter lowPass(FInputLowPass);
            // The high-passed input is kept for the spectral stage and for
            // the robust detector's frames.
            float* vocoder = FVocoderInput.Left();
            for (int32_t i = 0; i < n; ++i)
            {
                const float h = highPass.Process(x[i]);
                vocoder[i] = h;
                x[i] = lowPass.Process(h);
            }
            FInputHighPass = highPass;
            FInputLowPass = lowPass;
        }

        // 3. Frame layout.
        const int32_t V = FAnalysisChannel.Overlap();
        FCalculator.Calculate(n, S, V);
        const bool shortage = FCalculator.Shortage() > 0 && FPrevShortage > 0;
        FShortBlockLength = shortage ? n : 0;
        if (shortage)
            ShowStatus(n);
        else
            RestoreStatus();
        FPrevShortage = FCalculator.Shortage();

        // 4. Start of the control table: the previous block's last point.
        FControlPoints[0] = FPrevControlPoints[static_cast<size_t>(FPrevPointCount)];
        FPointCount = 0;

        // 5.-6. Frame analysis.
        AnalyseFrames(block, snap);

        // 7. Oscillator set-up.
        SetUpOscillators(snap);

        // 8. Level smoothing.
        SmoothLevels(snap);

        // 9. Zero-crossing tracking.
        if (snap.ZeroCrossingMode && !snap.RobustDetector)
            TrackZeroCrossings(block, snap);

        // 10. Oscillators into SynthBlock.
        SynthesiseOscillators(n, snap);

        // 11. Spectral stage, or the oscillators as they are.
        if (snap.BlendOn)
            MorphSpectrum(block, snap);
        else
            std::copy(FSynthBlock.Left(), FSynthBlock.Left() + n, x);

        // 12. Swept filter, high-pass, gain and limiter.
        RunOutputStage(x, n, snap);

        // 13. Carry-over.
        CarryOver();
    }
    catch (...)
    {
        // The block keeps whatever it holds; no carry-over.
    }
    ResetNonFiniteState();
}

void tQuillorn::ResetNonFiniteState() noexcept
{
    FInputLowPass.ResetIfNotFinite();
    FInputHighPass.ResetIfNotFinite();
    for (tFilter& f : FToneFilters)
        f.ResetIfNotFinite();
    FOutputHighPass.ResetIfNotFinite();
    FVocoderLimiter.ResetIfNotFinite();
    FOutputLimiter.ResetIfNotFinite();
    FPitchTracker.ResetIfNotFinite();
    FAnalysisChannel.ClearNonFinite();
    FSynthChannel.ClearNonFinite();
    FInputChannel.ClearNonFinite();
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

void tQuillorn::AnalyseFrames(tSmartBuffer& block, const tBlockSnapshot& snap)
{
    const int32_t S = FAnalysisChannel.FrameSize();
    const int32_t V = FAnalysisChannel.Overlap();
    const int32_t fs = SampleRate;
    const float fsf = static_cast<float>(fs);
    const int32_t frames = std::min(FCalculator.FrameCount(), ControlPointCapacity - 1);
    const float carriedPeriod = FPrevControlPoints[static_cast<size_t>(FPrevPointCount)].Period;

    for (int32_t f = 1; f <= frames; ++f)
    {
        FAnalysisChannel.LoadFrame(FCalculator, f, block, true);
        FRobustChannel.LoadFrame(FCalculator, f, FVocoderInput, true);
        float* data = FAnalysisChannel.Data().Left();
        float p = carriedPeriod;

        double sum = 0.0;
        for (int32_t i = 0; i < S; ++i)
            sum += static_cast<double>(data[i]) * data[i];
        double m = sum / S;
        if (m > 1e-20)
            m = std::sqrt(m);
        const float level = m <= 0.7 ? static_cast<float>(m / 0.7) : 1.0f;

        if (level > snap.Threshold)
        {
            if (snap.RobustDetector)
            {
                // The frame without its faded edges; snapped as below.
                const int32_t F = FRobustChannel.FadeLength();
                p = FRobustDetector.FindPeriod(FRobustChannel.Data().Left() + F, S - 2 * F);
                if (snap.Tuning > 0.001f && p > 1e-20f)
                    p = fsf / FQuantiser.SnapToScale(fsf / p);
            }
            else if (snap.ZeroCrossingMode)
            {
                p = 0.0f;
            }
            else
            {
                ConditionFrame(data, S);
                AutoCorrelate(data, S);
                p = FindPeriod(data, S, fs, 80, 1000);
                // Compared in extended precision, where 0.001f itself is
                // above 0.001.
                if (double(snap.Tuning) > 0.001 && p > 1e-20f)
                    p = fsf / FQuantiser.SnapToScale(fsf / p);
            }
        }

        const int32_t base = f == 1 ? 0 : FCalculator.CarryStart(f - 1) + V;
        const int32_t position = base + S - V - 1;
        if (p < 1e-20f)
            p = FControlPoints[static_cast<size_t>(FPointCount)].Period;

        ++FPointCount;
        tControlPoint& point = FControlPoints[static_cast<size_t>(FPointCount)];
        point.Position = position;
        point.Period = p;
        point.Level = level;
    }
    // The last point's position is the block's end (for blocks at least one
    // frame long), so that the segments cover the block.
    FControlPoints[static_cast<size_t>(FPointCount)].Position += 1;
}

void tQuillorn::SetUpOscillators(const tBlockSnapshot& snap) noexcept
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
}

void tQuillorn::SmoothLevels(const tBlockSnapshot& snap) noexcept
{
    const int32_t count = FPointCount;
    for (int32_t k = 0; k <= count; ++k)
    {
        tControlPoint& point = FControlPoints[static_cast<size_t>(k)];
        FLevelRing[static_cast<size_t>(FLevelRingPos)] = point.Level;
        FLevelRingPos = (FLevelRingPos + 1) % LevelRingSize;
        point.AmpLevel = point.Level;
        point.FilterLevel = point.Level;
    }

    const int32_t lenA =
        dsp::SaturatingRound(static_cast<double>(FRateFactor) * snap.AmpSmear * 16.0);
    const int32_t lenF =
        dsp::SaturatingRound(static_cast<double>(FRateFactor) * snap.FiltSmear * 16.0);
    // The sum of the len + 1 ring entries ending at index m, in ascending
    // order (the whole ring and more when len + 1 reaches 64 or beyond),
    // divided by len. Lengths of more than two turns of the ring (settings
    // far outside their range) add all but the last one or two turns as a
    // multiple of the ring's sum, so the cost stays bounded.
    auto smoothed = [this](int32_t m, int32_t len)
    {
        const int64_t entries = static_cast<int64_t>(len) + 1;
        int64_t literal = entries;
        float sum = 0.0f;
        if (entries > 2 * LevelRingSize)
        {
            float turn = 0.0f;
            for (float v : FLevelRing)
                turn += v;
            const int64_t turns = entries / LevelRingSize - 1;
            sum = static_cast<float>(turns) * turn;
            literal = entries - turns * LevelRingSize;
        }
        for (int64_t j = m - literal + 1; j <= m; ++j)
            sum += FLevelRing[static_cast<size_t>(((j % LevelRingSize) + LevelRingSize) %
                                                  LevelRingSize)];
        return sum / static_cast<float>(len);
    };
    for (int32_t k = 0; k <= count; ++k)
    {
        const int32_t m =
            (((FLevelRingPos - count - 1 + k) % LevelRingSize) + LevelRingSize) % LevelRingSize;
        tControlPoint& point = FControlPoints[static_cast<size_t>(k)];
        if (lenA > 0)
            point.AmpLevel = smoothed(m, lenA);
        if (lenF > 0)
            point.FilterLevel = smoothed(m, lenF);
    }
}

void tQuillorn::TrackZeroCrossings(const tSmartBuffer& block, const tBlockSnapshot& snap) noexcept
{
    const float* x = block.Left();
    const int32_t n = block.Length();
    const float fs = static_cast<float>(SampleRate);
    float q = FPrevControlPoints[static_cast<size_t>(FPrevPointCount)].Period;
    // The tracker's state in locals for the block (so in registers).
    tPitchTrackerB tracker(FPitchTracker);
    for (int32_t k = 1; k <= FPointCount; ++k)
    {
        const int32_t begin = FControlPoints[static_cast<size_t>(k - 1)].Position;
        const int32_t end = SegmentEnd(FControlPoints.data(), k, FPointCount, n);
        for (int32_t s = std::max(begin, 0); s < end; ++s)
            tracker.Process(x[s]);

        tControlPoint& point = FControlPoints[static_cast<size_t>(k)];
        const float previous = FControlPoints[static_cast<size_t>(k - 1)].Period;
        if (point.Level <= snap.Threshold)
        {
            point.Period = previous;
            continue;
        }
        float fr = tracker.Frequency();
        if (fr > 1e-20f)
        {
            if (double(snap.Tuning) > 0.001)
                fr = FQuantiser.SnapToScale(fr);
            q = fs / fr;
        }
        if (q < 1e-20f)
            q = previous;
        point.Period = q;
    }
    FPitchTracker = tracker;
}

namespace
{

// One oscillator's running state, held in locals for a block.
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
        if (Phase > 1.0f)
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

} // namespace

void tQuillorn::SynthesiseOscillators(int32_t n, const tBlockSnapshot& snap) noexcept
{
    switch (snap.Combination)
    {
    case ocMixer:
        SynthesiseSegments<ocMixer>(n, snap);
        break;
    case ocFrequencyModulation:
        SynthesiseSegments<ocFrequencyModulation>(n, snap);
        break;
    case ocRingModulation:
        SynthesiseSegments<ocRingModulation>(n, snap);
        break;
    default:
        // An unknown mode combines nothing: the section is silent, but the
        // phases run on.
        SynthesiseSegments<0xFF>(n, snap);
        break;
    }
}

template <uint8_t Mode>
void tQuillorn::SynthesiseSegments(int32_t n, const tBlockSnapshot& snap) noexcept
{
    float* out = FSynthBlock.Left();
    TVoice o1(FOscillators[0]);
    TVoice o2(FOscillators[1]);
    const bool glide = snap.Tuning < 0.99f;
    const float f = snap.AmpFollow;
    const float held = (1.0f - f) * 0.35f;
    const tControlPoint* points = FControlPoints.data();
    float oscOut = FOscOut;

    for (int32_t k = 1; k <= FPointCount; ++k)
    {
        const tControlPoint& a = points[k - 1];
        const tControlPoint& b = points[k];
        const int32_t end = SegmentEnd(points, k, FPointCount, n);
        const bool voiced = b.Level > snap.Threshold;
        const tSegmentPeriod period(a, b, glide);
        for (int32_t s = std::max(a.Position, 0); s < end; ++s)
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
    }
    o1.StoreTo(FOscillators[0]);
    o2.StoreTo(FOscillators[1]);
    FOscOut = oscOut;
}

void tQuillorn::RunOutputStage(float* x, int32_t n, const tBlockSnapshot& snap) noexcept
{
    const float fs = static_cast<float>(SampleRate);
    const int32_t rate = SampleRate;
    // The ceiling is 0.4 fs as long as that lies below the Nyquist frequency
    // of the tone filters' fixed design rate, that is up to 55125 Hz. Above
    // it a design would pass its Nyquist frequency and turn unstable, so
    // there the ceiling is 0.4 x the design rate, which sounds at 0.4 fs.
    const double ceiling = 0.4 * static_cast<double>(SampleRate);
    const float maxCutoff = static_cast<float>(
        ceiling < 0.5 * tFilter::DesignRate ? ceiling : 0.4 * tFilter::DesignRate);
    const float baseCutoff =
        static_cast<float>(std::pow(10.0, 2.0 + 2.1 * static_cast<double>(snap.Cutoff)));
    const bool tracking = snap.PitchTrack > 1e-20f;
    const float log2Of80 = std::log2(80.0f);
    const tControlPoint* points = FControlPoints.data();
    // The chain's state in locals for the block (so in registers); each
    // sample runs through the whole chain, so the stages' recurrences overlap.
    tFilter tone1(FToneFilters[0]);
    tFilter tone2(FToneFilters[1]);
    tFilter tone3(FToneFilters[2]);
    tFilter highPass(FOutputHighPass);
    tLimiter limiter(FOutputLimiter);
    const float gain = snap.OutputGain;
    const int32_t poles = snap.Poles;
    float freq = 0.0f;

    for (int32_t k = 1; k <= FPointCount; ++k)
    {
        const tControlPoint& a = points[k - 1];
        const tControlPoint& b = points[k];
        const int32_t end = SegmentEnd(points, k, FPointCount, n);
        // The filter always interpolates, whatever the tuning.
        const tSegmentPeriod period(a, b, true);
        for (int32_t s = std::max(a.Position, 0); s < end; ++s)
        {
            if (s % 10 == 0)
            {
                const float t = SegmentFraction(s, a.Position, b.Position);
                const int32_t P = period.At(s);
                if (P > 0)
                    freq = fs / static_cast<float>(P);
                const float env = a.FilterLevel + t * (b.FilterLevel - a.FilterLevel);
                float cutoff = baseCutoff;
                if (tracking && freq > 80.0f)
                    cutoff = std::exp2(std::log2(cutoff) +
                                       snap.PitchTrack * (std::log2(freq) - log2Of80));
                cutoff = cutoff + 8000.0f * env * snap.FilterFollow;
                if (cutoff > maxCutoff)
                    cutoff = maxCutoff;
                // The three sections always get the same design: make it once.
                tone1.SetParams(rate, ftLowPass, cutoff, snap.FilterQ, snap.FilterGainDb);
                tone2.CopyDesign(tone1);
                tone3.CopyDesign(tone1);
            }
            float v = tone1.Process(x[s]);
            if (poles >= 2)
                v = tone2.Process(v);
            if (poles >= 3)
                v = tone3.Process(v);
            v = highPass.Process(v);
            x[s] = limiter.Process(gain * v);
        }
    }
    FToneFilters[0] = tone1;
    FToneFilters[1] = tone2;
    FToneFilters[2] = tone3;
    FOutputHighPass = highPass;
    FOutputLimiter = limiter;
}

void tQuillorn::CarryOver() noexcept
{
    // Only the last point is ever read from the previous block's table.
    std::copy(FControlPoints.begin(), FControlPoints.begin() + FPointCount + 1,
              FPrevControlPoints.begin());
    FPrevPointCount = FPointCount;
    FPrevControlPoints[static_cast<size_t>(FPrevPointCount)].Position = 0;
}

} // namespace quillorn
