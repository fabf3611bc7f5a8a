#pragma once
// Frequency-domain arithmetic on plain arrays of 32-bit floats, in place and
// without state or allocation, safe on the audio thread.
//
// Packed spectrum of a real frame of n samples (n a power of two, at least 8):
// slot 0 holds bin 0 (DC), slot 1 bin n/2 (Nyquist), slots 2j and 2j + 1 the
// real and imaginary parts of bin j for 1 <= j < n/2; bin j lies at j x fs / n.
// The forward transform computes X[j] = sum of x[m] e^(+2 pi i j m / n),
// unscaled; the inverse returns the samples multiplied by n/2. Routines that
// want the Nyquist bin in the regular place move it to slots n and n + 1, so
// their arrays hold n + 2 floats. Sizes are not checked.

#include <cstdint>

namespace quillorn
{

// Builds the twiddle tables of the transforms (about 200 KB of static
// storage) unless they are built already. Effects call it when they are
// created, so that the first transform on the audio thread finds them ready.
// [ui]; safe on several threads at once.
void PrepareFrequencyTables() noexcept;
// [any] Whether the tables have been built.
bool FrequencyTablesReady() noexcept;

// In-place radix-2 transform of count complex values stored as (re, im)
// pairs, count a power of two; sign +1 forward, -1 inverse (unscaled).
void ComplexFFT(float* data, int32_t count, int32_t sign) noexcept;
// The same, with the twiddle factors from precomputed tables (for power-of-two
// sizes up to 8192 floats) or from the recurrence as the transform goes; both
// give identical results.
void ComplexFFT(float* data, int32_t count, int32_t sign, bool useTables) noexcept;

// In-place transform of 2 x count real samples into the packed spectrum
// (sign +1), or back from it (any other sign; the samples come back times
// count).
void RealFFT(float* data, int32_t count, int32_t sign) noexcept;
void RealFFT(float* data, int32_t count, int32_t sign, bool useTables) noexcept;

// Moves the packed Nyquist bin to slots n and n + 1 (data must hold n + 2).
void UnpackNyquist(float* data, int32_t n) noexcept;
// Moves it back to slot 1.
void PackNyquist(float* data, int32_t n) noexcept;

// Replaces n samples by their circular autocorrelation
// r[L] = sum of x[m] x[(m + L) mod n]; data must hold n + 2 floats.
void AutoCorrelate(float* data, int32_t n) noexcept;

// The sum of the squares of n samples in double, added in index order.
double SumOfSquares(const float* x, int32_t n) noexcept;

// Prepares a frame for pitch analysis: amplifies it so that a quarter of its
// peak reaches full scale, clips at +-1, fades both ends over n/8 samples and
// tilts it with a ramp from (n - 1)/n down to 0.
void ConditionFrame(float* data, int32_t n) noexcept;

// The lag in samples (interpolated) of the strongest autocorrelation peak
// between the lags of highestFreq and lowestFreq (Hz), or 0 when there is
// none; on equal peaks the shorter lag wins. data holds the autocorrelation
// of an n-sample frame; its second half is used as scratch space.
float FindPeriod(float* data, int32_t n, int32_t sampleRate, int32_t lowestFreq,
                 int32_t highestFreq) noexcept;

// The x of the vertex of the parabola through three points, or 0 when the
// parabola is too flat (|A| < 1e-6 in A x^2 + B x + C).
float ParabolaVertex(float x1, float y1, float x2, float y2, float x3, float y3) noexcept;

} // namespace quillorn
