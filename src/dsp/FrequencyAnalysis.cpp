#include "dsp/FrequencyAnalysis.h"

#include "dsp/FrequencyKernels.h"
#include "platform/core/Rounding.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The AVX kernel only where the compiler keeps 32-byte stack alignment for
// functions built for AVX: the 32-bit Windows ABI does not guarantee it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLORN_FFT_AVX 1
#include <immintrin.h>
#endif

namespace quillorn
{

namespace
{

// The twiddle recurrence of both transforms: (wr, wi) advances by the
// rotation (1 + wpr, wpi) with wpr = -2 sin^2(theta/2), wpi = sin theta. The
// values are kept in single precision on purpose, so every build produces
// the same rounding.
struct TTwiddle
{
    float Wpr;
    float Wpi;

    explicit TTwiddle(double theta) noexcept
    {
        const double s = std::sin(0.5 * theta);
        Wpr = static_cast<float>(-2.0 * s * s);
        Wpi = static_cast<float>(std::sin(theta));
    }

    void Advance(float& wr, float& wi) const noexcept
    {
        const double r = wr;
        const double i = wi;
        wr = static_cast<float>(r + (r * Wpr - i * Wpi));
        wi = static_cast<float>(i + (i * Wpr + r * Wpi));
    }
};

// Twiddle factors of every span, made once with the very recurrence above,
// so that the tables give the transforms exactly the floats the recurrence
// gives them. Spans of the complex transform: for mmax = 2, 4, ... the
// mmax / 2 factors of that span start at index mmax / 2 - 1. The real
// transform's factors for count c (a power of two) start at index c / 2 - 2.
constexpr int32_t MaxTableSpan = 8192;  // complex transforms of up to 8192 floats
constexpr int32_t MaxTableCount = 4096; // real transforms of up to 8192 samples

std::atomic<bool> TablesBuilt{false};

constexpr int32_t MaxTableBits = 12; // bit reversal of up to 4096 complex values
static_assert(MaxTableSpan == 2 << MaxTableBits);

// The transpositions of the bit reversal of 2^b values, b = 1..12: half of
// the indices that are no palindromes of b bits.
constexpr int32_t SwapCount() noexcept
{
    int32_t total = 0;
    for (int32_t b = 1; b <= MaxTableBits; ++b)
        total += ((1 << b) - (1 << ((b + 1) / 2))) / 2;
    return total;
}

struct TTwiddleTables
{
    // [0] forward, [1] inverse; (wr, wi) pairs.
    float Complex[2][MaxTableSpan][2];
    float Real[2][MaxTableCount][2];
    // Reversed 12-bit indices; shifted right, those of fewer bits.
    uint16_t Reversed[1 << MaxTableBits];
    // The pairs (i, j), i < j, that the bit reversal of 2^b values swaps,
    // in ascending i: those of b bits from Swaps[SwapStart[b]] up to
    // Swaps[SwapStart[b + 1]]. A list, not a test per index, so that the
    // permutation runs without unpredictable branches.
    uint16_t Swaps[SwapCount()][2];
    int32_t SwapStart[MaxTableBits + 2];

    TTwiddleTables() noexcept
    {
        for (int32_t i = 0; i < (1 << MaxTableBits); ++i)
        {
            int32_t r = 0;
            for (int32_t b = 0; b < MaxTableBits; ++b)
                r |= ((i >> b) & 1) << (MaxTableBits - 1 - b);
            Reversed[i] = static_cast<uint16_t>(r);
        }
        int32_t swaps = 0;
        SwapStart[0] = SwapStart[1] = 0;
        for (int32_t b = 1; b <= MaxTableBits; ++b)
        {
            SwapStart[b] = swaps;
            for (int32_t i = 0; i < (1 << b); ++i)
            {
                const int32_t j = Reversed[i] >> (MaxTableBits - b);
                if (j > i)
                {
                    Swaps[swaps][0] = static_cast<uint16_t>(i);
                    Swaps[swaps][1] = static_cast<uint16_t>(j);
                    ++swaps;
                }
            }
        }
        SwapStart[MaxTableBits + 1] = swaps;
        constexpr double TwoPi = 6.28318530717959;
        for (int direction = 0; direction < 2; ++direction)
        {
            const int32_t sign = direction == 0 ? 1 : -1;
            for (int32_t mmax = 2; mmax <= MaxTableSpan; mmax *= 2)
            {
                const TTwiddle twiddle(TwoPi / double(sign * mmax));
                float wr = 1.0f;
                float wi = 0.0f;
                for (int32_t m = 0; m < mmax / 2; ++m)
                {
                    Complex[direction][mmax / 2 - 1 + m][0] = wr;
                    Complex[direction][mmax / 2 - 1 + m][1] = wi;
                    twiddle.Advance(wr, wi);
                }
            }
            for (int32_t count = 4; count <= MaxTableCount; count *= 2)
            {
                const double theta = std::numbers::pi / double(count) * sign;
                const TTwiddle twiddle(theta);
                float wr = static_cast<float>(1.0 + double(twiddle.Wpr));
                float wi = twiddle.Wpi;
                for (int32_t i = 1; i < count / 2; ++i)
                {
                    Real[direction][count / 2 - 2 + i - 1][0] = wr;
                    Real[direction][count / 2 - 2 + i - 1][1] = wi;
                    twiddle.Advance(wr, wi);
                }
            }
        }
        TablesBuilt.store(true, std::memory_order_relaxed);
    }
};

// Built by PrepareFrequencyTables, or else on first use, inside the library's
// floating-point mode; the tables live in static storage, so nothing is
// allocated.
const TTwiddleTables& Tables() noexcept
{
    static const TTwiddleTables tables;
    return tables;
}

bool PowerOfTwo(int32_t x) noexcept
{
    return x > 0 && (x & (x - 1)) == 0;
}

inline void ScalarButterfly(float* data, int32_t i, int32_t k, float wr, float wi) noexcept
{
    const double tr = double(wr) * data[k] - double(wi) * data[k + 1];
    const double ti = double(wr) * data[k + 1] + double(wi) * data[k];
    data[k] = static_cast<float>(data[i] - tr);
    data[k + 1] = static_cast<float>(data[i + 1] - ti);
    data[i] = static_cast<float>(data[i] + tr);
    data[i + 1] = static_cast<float>(data[i + 1] + ti);
}

inline void Butterfly(float* data, int32_t i, int32_t k, float wr, float wi) noexcept
{
#if defined(__SSE2__)
    // The same operations on (re, im) pairs at once: every product and sum is
    // formed in double as below, in the same order, so the results are equal.
    const __m128d dk =
        _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(data + k))));
    const __m128d di =
        _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(data + i))));
    const __m128d swapped = _mm_shuffle_pd(dk, dk, 1);
    const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(wr), dk),
                                 _mm_mul_pd(_mm_set_pd(double(wi), -double(wi)), swapped));
    _mm_store_sd(reinterpret_cast<double*>(data + k),
                 _mm_castps_pd(_mm_cvtpd_ps(_mm_sub_pd(di, t))));
    _mm_store_sd(reinterpret_cast<double*>(data + i),
                 _mm_castps_pd(_mm_cvtpd_ps(_mm_add_pd(di, t))));
