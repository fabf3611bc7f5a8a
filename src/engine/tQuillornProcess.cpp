// tQuillorn: the block processing loop, from the parameter snapshot through
// analysis, oscillators and the output stage to the carry-over.

#include "dsp/FrequencyAnalysis.h"
#include "dsp/tFilterLanes.h"
#include "dsp/tLimiter.h"
#include "engine/tQuillorn.h"
#include "engine/tSegmentPeriod.h"
#include "platform/core/Rounding.h"
#include "platform/core/ScopedFloatMode.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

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
        // Both filters side by side in one pass, so that their recurrences
        // overlap. The high-passed input is kept for the spectral stage and
        // for the robust detector's frames. The spectral stage limits it
        // first, in the same pass, so that the limiter's recursion overlaps
        // the filters': on a copy of the limiter that the spectral stage
        // takes over (so that a block given up on before it leaves the
        // limiter as it was), while the unlimited signal, which the robust
        // detector's channel frames (its carried samples are read in later
        // blocks whichever detector runs), waits in SynthBlock until the
        // oscillators overwrite it.
        // In re-blocking mode the filters ran as the samples came in
        // (RunAlong), the high-passed input into VocoderInput.
        const bool along = FAlongBlock;
        const bool limitInPass =
            !along && snap.BlendOn && FLimiterInFilterPass.load(std::memory_order_relaxed);
        tLimiter limiter = FVocoderLimiter;
        const tSmartBuffer& highPassed = limitInPass ? FSynthBlock : FVocoderInput;
        if (limitInPass)
        {
            float* unlimited = FSynthBlock.Left();
            float* limited = FVocoderInput.Left();
            limiter.Run(2.0f,
                        [&](auto& limit) {
                            tFilterLanes::Cascade(FInputHighPass, FInputLowPass, x, unlimited,
                                                  limited, n, limit);
                        });
        }
        else if (!along)
            tFilterLanes::Cascade(FInputHighPass, FInputLowPass, x, FVocoderInput.Left(), n);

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
        AnalyseFrames(block, highPassed, snap);

        // 7. Oscillator set-up.
        FOscillators.SetUp(snap);

        // 8. Level smoothing.
        SmoothLevels(snap);

        // 9. Zero-crossing tracking.
        if (snap.ZeroCrossingMode && !snap.RobustDetector)
            TrackZeroCrossings(block, snap);

        // 10. Oscillators into SynthBlock for the spectral stage; without
        // it they go straight into the block (the segments cover all of it).
        SynthesiseOscillators(snap.BlendOn ? FSynthBlock.Left() : x, n);

        // 11. Spectral stage.
        if (snap.BlendOn)
        {
            if (limitInPass)
                FVocoderLimiter = limiter;
            else
                FVocoderLimiter.Process(FVocoderInput.Left(), n, 2.0f);
            MorphSpectrum(block, snap);
        }

        // 12. Swept filter, high-pass, gain and limiter; in re-blocking mode
        // as the block is read out (RunAlong).
        FOutputChain.SetUp(SampleRate, snap);
        if (along && SegmentsInTurn(n))
        {
            FOutputPending = true;
            FOutputLength = n;
            FOutputDone = 0;
            FOutputSegment = 1;
        }
        else
            RunOutputStage(x, n);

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
    // A pending output stage resets the chain when it is done.
    if (!FOutputPending)
        FOutputChain.ResetIfNotFinite();
    FVocoderLimiter.ResetIfNotFinite();
    FPitchTracker.ResetIfNotFinite();
    FAnalysisChannel.ClearNonFinite();
    FSynthChannel.ClearNonFinite();
    FInputChannel.ClearNonFinite();
    FOscillators.ResetIfNotFinite();
}

void tQuillorn::AnalyseFrames(tSmartBuffer& block, const tSmartBuffer& highPassed,
                              const tBlockSnapshot& snap)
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
        // The robust detector's frames are only assembled while it listens;
        // otherwise its channel just keeps its carried samples up to date.
        if (snap.RobustDetector)
            FRobustChannel.LoadFrame(FCalculator, f, highPassed, true);
        else
            FRobustChannel.CarryFrame(FCalculator, f, highPassed);
        float* data = FAnalysisChannel.Data().Left();
        float p = carriedPeriod;

        double m = SumOfSquares(data, S) / S;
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

    const int32_t lenA = RoundToInt32(static_cast<double>(FRateFactor) * snap.AmpSmear * 16.0);
    const int32_t lenF = RoundToInt32(static_cast<double>(FRateFactor) * snap.FiltSmear * 16.0);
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
        const int32_t first = std::max(begin, 0);
        if (end > first)
            tracker.ProcessBlock(x + first, end - first);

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

void tQuillorn::SynthesiseOscillators(float* out, int32_t n) noexcept
{
    const tControlPoint* points = FControlPoints.data();
    for (int32_t k = 1; k <= FPointCount; ++k)
        FOscillators.Process(out, points[k - 1], points[k], std::max(points[k - 1].Position, 0),
                             SegmentEnd(points, k, FPointCount, n));
}

void tQuillorn::RunOutputStage(float* x, int32_t n) noexcept
{
    const tControlPoint* points = FControlPoints.data();
    for (int32_t k = 1; k <= FPointCount; ++k)
        FOutputChain.Process(x, points[k - 1], points[k], std::max(points[k - 1].Position, 0),
                             SegmentEnd(points, k, FPointCount, n));
}

bool tQuillorn::SegmentsInTurn(int32_t n) const noexcept
{
    const tControlPoint* points = FControlPoints.data();
    int32_t at = 0;
    for (int32_t k = 1; k <= FPointCount; ++k)
    {
        const int32_t begin = std::max(points[k - 1].Position, 0);
        const int32_t end = SegmentEnd(points, k, FPointCount, n);
        if (begin != at || end < begin)
            return false;
        at = end;
    }
    return FPointCount > 0 && at == n;
}

template <class Side> void tQuillorn::RunOutputRange(int32_t to, float* out, Side& side) noexcept
{
    const tControlPoint* points = FControlPoints.data();
    const float* x = FOutBlock.Left();
    const int32_t from = FOutputDone;
    int32_t s = from;
    while (s < to && FOutputSegment <= FPointCount)
    {
        const int32_t k = FOutputSegment;
        const int32_t end = SegmentEnd(points, k, FPointCount, FOutputLength);
        const int32_t stop = std::min(end, to);
        if (stop > s)
        {
            FOutputChain.Process(x, out + (s - from), points[k - 1], points[k], s, stop, side);
            s = stop;
        }
        if (s >= end)
            ++FOutputSegment;
    }
    FOutputDone = to;
}

template void tQuillorn::RunOutputRange(int32_t, float*, tOutputChain::tNoSide&) noexcept;
template void tQuillorn::RunOutputRange(int32_t, float*,
                                        tCascadeRun<tFilterLanes::tNoStep>&) noexcept;

void tQuillorn::CarryOver() noexcept
{
    // Only the last point is ever read from the previous block's table.
    std::copy(FControlPoints.begin(), FControlPoints.begin() + FPointCount + 1,
              FPrevControlPoints.begin());
    FPrevPointCount = FPointCount;
    FPrevControlPoints[static_cast<size_t>(FPrevPointCount)].Position = 0;
}

} // namespace quillorn
