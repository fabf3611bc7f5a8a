// Recessed holes, the display glass, the corner screw and the waveform
// symbols: the parts of the skin that are cut into or printed on the panels.
//
// A hole is a rounded cut-out with small corners: its upper and left walls
// face away from the light and are dark, its lower and right walls catch the
// light; the floor is the hole colour, shaded near the upper and left walls.
// Keys stand at least two pixels in from every edge, where the floor is
// already the plain hole colour.

#include "controls/ArtMath.h"
#include "controls/ArtPainters.h"

namespace quillorn::art
{
namespace
{

constexpr int32_t Samples = 3;
constexpr float HoleCorner = 2.5f;
constexpr float WallWidth = 1.8f;

// The green where the holes and symbols sit (their panels' middle).
constexpr float HoleGreen = 150.0f;
constexpr float ScaleHoleGreen = 155.0f;
constexpr float SymbolGreen = 153.0f;

// The hole's wall and floor at a point with signed distance d to the hole's
// outline (negative inside); shadowDistance is the outline's distance moved
// down and right, which shades the floor near the upper and left walls; gx,
// gy is the outline's outward direction.
TColour HoleInside(float d, float shadowDistance, float gx, float gy, TColour floor) noexcept
{
    const TVec3 l = LightDirection();
    const float ll = Length(l.X, l.Y);
    // A wall faces the light when its inward normal (-g) points towards it.
    const float facing = (-gx * l.X - gy * l.Y) / ll;
    const float lit = Saturate(0.5f + 0.62f * facing);
    // Deeper down the wall, less light reaches it.
    const float deep = Saturate(-d / WallWidth);
    const TColour wall =
        Mix(TColour{4.0f, 24.0f, 6.0f}, TColour{110.0f, 190.0f, 114.0f}, lit * lit) *
        (1.0f - 0.45f * deep);
    const float shadow = 0.6f * SmoothStep(-1.6f, 0.4f, shadowDistance);
    const TColour ground = floor * (1.0f - shadow);
    return Mix(ground, wall, SmoothStep(-WallWidth - 0.25f, -WallWidth + 0.25f, d));
}

// smoothFloor: the floor colour is the same everywhere or changes so slowly
// that one sample stands for a pixel far from the walls and their shadow.
template <class Outline>
TSample ShadeHole(float x, float y, Outline&& outline, TColour floor, bool smoothFloor)
{
    const float d = outline(x, y);
    if (d > 0.0f)
        return {{}, 0.0f, d > 0.75f};
    const float shadowDistance = outline(x - 1.3f, y - 1.6f);
    if (d < -WallWidth - 1.0f && shadowDistance < -2.4f)
        return {floor, 1.0f, smoothFloor};
    constexpr float e = 0.05f;
    float gx = outline(x + e, y) - d;
    float gy = outline(x, y + e) - d;
    const float gl = Length(gx, gy);
    if (gl > 0.0f)
        gx /= gl, gy /= gl;
    return {HoleInside(d, shadowDistance, gx, gy, floor), 1.0f};
}

float BoxOutline(float x, float y, float width, float height) noexcept
{
    return SdRoundedBox(x - width * 0.5f, y - height * 0.5f, width * 0.5f, height * 0.5f,
                        HoleCorner);
}

TPicture FinishOpaque(const TRaster& raster, float green, uint32_t seed)
{
    return {
        raster.Width(), raster.Height(), false,
        raster.ToKeyed(-1.0f, [&](int32_t x, int32_t y) { return PanelPixel(green, x, y, seed); })};
}

} // namespace

TPicture PaintButtonHole(int32_t width, int32_t height, int32_t holeWidth)
{
    TRaster raster(width, height);
    const auto w = static_cast<float>(holeWidth);
    const auto h = static_cast<float>(height);
    raster.Paint(Samples,
                 [&](float x, float y)
                 {
                     return ShadeHole(
                         x, y, [&](float px, float py) { return BoxOutline(px, py, w, h); },
                         HoleColour, true);
                 });
    return FinishOpaque(raster, HoleGreen, static_cast<uint32_t>(width));
}

TPicture PaintDisplayHole()
{
    constexpr int32_t W = 98;
    constexpr int32_t H = 24;
    TRaster raster(W, H);
    raster.Paint(Samples,
                 [&](float x, float y) -> TSample
                 {
                     const auto outline = [](float px, float py)
                     { return BoxOutline(px, py, static_cast<float>(W), static_cast<float>(H)); };
                     const float d = outline(x, y);
                     if (d > 0.0f)
                         return {{}, 0.0f};
                     // Dark green LCD glass behind a black frame, with a soft
                     // reflection over its upper part and darker corners.
                     const float u = x / static_cast<float>(W);
                     const float v = y / static_cast<float>(H);
                     TColour glass = Mix(TColour{14.0f, 36.0f, 18.0f}, TColour{5.0f, 18.0f, 9.0f},
                                         SmoothStep(0.1f, 0.95f, v));
                     const float reflection = (1.0f - SmoothStep(0.38f, 0.5f, v + 0.25f * u)) *
                                              SmoothStep(-0.1f, 0.3f, v);
                     glass = glass + TColour{12.0f, 17.0f, 13.0f} * reflection;
                     const float vignette = SmoothStep(
                         0.35f, 0.5f, std::fabs(u - 0.5f) * 0.7f + std::fabs(v - 0.5f) * 0.3f);
                     glass = glass * (1.0f - 0.35f * vignette);
                     const TColour frame{2.0f, 4.0f, 3.0f};
                     const TColour inside = Mix(glass, frame, SmoothStep(-2.45f, -2.05f, d));
                     return ShadeHole(x, y, outline, inside, d < -3.2f);
                 });
    return FinishOpaque(raster, 145.0f, 98u);
}

TPicture PaintScaleHole()
{
    // Two rows of keys laid out like a piano octave: the naturals along the
    // bottom, the five sharps and flats above them in two groups.
    constexpr int32_t W = 166;
    constexpr int32_t H = 75;
    const auto outline = [](float x, float y)
    {
        const float lower = SdRoundedBox(x - 83.0f, y - 55.5f, 83.0f, 19.5f, HoleCorner);
        const float left = SdRoundedBox(x - 37.5f, y - 20.0f, 25.5f, 20.0f, HoleCorner);
        const float right = SdRoundedBox(x - 118.0f, y - 20.0f, 37.0f, 20.0f, HoleCorner);
        return SmoothUnion(SmoothUnion(lower, left, 2.0f), right, 2.0f);
    };
    TRaster raster(W, H);
    raster.Paint(Samples,
                 [&](float x, float y) { return ShadeHole(x, y, outline, HoleColour, true); });
    return {W, H, true,
            raster.ToKeyed(0.2f, [](int32_t x, int32_t y)
                           { return PanelPixel(ScaleHoleGreen, x, y, 166u); })};
}

TPicture PaintScrew()
{
    // A domed steel Phillips head in a countersink, 12 x 12 in a 14 x 13
    // picture whose right and bottom edges take its shadow.
    constexpr float Cx = 6.0f;
    constexpr float Cy = 6.0f;
    constexpr float Head = 5.25f;
    constexpr float Sink = 5.95f;
    TRaster raster(14, 13);
    // Slot directions, turned about 15 degrees from the axes.
    const float slotLen = Length(1.0f, 0.268f);
    const float ax = 1.0f / slotLen;
    const float ay = 0.268f / slotLen;
    raster.Paint(
        6,
        [&](float sx, float sy) -> TSample
        {
            const float x = sx - Cx;
            const float y = sy - Cy;
            const float r = Length(x, y);
            if (r > Sink)
            {
                const float d = Length(x - 0.7f, y - 0.8f);
                const float shadow = 0.45f * (1.0f - SmoothStep(Sink - 0.8f, Sink + 0.9f, d));
                return {{20.0f, 18.0f, 20.0f}, shadow};
            }
            if (r > Head)
            {
                // The countersink: a dark ring, lit on its lower right.
                const float facing = (x * 0.5f + y * 0.64f) / (r + 1e-4f);
                return {Mix(TColour{62.0f, 60.0f, 64.0f}, TColour{150.0f, 148.0f, 152.0f},
                            Saturate(0.5f + 0.5f * facing)),
                        1.0f};
            }
            // Domed head.
            const float q = r / Head;
            const TVec3 n = Normalise({x / Head * 0.7f, y / Head * 0.7f, 1.0f - 0.25f * q * q});
            const float diffuse = Saturate(Dot(n, LightDirection()));
            const float specular = PowI(Saturate(Dot(n, HalfVector())), 10);
            TColour c = TColour{160.0f, 162.0f, 168.0f} * (0.4f + 0.72f * diffuse) +
                        Grey(255.0f) * (0.3f * specular);
            // Phillips cross: two slots, their far walls catching a little light.
            const float along = x * ax + y * ay;
            const float across = -x * ay + y * ax;
            constexpr float HalfSlot = 0.62f;
            constexpr float Reach = 3.6f;
            const float d1 = Max(std::fabs(across) - HalfSlot, std::fabs(along) - Reach);
            const float d2 = Max(std::fabs(along) - HalfSlot, std::fabs(across) - Reach);
            const float slot = d1 < d2 ? d1 : d2;
            if (slot < 0.0f)
                c = Mix(TColour{18.0f, 18.0f, 22.0f}, TColour{70.0f, 70.0f, 76.0f},
                        SmoothStep(0.0f, 2.5f, x + y) * 0.5f);
            return {c, 1.0f};
        });
    return {14, 13, true,
            raster.ToKeyed(0.15f,
                           [](int32_t, int32_t) {
                               return TColour{190.0f, 186.0f, 190.0f};
                           })};
}

TPicture PaintWaveSymbols()
{
    // Sawtooth, square and triangle, printed in the captions' near-white
    // with their dark shadow; centred on the three keys above them once the
    // strip is stretched from 74 to 72 pixels.
    constexpr int32_t W = 74;
    constexpr int32_t H = 13;
    struct TPoint
    {
        float X, Y;
    };
    constexpr float A = 4.0f; // half height
    constexpr float S = 7.5f; // half width
    const TPoint saw[] = {{-S, A}, {0.0f, -A}, {0.0f, A}, {S, -A}};
    const TPoint square[] = {{-S, A},        {-S * 0.5f, A}, {-S * 0.5f, -A},
                             {S * 0.5f, -A}, {S * 0.5f, A},  {S, A}};
    const TPoint triangle[] = {{-S, 0.0f}, {-S * 0.5f, -A}, {S * 0.5f, A}, {S, 0.0f}};
    struct TShape
    {
        const TPoint* Points;
        int32_t Count;
        float Cx;
    };
    const TShape shapes[] = {{saw, 4, 13.4f}, {square, 6, 37.0f}, {triangle, 4, 60.6f}};
    constexpr float Cy = 6.0f;
    const auto distance = [&](float x, float y)
    {
        float best = 100.0f;
        for (const TShape& shape : shapes)
        {
            for (int32_t i = 0; i + 1 < shape.Count; ++i)
            {
                const TPoint a = shape.Points[i];
                const TPoint b = shape.Points[i + 1];
                const float d =
                    SegmentDistance(x, y, shape.Cx + a.X, Cy + a.Y, shape.Cx + b.X, Cy + b.Y)
                        .Distance;
                best = d < best ? d : best;
            }
        }
        return best;
    };
    // One sample per pixel: the strokes are anti-aliased from their distance.
    TRaster raster(W, H);
    constexpr float HalfStroke = 0.7f;
    raster.Paint(1,
                 [&](float x, float y) -> TSample
                 {
                     const float d = distance(x, y);
                     if (d > 4.0f)
                         return {{}, 0.0f, true};
                     const float sd = distance(x - 1.0f, y - 1.0f);
                     const TSample shadow{
                         {0.0f, 36.0f, 0.0f},
                         0.6f * (1.0f - SmoothStep(HalfStroke - 0.3f, HalfStroke + 0.7f, sd)),
                         true};
                     const TSample stroke{
                         {248.0f, 250.0f, 246.0f}, CoverageFromDistance(d - HalfStroke), true};
                     return Over(stroke, shadow);
                 });
    return {W, H, true,
            raster.ToKeyed(0.15f, [](int32_t x, int32_t y)
                           { return PanelPixel(SymbolGreen, x, y, 74u); })};
}

} // namespace quillorn::art