#else
    ScalarButterfly(data, i, k, wr, wi);
#endif
}

std::atomic<int32_t> ChosenKernel{-1};

bool KernelAvailable(dsp::TFrequencyKernel kernel) noexcept
{
    switch (kernel)
    {
    case dsp::fkScalar:
        return true;
    case dsp::fkSse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case dsp::fkAvx:
#if defined(QUILLORN_FFT_AVX)
        return __builtin_cpu_supports("avx");
#else
        return false;
#endif
    }
    return false;
}

dsp::TFrequencyKernel Kernel() noexcept
{
    int32_t k = ChosenKernel.load(std::memory_order_relaxed);
    if (k < 0)
    {
        k = KernelAvailable(dsp::fkAvx)    ? dsp::fkAvx
            : KernelAvailable(dsp::fkSse2) ? dsp::fkSse2
                                           : dsp::fkScalar;
        ChosenKernel.store(k, std::memory_order_relaxed);
    }
    return static_cast<dsp::TFrequencyKernel>(k);
}

// The tabled butterflies of every span, one kernel each.
void ScalarSpans(float* data, int32_t n, const float (*table)[2]) noexcept
{
    for (int32_t mmax = 2; n > mmax; mmax *= 2)
    {
        const int32_t step = 2 * mmax;
        const float(*w)[2] = table + (mmax / 2 - 1);
        for (int32_t block = 0; block < n; block += step)
            for (int32_t m = 0; m < mmax; m += 2)
                ScalarButterfly(data, block + m, block + m + mmax, w[m / 2][0], w[m / 2][1]);
    }
}

// Factor by factor, each one's lanes prepared once for all the blocks (the
// butterflies of a span are independent).
void Sse2Spans(float* data, int32_t n, const float (*table)[2]) noexcept
{
    for (int32_t mmax = 2; n > mmax; mmax *= 2)
    {
        const int32_t step = 2 * mmax;
        const float(*w)[2] = table + (mmax / 2 - 1);
        for (int32_t m = 0; m < mmax; m += 2)
        {
            const float wr = w[m / 2][0];
            const float wi = w[m / 2][1];
            for (int32_t block = 0; block < n; block += step)
                Butterfly(data, block + m, block + m + mmax, wr, wi);
        }
    }
}

#if defined(QUILLORN_FFT_AVX)
// The twiddled partner of two butterflies, (wr dr - wi di, wr di + wi dr) in
// each pair of lanes, wi carrying its sign per lane.
__attribute__((target("avx"))) inline __m256d AvxTwiddle(__m256d dk, __m256d wr,
                                                         __m256d wi) noexcept
{
    return _mm256_add_pd(_mm256_mul_pd(wr, dk), _mm256_mul_pd(wi, _mm256_permute_pd(dk, 0x5)));
}

// x / d; with Exact, x * d, d being the reciprocal of a divisor for which
// the product equals the quotient.
template <bool Exact>
__attribute__((target("avx"))) inline __m256d AvxScale(__m256d x, __m256d d) noexcept
{
    if constexpr (Exact)
        return _mm256_mul_pd(x, d);
    else
        return _mm256_div_pd(x, d);
}

// The spans of 2 and 4 on four complex values c0..c3 in registers: the span
// of 2 on (c0, c1) and (c2, c3), its results rounded to floats as when
// stored, then the span of 4 on (c0, c2) and (c1, c3), lane by lane the SSE2
// butterfly's operations. The group comes as (c0, c2) and (c1, c3) and goes
// to p as c0..c3.
struct TAvxFront
{
    __m256d Wr2;
    __m256d Wi2;
    __m256d Wr4;
    __m256d Wi4;

    __attribute__((target("avx"))) explicit TAvxFront(const float (*table)[2]) noexcept
    {
        const __m256d flip = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
        Wr2 = _mm256_set1_pd(double(table[0][0]));
        Wi2 = _mm256_xor_pd(_mm256_set1_pd(double(table[0][1])), flip);
        const __m256d ww4 = _mm256_cvtps_pd(_mm_loadu_ps(table[1]));
        Wr4 = _mm256_movedup_pd(ww4);
        Wi4 = _mm256_xor_pd(_mm256_permute_pd(ww4, 0xF), flip);
    }

    __attribute__((target("avx"))) void Group(float* p, __m128 evens, __m128 odds) const noexcept
    {
        __m256d di = _mm256_cvtps_pd(evens);
        __m256d dk = _mm256_cvtps_pd(odds);
        __m256d t = AvxTwiddle(dk, Wr2, Wi2);
        const __m128 si = _mm256_cvtpd_ps(_mm256_add_pd(di, t));
        const __m128 sk = _mm256_cvtpd_ps(_mm256_sub_pd(di, t));
        di = _mm256_cvtps_pd(_mm_shuffle_ps(si, sk, _MM_SHUFFLE(1, 0, 1, 0)));
        dk = _mm256_cvtps_pd(_mm_shuffle_ps(si, sk, _MM_SHUFFLE(3, 2, 3, 2)));
        t = AvxTwiddle(dk, Wr4, Wi4);
        _mm_storeu_ps(p + 4, _mm256_cvtpd_ps(_mm256_sub_pd(di, t)));
        _mm_storeu_ps(p, _mm256_cvtpd_ps(_mm256_add_pd(di, t)));
    }

