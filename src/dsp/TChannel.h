#pragma once
// TChannel: frames one signal for analysis and resynthesis. LoadFrame
// assembles frame k of a block, laid out by a tBufferCalculator, in Data out
// of the samples carried from the previous frame and the frame's new
// samples, and fades its first and last FadeLength samples in and out.
// ScaleFrame undoes the gain of a forward and inverse FFT. WriteFrame
// cross-fades the processed frame with the end of the previous one (kept in
// Tail) over its first Overlap - 2 x FadeLength output samples and writes
// FrameSize - Overlap samples of it into an output block; output written
// this way lags the framed input by Overlap - FadeLength samples.
//
// Sizes are in samples. Data holds FrameSize + 2 samples (room for the
// unpacked Nyquist bin of a spectrum), History and Tail FrameSize.
// Threads: the audio thread; SetFrameSize, and LoadFrame for a block longer
// than any before (unless ReserveBlock made room for it), allocate. A failed
// size check is reported with ReportError ("error 1" .. "error 8") and the operation goes on
// without the access that would fall outside the buffers.

#include "dsp/tBufferCalculator.h"
#include "dsp/tSmartBuffer.h"

#include <cstdint>
#include <memory>

namespace quillorn
{

class TChannel
{
public:
    // [ui] overlapFraction and fadeFraction are parts of the frame size; a
    // channel with a tail can cross-fade its output frames.
    TChannel(bool withTail, float overlapFraction, float fadeFraction, int32_t frameSize);

    // [any] Sets S, V = S x overlap fraction and F = S x fade fraction (both
    // rounded half to even) and sizes the buffers. The contents survive
    // unless a buffer has to grow; a grown buffer starts silent.
    void SetFrameSize(int32_t frameSize);
    // [any] Makes room for the private copy of mono source blocks of up to
    // capacity samples (LoadFrame takes the source's capacity), so that
    // LoadFrame allocates nothing for them.
    void ReserveBlock(int32_t capacity);
    // [audio] Silences Data, History, Tail and the block copy.
    void Clear() noexcept;
    // [audio] Silences each of those buffers that holds a NaN or an
    // infinity, which the carried samples and the tail would otherwise bring
    // into the frames of later blocks; finite buffers stay as they are. A
    // channel left alone since the last call (no frame loaded, scaled or
    // written, Data not handed out for writing) is known to be finite and is
    // not scanned again.
    void ClearNonFinite() noexcept;

    // [audio] Assembles frame k of source in Data; clear first silences Data
    // for frames that hold fewer than S samples. Frame 1 takes a private copy
    // of the block, from which the carried samples are read.
    void LoadFrame(const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& source,
                   bool clear);
    // [audio] Moves the channel on past frame k as LoadFrame does, without
    // assembling the frame: the block copy and the samples carried into the
    // next frame are those LoadFrame leaves, Data is left as it was. For a
    // channel whose frames are not looked at in this block, whose next frame
    // is loaded with clear (which rebuilds all of Data).
    void CarryFrame(const tBufferCalculator& calculator, int32_t k, const tSmartBuffer& source);
    // [audio] Multiplies the frame by gain / ((k x S) div 2) and, with clip,
    // limits it to +-0.995.
    void ScaleFrame(bool clip, int32_t k, float gain) noexcept;
    // [audio] mode 0: cross-fade with the tail and keep the new tail; 1: write
    // the output span into destination; 2: both; any other mode does nothing.
    // A channel without a tail skips the cross-fade.
    void WriteFrame(const tBufferCalculator& calculator, int32_t k, tSmartBuffer& destination,
                    uint8_t mode);

    tSmartBuffer& Data() noexcept
    {
        FTouched = true;
        return FData;
    }
    const tSmartBuffer& Data() const noexcept { return FData; }
    const tSmartBuffer& History() const noexcept { return FHistory; }
    // Null for a channel without a tail.
    const tSmartBuffer* Tail() const noexcept { return FTail.get(); }
    float OverlapFraction() const noexcept { return FOverlapFraction; }
    float FadeFraction() const noexcept { return FFadeFraction; }
    int32_t FrameSize() const noexcept { return FFrameSize; }
    int32_t Overlap() const noexcept { return FOverlap; }
    int32_t FadeLength() const noexcept { return FFadeLength; }

private:
    void FadeEdges() noexcept;

    float FOverlapFraction;
    float FFadeFraction;
    int32_t FFrameSize = 0;
    int32_t FOverlap = 0;
    int32_t FFadeLength = 0;
    tSmartBuffer FData;
    tSmartBuffer FHistory;
    std::unique_ptr<tSmartBuffer> FTail;
    tSmartBuffer FSourceCopy;
    // Whether a buffer may have changed since ClearNonFinite last scanned
    // them.
    bool FTouched = true;
};

} // namespace quillorn
