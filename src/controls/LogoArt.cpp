// The product logo: the word "Quillorn" in heavy, slightly leaning geometric
// letters of white print with a dark shadow, the dot of the i a lit red LED.
// The letters are built from strokes (stems, rings cut by half-planes) as
// signed distances, so their edges are anti-aliased exactly.

#include "controls/ArtMath.h"
#include "controls/ArtPainters.h"

namespace quillorn::art
{
namespace
{

constexpr int32_t Width = 126;
constexpr int32_t Height = 34;
constexpr float LogoGreen = 172.0f;

constexpr float Baseline = 26.0f;
constexpr float XHeight = 16.0f;
constexpr float Ascender = 23.0f;
constexpr float Stroke = 5.0f;
constexpr float Lean = 0.12f;      // horizontal shift per pixel of height
constexpr float Gap = 2.7f;        // space between letters
constexpr float SwooshDrop = 3.0f; // the Q's tail below the baseline

// A vertical stem of the stroke width from y0 down to y1, square ends.
float Stem(float x, float y, float cx, float y0, float y1) noexcept
{
    return SdRoundedBox(x - cx, y - (y0 + y1) * 0.5f, Stroke * 0.5f, (y1 - y0) * 0.5f, 0.0f);
}

// A ring of the stroke width whose centre line has radius r.
float Ring(float x, float y, float cx, float cy, float r) noexcept
{
    return std::fabs(Length(x - cx, y - cy) - r) - Stroke * 0.5f;
}

struct TLetters
{
    float Q, U, I, L1, L2, O, R, N; // left edges
    float Right;                    // right edge of the word
};

constexpr float QWidth = Ascender + 1.0f;
constexpr float BowlWidth = XHeight - 1.0f; // u and n
constexpr float OWidth = XHeight + 0.5f;
constexpr float RWidth = 10.5f;

TLetters Layout(float left) noexcept
{
    TLetters t{};
    t.Q = left;
    t.U = t.Q + QWidth + Gap - 0.6f;
    t.I = t.U + BowlWidth + Gap;
    t.L1 = t.I + Stroke + Gap + 0.4f;
    t.L2 = t.L1 + Stroke + Gap + 0.4f;
    t.O = t.L2 + Stroke + Gap;
    t.R = t.O + OWidth + Gap;
    t.N = t.R + RWidth + Gap - 0.5f;
    t.Right = t.N + BowlWidth;
    return t;
}

// Distance to the letters (without the i's dot), in upright coordinates.
float Word(float x, float y, const TLetters& t) noexcept
{
    const float top = Baseline - XHeight;
    const float half = Stroke * 0.5f;
    float d = 100.0f;

    // Q: a round bowl, and a tail that leaves it at the lower right and runs
    // on under the whole word, thinning to a point.
    {
        const float r = QWidth * 0.5f - half;
        const float cx = t.Q + QWidth * 0.5f;
        const float cy = Baseline - QWidth * 0.5f;
        d = Min(d, Ring(x, y, cx, cy, r));
        const float kneeX = cx + r + 1.0f;
        const float kneeY = Baseline + SwooshDrop;
        const TSegmentDistance tail = SegmentDistance(x, y, cx + 1.5f, cy + 3.0f, kneeX, kneeY);
        d = Min(d, tail.Distance - half * 0.8f);
        const TSegmentDistance swoosh =
            SegmentDistance(x, y, kneeX, kneeY, t.Right + 2.0f, Baseline + SwooshDrop - 1.2f);
        d = Min(d, swoosh.Distance - Mix(half * 0.8f, 0.3f, Sqrt(swoosh.Along)));
    }
    // u: two stems joined by the lower half of a ring.
    {
        const float r = (BowlWidth - Stroke) * 0.5f;
        const float cx = t.U + BowlWidth * 0.5f;
        const float cy = Baseline - half - r;
        d = Min(d, Stem(x, y, t.U + half, top, cy));
        d = Min(d, Stem(x, y, t.U + BowlWidth - half, top, Baseline));
        d = Min(d, Max(Ring(x, y, cx, cy, r), cy - y));
    }
    // i, l, l.
    d = Min(d, Stem(x, y, t.I + half, top, Baseline));
    d = Min(d, Stem(x, y, t.L1 + half, Baseline - Ascender, Baseline));
    d = Min(d, Stem(x, y, t.L2 + half, Baseline - Ascender, Baseline));
    // o.
    d = Min(
        d, Ring(x, y, t.O + OWidth * 0.5f, Baseline - OWidth * 0.5f + 0.25f, OWidth * 0.5f - half));
    // r: a stem and the upper left quarter of a ring as its shoulder.
    {
        const float r = RWidth - Stroke * 0.5f - half;
        const float cx = t.R + half + r;
        const float cy = top + half + r;
        d = Min(d, Stem(x, y, t.R + half, top, Baseline));
        d = Min(d, Max(Max(Ring(x, y, cx, cy, r), y - cy), x - (cx + 2.4f)));
    }
    // n: the u turned over.
    {
        const float r = (BowlWidth - Stroke) * 0.5f;
        const float cx = t.N + BowlWidth * 0.5f;
        const float cy = top + half + r;
        d = Min(d, Stem(x, y, t.N + half, top, Baseline));
        d = Min(d, Stem(x, y, t.N + BowlWidth - half, cy, Baseline));
        d = Min(d, Max(Ring(x, y, cx, cy, r), y - cy));
    }
    return d;
}

} // namespace

TPicture PaintLogo()
{
    const TLetters probe = Layout(0.0f);
    const float left = (static_cast<float>(Width) - probe.Right - 3.0f) * 0.5f;
    const TLetters t = Layout(left);
    const float dotX = t.I + Stroke * 0.5f;
    const float dotY = Baseline - XHeight - 4.4f;
    constexpr float DotRadius = 2.5f;

    // One sample per pixel: every edge is anti-aliased from its distance.
    TRaster raster(Width, Height);
    raster.Paint(
        1,
        [&](float sx, float sy) -> TSample
        {
            // Lean: the upright letters are looked up further left the
            // higher the point is.
            const float x = sx + (sy - Baseline) * Lean;
            const float y = sy;
            const float d = Word(x, y, t);
            const float dot = Length(x - dotX, y - dotY) - DotRadius;
            if (d > 4.8f && dot > 4.5f)
                return {{}, 0.0f, true};

            const float sd = Word(x - 1.2f, y - 1.5f, t);
            const TSample shadow{
                {0.0f, 34.0f, 0.0f}, 0.6f * (1.0f - SmoothStep(-0.6f, 1.2f, sd)), true};
            const TSample glow{{255.0f, 40.0f, 20.0f}, 0.55f * Bell(Saturate(dot / 3.5f)), true};
            const float v = (y - (Baseline - Ascender)) / Ascender;
            const TSample letters{Mix(TColour{252.0f, 252.0f, 248.0f},
                                      TColour{214.0f, 222.0f, 214.0f}, SmoothStep(0.1f, 1.0f, v)),
                                  CoverageFromDistance(d), true};
            const float core = Bell(Length(x - dotX + 0.6f, y - dotY + 0.6f) / 2.2f);
            const TSample led{
                Mix(TColour{214.0f, 20.0f, 12.0f}, TColour{255.0f, 190.0f, 160.0f}, core),
                CoverageFromDistance(dot), true};
            return Over(led, Over(letters, Over(glow, shadow)));
        });
    return {Width, Height, true,
            raster.ToKeyed(0.15f,
                           [](int32_t x, int32_t y) { return PanelPixel(LogoGreen, x, y, 126u); })};
}

} // namespace quillorn::art