    // The groups of a tile of the bit reversal (see AvxTransform) from the
    // four rows s of its source tile, into the rows of dest, quarter floats
    // apart. As 64-bit units, row k of dest takes column rev(k) of s
    // (rev: two-bit reversal), its complex value q from row rev(q).
    __attribute__((target("avx"))) void Tile(float* dest, int32_t quarter,
                                             const __m256d (&s)[4]) const noexcept
    {
        const __m256 lo01 = _mm256_castpd_ps(_mm256_unpacklo_pd(s[0], s[1])); // columns 0, 2
        const __m256 hi01 = _mm256_castpd_ps(_mm256_unpackhi_pd(s[0], s[1])); // columns 1, 3
        const __m256 lo23 = _mm256_castpd_ps(_mm256_unpacklo_pd(s[2], s[3]));
        const __m256 hi23 = _mm256_castpd_ps(_mm256_unpackhi_pd(s[2], s[3]));
        Group(dest, _mm256_castps256_ps128(lo01), _mm256_castps256_ps128(lo23));
        Group(dest + quarter, _mm256_extractf128_ps(lo01, 1), _mm256_extractf128_ps(lo23, 1));
        Group(dest + 2 * quarter, _mm256_castps256_ps128(hi01), _mm256_castps256_ps128(hi23));
        Group(dest + 3 * quarter, _mm256_extractf128_ps(hi01, 1), _mm256_extractf128_ps(hi23, 1));
    }
};

// The spans from 8 on (n floats), two butterflies at once, pairs m and m + 2
// with their adjacent factors: lane by lane the SSE2 butterfly's operations.
// (Two spans per pass, the first one's results rounded in registers, need
// fewer instructions but ran slower here: the conversions bound the time.)
__attribute__((target("avx"))) void AvxLaterSpans(float* data, int32_t n,
                                                  const float (*table)[2]) noexcept
{
    const __m256d flip = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    // Butterflies of a span are independent: each factor is prepared once
    // for all the blocks, and two pairs of factors at a time give two
    // independent butterflies per step.
    for (int32_t mmax = 8; n > mmax; mmax *= 2)
    {
        const int32_t step = 2 * mmax;
        const float* w = table[mmax / 2 - 1];
        for (int32_t m = 0; m < mmax; m += 8)
        {
            const __m256d wwa = _mm256_cvtps_pd(_mm_loadu_ps(w + m));
            const __m256d wra = _mm256_movedup_pd(wwa);
            const __m256d wia = _mm256_xor_pd(_mm256_permute_pd(wwa, 0xF), flip);
            const __m256d wwb = _mm256_cvtps_pd(_mm_loadu_ps(w + m + 4));
            const __m256d wrb = _mm256_movedup_pd(wwb);
            const __m256d wib = _mm256_xor_pd(_mm256_permute_pd(wwb, 0xF), flip);
            for (int32_t block = 0; block < n; block += step)
            {
                float* pi = data + block + m;
                float* pk = pi + mmax;
                const __m256d dka = _mm256_cvtps_pd(_mm_loadu_ps(pk));
                const __m256d dia = _mm256_cvtps_pd(_mm_loadu_ps(pi));
                const __m256d dkb = _mm256_cvtps_pd(_mm_loadu_ps(pk + 4));
                const __m256d dib = _mm256_cvtps_pd(_mm_loadu_ps(pi + 4));
                const __m256d ta = AvxTwiddle(dka, wra, wia);
                const __m256d tb = AvxTwiddle(dkb, wrb, wib);
                _mm_storeu_ps(pk, _mm256_cvtpd_ps(_mm256_sub_pd(dia, ta)));
                _mm_storeu_ps(pi, _mm256_cvtpd_ps(_mm256_add_pd(dia, ta)));
                _mm_storeu_ps(pk + 4, _mm256_cvtpd_ps(_mm256_sub_pd(dib, tb)));
                _mm_storeu_ps(pi + 4, _mm256_cvtpd_ps(_mm256_add_pd(dib, tb)));
            }
        }
    }
}

// Every span of a transform of n floats whose values are in bit-reversed
// order.
__attribute__((target("avx"))) void AvxSpans(float* data, int32_t n,
                                             const float (*table)[2]) noexcept
{
    if (n < 8)
    {
        for (int32_t b = 0; b < n; b += 4)
            Butterfly(data, b, b + 2, table[0][0], table[0][1]);
        return;
    }
    const TAvxFront front(table);
    for (int32_t block = 0; block < n; block += 8)
    {
        const __m128 lo = _mm_loadu_ps(data + block);
        const __m128 hi = _mm_loadu_ps(data + block + 4);
        front.Group(data + block, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(1, 0, 1, 0)),
                    _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    AvxLaterSpans(data, n, table);
}
#endif

void TabledSpans(float* data, int32_t n, const float (*table)[2]) noexcept
{
    const dsp::TFrequencyKernel kernel = Kernel();
#if defined(QUILLORN_FFT_AVX)
    if (kernel == dsp::fkAvx)
        return AvxSpans(data, n, table);
#endif
    if (kernel == dsp::fkScalar)
        ScalarSpans(data, n, table);
    else
        Sse2Spans(data, n, table);
}

// Bit-reversal permutation of count complex pairs (count <= 4096), from the
// list of its transpositions.
void ReverseTabled(float* data, int32_t count, const TTwiddleTables& tables) noexcept
{
    int32_t bits = 0;
    for (int32_t c = count; c > 1; c >>= 1)
        ++bits;
    const uint16_t(*swaps)[2] = tables.Swaps;
    for (int32_t s = tables.SwapStart[bits]; s < tables.SwapStart[bits + 1]; ++s)
    {
        // A (re, im) pair as one 64-bit unit: the bits move unchanged.
        float* pi = data + 2 * swaps[s][0];
        float* pj = data + 2 * swaps[s][1];
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, pi, sizeof a);
        std::memcpy(&b, pj, sizeof b);
        std::memcpy(pi, &b, sizeof b);
        std::memcpy(pj, &a, sizeof a);
    }
}

#if defined(QUILLORN_FFT_AVX)
// The bit reversal of count complex values (a power of two, 16 to 4096)
// merged with the spans of 2 and 4. With count = 2^b, the 4-value groups
// j0 + k count / 16 (k = 0..3) of a tile j0 < count / 16 take their values
// from the tile rev(j0) (b - 4 bits reversed), and that one from tile j0:
// each pair of tiles is read once, and the spans run in registers on the
// way back. Then the later spans.
__attribute__((target("avx"))) void AvxTransform(float* data, int32_t count,
                                                 const TTwiddleTables& tables,
                                                 const float (*table)[2]) noexcept
{
    int32_t bits = 0;
    for (int32_t c = count; c > 1; c >>= 1)
        ++bits;
    const TAvxFront front(table);
    const int32_t tiles = count / 16;
    const int32_t quarter = count / 2; // floats between the rows of a tile
    const auto load = [=](const float* p, __m256d(&s)[4]) __attribute__((target("avx")))
    {
        for (int32_t k = 0; k < 4; ++k)
            s[k] = _mm256_castps_pd(_mm256_loadu_ps(p + k * quarter));
    };
    for (int32_t j0 = 0; j0 < tiles; ++j0)
    {
        const int32_t partner = tables.Reversed[j0] >> (MaxTableBits + 4 - bits);
        if (partner < j0)
            continue;
        __m256d s[4];
        load(data + 8 * partner, s);
        if (partner == j0)
        {
            front.Tile(data + 8 * j0, quarter, s);
            continue;
        }
        __m256d t[4];
        load(data + 8 * j0, t);
        front.Tile(data + 8 * j0, quarter, s);
        front.Tile(data + 8 * partner, quarter, t);
    }
    AvxLaterSpans(data, 2 * count, table);
}
#endif

// The separation step of the real transform for bin i and its mirror n/2 - i
// (c1 = 0.5), as the scalar loop has always written it.
inline void ScalarSeparate(float* a, float* b, double wr, double wi, double c2) noexcept
{
    constexpr double c1 = 0.5;
    const double h1r = c1 * (double(a[0]) + b[0]);
    const double h1i = c1 * (double(a[1]) - b[1]);
    const double h2r = -c2 * (double(a[1]) + b[1]);
    const double h2i = c2 * (double(a[0]) - b[0]);
    a[0] = static_cast<float>(h1r + wr * h2r - wi * h2i);
    a[1] = static_cast<float>(h1i + wr * h2i + wi * h2r);
    b[0] = static_cast<float>(h1r - wr * h2r + wi * h2i);
    b[1] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
}

#if defined(__SSE2__)
// The same step with (re, im) in the two lanes. Where the scalar step
// subtracts in one part and adds in the other, both are formed and the lane
// taken from each, and -h1i stays a negation, so every lane performs the
// scalar operation on the scalar operands in the scalar order.
inline void Sse2Separate(float* a, float* b, float wr, float wi, __m128d c2v) noexcept
{
    const __m128d c1 = _mm_set1_pd(0.5);
    const __m128d negIm = _mm_set_pd(-0.0, 0.0);
    const __m128d da = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a))));
    const __m128d db = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(b))));
    const __m128d sum = _mm_add_pd(da, db);
    const __m128d diff = _mm_sub_pd(da, db);
    const __m128d h1 = _mm_mul_pd(c1, _mm_move_sd(diff, sum));        // (h1r, h1i)
    const __m128d h2 = _mm_mul_pd(c2v, _mm_shuffle_pd(sum, diff, 1)); // (h2r, h2i)
    const __m128d p = _mm_mul_pd(_mm_set1_pd(double(wr)), h2);
    const __m128d u = _mm_mul_pd(_mm_set1_pd(double(wi)), _mm_shuffle_pd(h2, h2, 1));
    const __m128d t = _mm_add_pd(h1, p);
    const __m128d ra = _mm_move_sd(_mm_add_pd(t, u), _mm_sub_pd(t, u));
    const __m128d v = _mm_xor_pd(h1, negIm);
    const __m128d q = _mm_move_sd(_mm_add_pd(v, p), _mm_sub_pd(v, p));
    const __m128d rb = _mm_add_pd(q, u);
    _mm_store_sd(reinterpret_cast<double*>(a), _mm_castps_pd(_mm_cvtpd_ps(ra)));
    _mm_store_sd(reinterpret_cast<double*>(b), _mm_castps_pd(_mm_cvtpd_ps(rb)));
}
#endif

#if defined(QUILLORN_FFT_AVX)
// Bins i and i + 1 with their mirrors at once, lane by lane the SSE2 step.
__attribute__((target("avx"))) void AvxSeparate(float* data, int32_t count, const float (*w)[2],
                                                double c2) noexcept
{
    const int32_t n = 2 * count;
    const __m256d c1 = _mm256_set1_pd(0.5);
    const __m256d c2v = _mm256_set_pd(c2, -c2, c2, -c2);
    const __m256d negIm = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    int32_t i = 1;
    for (; i + 1 < count / 2; i += 2)
    {
        float* a = data + 2 * i;
        float* b = data + n - 2 * i - 2; // bin i + 1's mirror, then bin i's
        const __m256d da = _mm256_cvtps_pd(_mm_loadu_ps(a));
        const __m256d mirrored = _mm256_cvtps_pd(_mm_loadu_ps(b));
        const __m256d db = _mm256_permute2f128_pd(mirrored, mirrored, 1);
        const __m256d sum = _mm256_add_pd(da, db);
        const __m256d diff = _mm256_sub_pd(da, db);
        const __m256d h1 = _mm256_mul_pd(c1, _mm256_blend_pd(sum, diff, 0xA));
        const __m256d h2 = _mm256_mul_pd(c2v, _mm256_shuffle_pd(sum, diff, 0x5));
        const __m256d ww = _mm256_cvtps_pd(_mm_loadu_ps(w[i - 1]));
        const __m256d p = _mm256_mul_pd(_mm256_movedup_pd(ww), h2);
        const __m256d u = _mm256_mul_pd(_mm256_permute_pd(ww, 0xF), _mm256_permute_pd(h2, 0x5));
        const __m256d t = _mm256_add_pd(h1, p);
        const __m256d ra = _mm256_blend_pd(_mm256_sub_pd(t, u), _mm256_add_pd(t, u), 0xA);
        const __m256d v = _mm256_xor_pd(h1, negIm);
        const __m256d q = _mm256_blend_pd(_mm256_sub_pd(v, p), _mm256_add_pd(v, p), 0xA);
        const __m256d rb = _mm256_add_pd(q, u);
        _mm_storeu_ps(a, _mm256_cvtpd_ps(ra));
        _mm_storeu_ps(b, _mm256_cvtpd_ps(_mm256_permute2f128_pd(rb, rb, 1)));
    }
    for (; i < count / 2; ++i)
        Sse2Separate(data + 2 * i, data + n - 2 * i, w[i - 1][0], w[i - 1][1], _mm_set_pd(c2, -c2));
}
#endif

// The separation with the factors from the table.
void SeparateTabled(float* data, int32_t count, const float (*w)[2], double c2) noexcept
{
    const int32_t n = 2 * count;
    const dsp::TFrequencyKernel kernel = Kernel();
#if defined(QUILLORN_FFT_AVX)
    if (kernel == dsp::fkAvx)
        return AvxSeparate(data, count, w, c2);
#endif
#if defined(__SSE2__)
    if (kernel == dsp::fkSse2)
    {
        const __m128d c2v = _mm_set_pd(c2, -c2);
        for (int32_t i = 1; i < count / 2; ++i)
            Sse2Separate(data + 2 * i, data + n - 2 * i, w[i - 1][0], w[i - 1][1], c2v);
        return;
    }
#endif
    for (int32_t i = 1; i < count / 2; ++i)
        ScalarSeparate(data + 2 * i, data + n - 2 * i, w[i - 1][0], w[i - 1][1], c2);
}

// The power spectrum of bins 0..half of an unpacked spectrum, divided by
// half; the imaginary parts become im x re - re x im, which is 0 for finite
// values and lets a NaN through.
inline void ScalarPower(float* bin, double half) noexcept
{
    const double re = bin[0];
    const double im = bin[1];
    bin[0] = static_cast<float>((re * re + im * im) / half);
    bin[1] = static_cast<float>((im * re - re * im) / half);
}

#if defined(__SSE2__)
// Two bins at a time: the squares and cross products formed per bin in its
// two lanes, then the lanes of both bins summed (or subtracted) low first.
template <bool Exact> void Sse2Power(float* data, int32_t half) noexcept
{
    const __m128d h = _mm_set1_pd(Exact ? 1.0 / double(half) : double(half));
    const auto scale = [h](__m128d x) { return Exact ? _mm_mul_pd(x, h) : _mm_div_pd(x, h); };
    int32_t j = 0;
    for (; j + 1 <= half; j += 2)
    {
        float* p = data + 2 * j;
        const __m128 f = _mm_loadu_ps(p);
        const __m128d dj = _mm_cvtps_pd(f);
        const __m128d dk = _mm_cvtps_pd(_mm_movehl_ps(f, f));
        const __m128d pj = _mm_mul_pd(dj, dj);
        const __m128d pk = _mm_mul_pd(dk, dk);
        const __m128d xj = _mm_mul_pd(_mm_shuffle_pd(dj, dj, 1), dj); // (im re, re im)
        const __m128d xk = _mm_mul_pd(_mm_shuffle_pd(dk, dk, 1), dk);
        const __m128d re = scale(_mm_add_pd(_mm_unpacklo_pd(pj, pk), _mm_unpackhi_pd(pj, pk)));
        const __m128d im = scale(_mm_sub_pd(_mm_unpacklo_pd(xj, xk), _mm_unpackhi_pd(xj, xk)));
        _mm_storeu_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(_mm_unpacklo_pd(re, im)),
                                       _mm_cvtpd_ps(_mm_unpackhi_pd(re, im))));
    }
    for (; j <= half; ++j)
        ScalarPower(data + 2 * j, double(half));
}
#endif

#if defined(QUILLORN_FFT_AVX)
// Four bins at a time, lane by lane the SSE2 kernel's operations.
template <bool Exact>
__attribute__((target("avx"))) void AvxPower(float* data, int32_t half) noexcept
{
    const __m256d h = _mm256_set1_pd(Exact ? 1.0 / double(half) : double(half));
    int32_t j = 0;
    for (; j + 3 <= half; j += 4)
    {
        float* p = data + 2 * j;
        const __m256d d1 = _mm256_cvtps_pd(_mm_loadu_ps(p));     // bins j, j + 1
        const __m256d d2 = _mm256_cvtps_pd(_mm_loadu_ps(p + 4)); // bins j + 2, j + 3
        const __m256d p1 = _mm256_mul_pd(d1, d1);
        const __m256d p2 = _mm256_mul_pd(d2, d2);
        const __m256d x1 = _mm256_mul_pd(_mm256_permute_pd(d1, 0x5), d1);
        const __m256d x2 = _mm256_mul_pd(_mm256_permute_pd(d2, 0x5), d2);
        // Bins in the lane order j, j + 2, j + 1, j + 3.
        const __m256d re = AvxScale<Exact>(
            _mm256_add_pd(_mm256_unpacklo_pd(p1, p2), _mm256_unpackhi_pd(p1, p2)), h);
        const __m256d im = AvxScale<Exact>(
            _mm256_sub_pd(_mm256_unpacklo_pd(x1, x2), _mm256_unpackhi_pd(x1, x2)), h);
        _mm_storeu_ps(p, _mm256_cvtpd_ps(_mm256_unpacklo_pd(re, im)));
        _mm_storeu_ps(p + 4, _mm256_cvtpd_ps(_mm256_unpackhi_pd(re, im)));
    }
    for (; j <= half; ++j)
        ScalarPower(data + 2 * j, double(half));
}
#endif

void PowerSpectrum(float* data, int32_t half) noexcept
{
    const dsp::TFrequencyKernel kernel = Kernel();
    // The sums and differences of products of floats are 0 or at least
    // 2^-298, so dividing them by a power of two (half of a transform's
    // length) stays clear of the doubles' subnormals and equals the product
    // with its reciprocal.
    const bool exact = PowerOfTwo(half);
#if defined(QUILLORN_FFT_AVX)
    if (kernel == dsp::fkAvx)
        return exact ? AvxPower<true>(data, half) : AvxPower<false>(data, half);
#endif
#if defined(__SSE2__)
    if (kernel == dsp::fkSse2)
        return exact ? Sse2Power<true>(data, half) : Sse2Power<false>(data, half);
#endif
    for (int32_t j = 0; j <= half; ++j)
        ScalarPower(data + 2 * j, double(half));
}

} // namespace

void PrepareFrequencyTables() noexcept
{
    Tables();
    Kernel();
}

namespace dsp
{

TFrequencyKernel FrequencyKernel() noexcept
{
    return Kernel();
}

bool FrequencyKernelAvailable(TFrequencyKernel kernel) noexcept
{
    return KernelAvailable(kernel);
}

void UseFrequencyKernel(TFrequencyKernel kernel) noexcept
{
    if (KernelAvailable(kernel))
        ChosenKernel.store(kernel, std::memory_order_relaxed);
}

} // namespace dsp

bool FrequencyTablesReady() noexcept
{
    return TablesBuilt.load(std::memory_order_relaxed);
}

void ComplexFFT(float* data, int32_t count, int32_t sign) noexcept
{
    ComplexFFT(data, count, sign, true);
}

void ComplexFFT(float* data, int32_t count, int32_t sign, bool useTables) noexcept
{
    const int32_t n = 2 * count;
    const bool tabled = useTables && n <= MaxTableSpan && (sign == 1 || sign == -1) &&
                        PowerOfTwo(count) && count >= 2;
    if (tabled)
    {
        const TTwiddleTables& tables = Tables();
        const float(*table)[2] = tables.Complex[sign == 1 ? 0 : 1];
#if defined(QUILLORN_FFT_AVX)
        if (count >= 16 && Kernel() == dsp::fkAvx)
            return AvxTransform(data, count, tables, table);
#endif
        ReverseTabled(data, count, tables);
        TabledSpans(data, n, table);
        return;
    }
    // Bit-reversal permutation of the complex pairs.
    int32_t j = 0;
    for (int32_t i = 0; i < n; i += 2)
    {
        if (j > i)
        {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int32_t m = count;
        while (m >= 2 && j >= m)
        {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Danielson-Lanczos butterflies, the factors from the recurrence. (With
    // the factors in a table, the butterflies of one span, being independent,
    // run block by block above.)
    constexpr double TwoPi = 6.28318530717959;
    for (int32_t mmax = 2; n > mmax; mmax *= 2)
    {
        const int32_t step = 2 * mmax;
        const TTwiddle twiddle(TwoPi / double(sign * mmax));
        float wr = 1.0f;
        float wi = 0.0f;
        for (int32_t m = 0; m < mmax; m += 2)
        {
            for (int32_t i = m; i < n; i += step)
                Butterfly(data, i, i + mmax, wr, wi);
            twiddle.Advance(wr, wi);
        }
    }
}

void RealFFT(float* data, int32_t count, int32_t sign) noexcept
{
    RealFFT(data, count, sign, true);
}

void RealFFT(float* data, int32_t count, int32_t sign, bool useTables) noexcept
{
    const int32_t n = 2 * count;
    const bool forward = sign == 1;
    double theta = std::numbers::pi / double(count);
    double c2 = 0.5;
    if (forward)
    {
        c2 = -0.5;
        ComplexFFT(data, count, 1, useTables);
    }
    else
        theta = -theta;
    constexpr double c1 = 0.5;
    const bool tabled = useTables && count >= 4 && count <= MaxTableCount && PowerOfTwo(count);
    const float(*w)[2] = tabled ? Tables().Real[forward ? 0 : 1] + (count / 2 - 2) : nullptr;
    const TTwiddle twiddle(theta);
    float wr = static_cast<float>(1.0 + double(twiddle.Wpr));
    float wi = twiddle.Wpi;
    // Separates the transforms of the even and odd samples, bin i and its
    // mirror n/2 - i together.
    if (tabled)
        SeparateTabled(data, count, w, c2);
    else
        for (int32_t i = 1; i < count / 2; ++i)
        {
            ScalarSeparate(data + 2 * i, data + n - 2 * i, wr, wi, c2);
            twiddle.Advance(wr, wi);
        }
    const double h = data[0];
    if (forward)
    {
        data[0] = static_cast<float>(h + data[1]);
        data[1] = static_cast<float>(h - data[1]);
    }
    else
    {
        data[0] = static_cast<float>(c1 * (h + data[1]));
        data[1] = static_cast<float>(c1 * (h - data[1]));
        ComplexFFT(data, count, -1, useTables);
    }
}

void UnpackNyquist(float* data, int32_t n) noexcept
{
    data[n] = data[1];
    data[n + 1] = 0.0f;
    data[1] = 0.0f;
}

void PackNyquist(float* data, int32_t n) noexcept
{
    data[1] = data[n];
}

void AutoCorrelate(float* data, int32_t n) noexcept
{
    const int32_t half = n / 2;
    RealFFT(data, half, 1);
    UnpackNyquist(data, n);
    PowerSpectrum(data, half);
    PackNyquist(data, n);
    RealFFT(data, half, -1);
}

namespace
{

// ConditionFrame's work on sample i after the peak is known: the passes
// below in their order (normalise and clip, fade in, fade out, tilt) on one
// sample.
inline float ConditionSample(float x, int32_t i, int32_t n, int32_t e, bool normalise,
                             float peak) noexcept
{
    if (normalise)
    {
        x = static_cast<float>(double(x) * 4.0 / peak);
        x = x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x;
    }
    if (i < e)
        x = static_cast<float>(double(x) * (i + 1) / e);
    if (i >= n - e - 1)
        x = static_cast<float>(double(x) * (n - i - 1) / e);
    return static_cast<float>(double(x) * (n - i - 1) / n);
}

#if defined(QUILLORN_FFT_AVX)
// ConditionSample on four samples at a time in double lanes; the fades'
// divisions by e and the tilt's by n become products with their reciprocals
// where Exact says they are the same. The clip takes min(1, x) and then
// max(-1, x), which give x when it is NaN, as the comparisons do.
template <bool Exact>
__attribute__((target("avx"))) void AvxConditionGroups(float* data, int32_t n, int32_t e,
                                                       bool normalise, float peak) noexcept
{
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d peakd = _mm256_set1_pd(double(peak));
    const __m256d ed = _mm256_set1_pd(Exact ? 1.0 / double(e) : double(e));
    const __m256d nd = _mm256_set1_pd(Exact ? 1.0 / double(n) : double(n));
    const __m256d last = _mm256_set1_pd(double(n - 1));
    const __m256d iota = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const auto group = [&](int32_t i, bool fadeIn, bool fadeOut) __attribute__((target("avx")))
    {
        const __m256d index = _mm256_add_pd(_mm256_set1_pd(double(i)), iota);
        __m128 x = _mm_loadu_ps(data + i);
        if (normalise)
        {
            x = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(x), four), peakd));
            x = _mm_max_ps(minusOne, _mm_min_ps(one, x));
        }
        // n - i - 1 for the tilt and the fade-out, exact in double.
        const __m256d remaining = _mm256_sub_pd(last, index);
        if (fadeIn)
            x = _mm256_cvtpd_ps(AvxScale<Exact>(
                _mm256_mul_pd(_mm256_cvtps_pd(x), _mm256_add_pd(index, _mm256_set1_pd(1.0))), ed));
        if (fadeOut)
            x = _mm256_cvtpd_ps(AvxScale<Exact>(_mm256_mul_pd(_mm256_cvtps_pd(x), remaining), ed));
        x = _mm256_cvtpd_ps(AvxScale<Exact>(_mm256_mul_pd(_mm256_cvtps_pd(x), remaining), nd));
        _mm_storeu_ps(data + i, x);
    };
    // The fade-in, the middle and the fade-out (from n - e - 1 on), each in
    // whole groups and the samples left over one by one.
    const int32_t fadeOutStart = n - e - 1;
    int32_t i = 0;
    for (; i + 4 <= e; i += 4)
        group(i, true, false);
    for (; i < e; ++i)
        data[i] = ConditionSample(data[i], i, n, e, normalise, peak);
    for (; i + 4 <= fadeOutStart; i += 4)
        group(i, false, false);
    for (; i < fadeOutStart; ++i)
        data[i] = ConditionSample(data[i], i, n, e, normalise, peak);
    for (; i + 4 <= n; i += 4)
        group(i, false, true);
    for (; i < n; ++i)
        data[i] = ConditionSample(data[i], i, n, e, normalise, peak);
}

// The frame in one pass after the peak, four samples at a time in double
// lanes that each do ConditionSample's operations (AvxConditionGroups). The
// peak comes from eight running maxima: each keeps the larger of itself and
// a magnitude unless that is NaN, as the scalar loop does, and the largest
// of a set does not depend on the order it is taken in.
__attribute__((target("avx"))) void AvxConditionFrame(float* data, int32_t n) noexcept
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 maxima = _mm256_setzero_ps();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        maxima = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(data + i), absMask), maxima);
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, maxima);
    float peak = 0.0f;
    for (const float m : lanes)
        peak = m > peak ? m : peak;
    for (; i < n; ++i)
    {
        const float magnitude = std::fabs(data[i]);
        peak = magnitude > peak ? magnitude : peak;
    }

    const bool normalise = peak > 1e-6;
    const int32_t e = n / 8;
    // Dividing by a power of two only moves the exponent, and the products
    // divided here are floats times integers, whose smallest nonzero value
    // over any int32_t stays far above the doubles' subnormals: for frames of
    // a power-of-two length (e = n / 8 is one as well) the quotients of the
    // fades and the tilt are exactly the products with the reciprocals.
    if (PowerOfTwo(n))
        AvxConditionGroups<true>(data, n, e, normalise, peak);
    else
        AvxConditionGroups<false>(data, n, e, normalise, peak);
}
#endif

} // namespace

double SumOfSquares(const float* x, int32_t n) noexcept
{
    double sum = 0.0;
    int32_t i = 0;
#if defined(__SSE2__)
    // The squares four at a time (each exact in double), the sum still one
    // addition after another.
    if (Kernel() != dsp::fkScalar)
        for (; i + 4 <= n; i += 4)
        {
            const __m128 f = _mm_loadu_ps(x + i);
            const __m128d lo = _mm_cvtps_pd(f);
            const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(f, f));
            const __m128d squaresLo = _mm_mul_pd(lo, lo);
            const __m128d squaresHi = _mm_mul_pd(hi, hi);
            sum += _mm_cvtsd_f64(squaresLo);
            sum += _mm_cvtsd_f64(_mm_unpackhi_pd(squaresLo, squaresLo));
            sum += _mm_cvtsd_f64(squaresHi);
            sum += _mm_cvtsd_f64(_mm_unpackhi_pd(squaresHi, squaresHi));
        }
#endif
    for (; i < n; ++i)
        sum += double(x[i]) * x[i];
    return sum;
}

void ConditionFrame(float* data, int32_t n) noexcept
{
#if defined(QUILLORN_FFT_AVX)
    if (n >= 16 && Kernel() == dsp::fkAvx)
        return AvxConditionFrame(data, n);
#endif
    float peak = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        // fmax without the library call: peak is never NaN, and a NaN sample
        // leaves it as fmax would.
        const float magnitude = std::fabs(data[i]);
        peak = magnitude > peak ? magnitude : peak;
    }
    if (peak > 1e-6)
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = static_cast<float>(double(data[i]) * 4.0 / peak);
            data[i] = x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x;
        }
    const int32_t e = n / 8;
    for (int32_t i = 1; i <= e; ++i)
        data[i - 1] = static_cast<float>(double(data[i - 1]) * i / e);
    for (int32_t i = n - e; i <= n; ++i)
        data[i - 1] = static_cast<float>(double(data[i - 1]) * (n - i) / e);
    for (int32_t i = 1; i <= n; ++i)
        data[i - 1] = static_cast<float>(double(data[i - 1]) * (n - i) / n);
}

namespace
{

// FindPeriod's candidate entry of a lag: its interpolated position plus 1
// at a peak above 1e-6, else 0.
void PeakEntry(const float* r, float* slot, int32_t lag) noexcept
{
    const float here = r[lag];
    const float below = r[lag - 1];
    const float above = r[lag + 1];
    if (here > below && here > above && here > 1e-6)
    {
        slot[lag] = float(lag + 1);
        const double d1 = double(here) - below;
        const double d2 = double(here) - above;
        if (std::fabs(d1) > 1e-6 && std::fabs(d2) > 1e-6)
            slot[lag] =
                ParabolaVertex(float(lag), below, float(lag + 1), here, float(lag + 2), above);
    }
    else
        slot[lag] = 0.0f;
}

} // namespace

float FindPeriod(float* data, int32_t n, int32_t sampleRate, int32_t lowestFreq,
                 int32_t highestFreq) noexcept
{
    const int32_t half = n / 2;
    int32_t lagMin = RoundToInt32(double(sampleRate) / highestFreq);
    int32_t lagMax = RoundToInt32(double(sampleRate) / lowestFreq);
    if (lagMax > half)
        lagMax = half;
    // No lag below 1 is searched, so bounds below 0 (a negative rate) are
    // all alike; held at 0, the arithmetic on them stays in range.
    if (lagMax < 0)
        lagMax = 0;
    if (lagMin >= lagMax)
        lagMin = lagMax - 1;
    // Every lag looked at has a neighbour below it inside the frame.
    if (lagMin < 1)
        lagMin = 1;

    float* r = data;
    float* slot = data + half; // slot[L]: the candidate entry of lag L, counted from 1
    for (int32_t i = half; i < n; ++i)
        data[i] = 0.0f;
    int32_t lag = lagMin;
#if defined(__SSE2__)
    // Four lags at a time, with the scalar tests lane by lane (the one
    // against 1e-6 in double): groups without a peak only clear their
    // entries, the others run lag by lag.
    const bool wide = Kernel() != dsp::fkScalar;
    const __m128d threshold = _mm_set1_pd(1e-6);
    const auto belowThreshold = [threshold](__m128 x)
    {
        const __m128d lo = _mm_cmplt_pd(_mm_cvtps_pd(x), threshold);
        const __m128d hi = _mm_cmplt_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), threshold);
        return _mm_shuffle_ps(_mm_castpd_ps(lo), _mm_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    };
    if (wide)
        for (; lag + 3 <= lagMax - 2; lag += 4)
        {
            const __m128 here = _mm_loadu_ps(r + lag);
            const __m128d lo = _mm_cmpgt_pd(_mm_cvtps_pd(here), threshold);
            const __m128d hi = _mm_cmpgt_pd(_mm_cvtps_pd(_mm_movehl_ps(here, here)), threshold);
            const int peaks =
                _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(here, _mm_loadu_ps(r + lag - 1)),
                                           _mm_cmpgt_ps(here, _mm_loadu_ps(r + lag + 1)))) &
                (_mm_movemask_pd(lo) | _mm_movemask_pd(hi) << 2);
            if (peaks == 0)
                _mm_storeu_ps(slot + lag, _mm_setzero_ps());
            else
                for (int32_t j = lag; j < lag + 4; ++j)
                    PeakEntry(r, slot, j);
        }
#endif
    for (; lag <= lagMax - 2; ++lag)
        PeakEntry(r, slot, lag);
    // Only peaks with a usable entry keep their value.
    lag = lagMin - 1;
#if defined(__SSE2__)
    if (wide)
        for (; lag + 3 <= lagMax - 1; lag += 4)
            _mm_storeu_ps(r + lag, _mm_andnot_ps(belowThreshold(_mm_loadu_ps(slot + lag)),
                                                 _mm_loadu_ps(r + lag)));
#endif
    for (; lag <= lagMax - 1; ++lag)
        if (slot[lag] < 1e-6)
            r[lag] = 0.0f;
    // The first lag of the largest value above 0: the scalar loop's choice
    // (a NaN never wins, a later equal value does not replace an earlier
    // one), found as the largest value and then its first lag.
    int32_t best = -1;
    float bestValue = 0.0f;
    lag = lagMin;
#if defined(__SSE2__)
    if (wide)
    {
        __m128 maxima = _mm_setzero_ps();
        for (; lag + 3 <= lagMax - 2; lag += 4)
            maxima = _mm_max_ps(_mm_loadu_ps(r + lag), maxima); // maxima where r is NaN
        float lanes[4];
        _mm_storeu_ps(lanes, maxima);
        for (const float m : lanes)
            bestValue = m > bestValue ? m : bestValue;
        for (; lag <= lagMax - 2; ++lag)
            bestValue = r[lag] > bestValue ? r[lag] : bestValue;
        if (bestValue > 0.0f)
            for (lag = lagMin; best < 0; ++lag)
                if (r[lag] == bestValue)
                    best = lag;
    }
#endif
    for (; lag <= lagMax - 2; ++lag)
        if (r[lag] > bestValue)
        {
            best = lag;
            bestValue = r[lag];
        }
    if (best < 0)
        return 0.0f;
    return slot[best] - 1.0f;
}

float ParabolaVertex(float x1, float y1, float x2, float y2, float x3, float y3) noexcept
{
    const double t1 = double(y1) / ((double(x1) - x2) * (double(x1) - x3));
    const double t2 = double(y2) / ((double(x2) - x1) * (double(x2) - x3));
    const double t3 = double(y3) / ((double(x3) - x1) * (double(x3) - x2));
    const double a = t1 + t2 + t3;
    const double b = -(t1 * (double(x2) + x3) + t2 * (double(x1) + x3) + t3 * (double(x1) + x2));
    if (std::fabs(a) < 1e-6)
        return 0.0f;
    return static_cast<float>(-0.5 * b / a);
}

} // namespace quillorn
