// The knob cap, its shimmer overlays and its pointer dot.
//
// The cap is an anodised green aluminium insert with a spun (concentric)
// finish and a bright machined chamfer, sitting in a ribbed black rubber ring
// that casts a soft shadow on the panel. Spun metal shows its highlight as a
// bow-tie through the centre; the four shimmer overlays turn that bow-tie in
// steps of 45 degrees, so that cycling them makes the glint travel round the
// cap (four steps make half a turn, which the bow-tie's symmetry closes).
//
// Geometry: the knob places the 45 x 45 body with its cap centre on the corner
// between pixels 20 and 21, the 28 x 28 overlays with theirs between 13 and
// 14, and moves the 6 x 6 dot on a circle of radius 9 round that centre.
// The rubber ends at radius 20.4 and its shadow has faded out before 23.6,
// short of the tick ring (radius 24), so labels and ticks keep the panel.
// The three shades are one cap laid over three panel greens.

#include "controls/ArtMath.h"
#include "controls/ArtPainters.h"

#include <array>

namespace quillorn::art
{
namespace
{

constexpr int32_t BodySize = 45;
constexpr float BodyCentre = 21.0f;
constexpr int32_t ShimmerSize = 28;
constexpr float ShimmerCentre = 14.0f;
constexpr int32_t Samples = 4;

// Radii, in pixels from the cap centre.
constexpr float TopRadius = 11.0f;     // flat spun top
constexpr float ChamferRadius = 12.4f; // machined chamfer
constexpr float GapRadius = 13.3f;     // dark gap between cap and rubber
constexpr float RingRadius = 20.4f;    // outer edge of the rubber ring
constexpr int32_t Ribs = 36;

// The shimmer overlays cover the cap inside this radius (pixel centres), well
// outside any glint, so that they meet the body seamlessly.
constexpr float ShimmerRadius = 13.0f;

struct TCapStyle
{
    TColour Top;       // anodised top
    TColour Glint;     // colour the spun highlight adds
    float GlintAmount; // 0 for none
    TColour Chamfer;   // bare metal of the chamfer
    TColour Gap;
    TColour Rubber;
    float RibDepth; // tangential tilt of the ribs
    float ShadowAlpha;
};

constexpr TCapStyle EnabledStyle{
    {26.0f, 132.0f, 66.0f}, {170.0f, 245.0f, 185.0f}, 1.0f, {205.0f, 215.0f, 208.0f},
    {10.0f, 12.0f, 11.0f},  {58.0f, 60.0f, 60.0f},    0.3f, 0.62f,
};

constexpr TCapStyle DisabledStyle{
    {196.0f, 198.0f, 196.0f}, {255.0f, 255.0f, 255.0f}, 0.25f, {232.0f, 232.0f, 230.0f},
    {118.0f, 120.0f, 119.0f}, {158.0f, 160.0f, 160.0f}, 0.15f, 0.35f,
};

// The panel green behind the knobs of each shade, where they sit.
float ShadeGreen(TKnobShade shade) noexcept
{
    switch (shade)
    {
    case ksLight:
        return 162.0f;
    case ksNormal:
        return 142.0f;
    case ksDark:
        break;
    }
    return 126.0f;
}

// The unit direction of the bow-tie glint for a shimmer frame: from the
// upper-left diagonal, 45 degrees clockwise per frame.
void GlintAxis(int32_t frame, float& ax, float& ay) noexcept
{
    const float d = Sqrt(0.5f);
    switch (frame & 3)
    {
    case 0:
        ax = -d, ay = -d;
        return;
    case 1:
        ax = 0.0f, ay = -1.0f;
        return;
    case 2:
        ax = d, ay = -d;
        return;
    default:
        ax = 1.0f, ay = 0.0f;
        return;
    }
}

// Light on a surface with the given normal: the diffuse (Lambert) term, and
// a specular (Blinn) term with the given exponent.
float Diffuse(TVec3 n) noexcept
{
    const float d = Dot(n, LightDirection());
    return d > 0.0f ? d : 0.0f;
}

float Specular(TVec3 n, int32_t exponent) noexcept
{
    const float d = Dot(n, HalfVector());
    return d > 0.0f ? PowI(d, exponent) : 0.0f;
}

// A normal tilted away from the centre by slope (dh/dr < 0 leans outwards)
// plus a tangential tilt.
TVec3 RadialNormal(float x, float y, float r, float slope, float tangential) noexcept
{
    const float ux = x / r;
    const float uy = y / r;
    return Normalise({-slope * ux - tangential * uy, -slope * uy + tangential * ux, 1.0f});
}

TSample ShadeCap(float x, float y, const TCapStyle& style, int32_t frame) noexcept
{
    const float r = Length(x, y) + 1e-4f;
    if (r < TopRadius)
    {
        // Spun finish: fine concentric rings, a gentle fall-off of the light
        // towards the lower right, and the bow-tie highlight.
        const float rings = 0.045f * ValueNoise1(r, 0.7f, 11u) + 0.03f * ValueNoise1(r, 2.1f, 12u);
        const float tilt = 1.0f + 0.12f * (-(x + y) / (TopRadius * 1.41f));
        TColour c = style.Top * ((1.0f + rings) * tilt);
        if (style.GlintAmount > 0.0f)
        {
            float ax = 0.0f, ay = 0.0f;
            GlintAxis(frame, ax, ay);
            const float u = (x * ax + y * ay) / r;
            const float u2 = u * u;
            const float fade = SmoothStep(0.0f, 2.5f, r) * (1.0f - SmoothStep(9.0f, 11.0f, r));
            const float glint =
                (0.35f * PowI(u2, 16) + 0.3f * PowI(u2, 3)) * fade * style.GlintAmount;
            c = Mix(c, style.Glint, glint);
        }
        return {c, 1.0f};
    }
    if (r < ChamferRadius)
    {
        // A 45-degree chamfer cut through to the bare metal, polished.
        const TVec3 n = RadialNormal(x, y, r, -1.0f, 0.0f);
        const float light = 0.25f + 0.85f * Diffuse(n);
        return {style.Chamfer * light + Grey(255.0f) * (0.55f * Specular(n, 24)), 1.0f};
    }
    if (r < GapRadius)
        return {style.Gap, 1.0f};
    if (r < RingRadius)
    {
        // Rubber ring: a steep inner wall, a flat crown and a rounded outer
        // shoulder; radial ribs on the shoulder.
        const float t = (r - GapRadius) / (RingRadius - GapRadius);
        float slope = 0.0f;
        if (t < 0.16f)
            slope = 1.6f;
        else if (t < 0.5f)
            slope = 0.25f * (0.33f - t) / 0.17f;
        else
        {
            const float q = (t - 0.5f) / 0.5f;
            slope = -1.3f * q / Sqrt(1.0f - 0.9f * q * q);
        }
        float rib = 0.0f;
        const float ribMask = SmoothStep(0.45f, 0.7f, t);
        if (ribMask > 0.0f)
        {
            const float turns = (Atan2(y, x) / (2.0f * Pi) + 0.5f) * static_cast<float>(Ribs);
            const float p = turns - static_cast<float>(FloorToInt(turns));
            const float tri = 4.0f * std::fabs(p - 0.5f) - 1.0f;
            rib = tri * (1.5f - 0.5f * tri * tri) * style.RibDepth * ribMask;
        }
        const TVec3 n = RadialNormal(x, y, r, slope, rib);
        const float grain = 0.04f * Noise(FloorToInt(x * 2.0f), FloorToInt(y * 2.0f), 21u);
        const float light = 0.35f + 1.05f * Diffuse(n);
        TColour c = style.Rubber * (light * (1.0f + grain)) +
                    Grey(255.0f) * (0.05f * Specular(n, 4) + 0.22f * Specular(n, 24));
        return {c, 1.0f};
    }
    // Soft shadow on the panel, a little down and to the right.
    if (r > 24.0f)
        return {{}, 0.0f, true};
    const float d = Length(x - 0.6f, y - 1.0f);
    const float shadow = style.ShadowAlpha * (1.0f - SmoothStep(RingRadius - 1.0f, 22.4f, d));
    return {{0.0f, 8.0f, 0.0f}, shadow};
}

// The cap drawn into a square picture of the given size whose cap centre lies
// at (centre, centre). With a power of two samples per pixel every sample
// point relative to the centre is exact, so the body and the overlays hold
// the same pixels wherever they overlap.
TRaster RenderCap(const TCapStyle& style, int32_t frame, int32_t size, float centre)
{
    TRaster raster(size, size);
    raster.Paint(Samples,
                 [&](float x, float y) { return ShadeCap(x - centre, y - centre, style, frame); });
    return raster;
}

} // namespace

std::array<TPicture, 3> PaintKnobCaps(bool enabled)
{
    const TRaster raster =
        RenderCap(enabled ? EnabledStyle : DisabledStyle, 0, BodySize, BodyCentre);
    std::array<TPicture, 3> pictures;
    for (const TKnobShade shade : {ksLight, ksNormal, ksDark})
    {
        const float green = ShadeGreen(shade);
        const auto seed = static_cast<uint32_t>(shade) * 7u + (enabled ? 1u : 2u);
        pictures[static_cast<size_t>(shade)] = {
            BodySize, BodySize, true,
            raster.ToKeyed(0.1f,
                           [&](int32_t x, int32_t y) { return PanelPixel(green, x, y, seed); })};
    }
    return pictures;
}

TPicture PaintKnobShimmer(int32_t frame)
{
    const TRaster raster = RenderCap(EnabledStyle, frame, ShimmerSize, ShimmerCentre);
    TPicture picture{ShimmerSize, ShimmerSize, true, raster.ToOpaque()};
    for (int32_t y = 0; y < ShimmerSize; ++y)
    {
        for (int32_t x = 0; x < ShimmerSize; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - ShimmerCentre;
            const float dy = static_cast<float>(y) + 0.5f - ShimmerCentre;
            if (dx * dx + dy * dy >= ShimmerRadius * ShimmerRadius)
                picture.Pixels[static_cast<size_t>(y * ShimmerSize + x)] = TRaster::KeyColour;
        }
    }
    return picture;
}

TPicture PaintKnobDot()
{
    // A white dot in a thin dark ring, neutral so that it sits as well on
    // the pale disabled caps as on the green ones.
    constexpr int32_t Size = 6;
    constexpr float Paint = 1.95f;
    constexpr float Ring = 2.9f;
    TRaster raster(Size, Size);
    raster.Paint(Samples,
                 [](float sx, float sy) -> TSample
                 {
                     const float x = sx - 3.0f;
                     const float y = sy - 3.0f;
                     const float r = Length(x, y);
                     if (r < Paint)
                     {
                         // Lit from the upper left, a little shade below.
                         const float shade = SmoothStep(-2.0f, 2.0f, x + y);
                         return {Mix(TColour{252.0f, 252.0f, 248.0f},
                                     TColour{206.0f, 212.0f, 206.0f}, shade),
                                 1.0f};
                     }
                     if (r < Ring)
                         return {{34.0f, 40.0f, 37.0f}, 1.0f};
                     return {{}, 0.0f};
                 });
    // Between the green of the caps and the grey of the disabled ones.
    const TColour behind{90.0f, 140.0f, 110.0f};
    return {Size, Size, true, raster.ToKeyed(0.35f, [&](int32_t, int32_t) { return behind; })};
}

} // namespace quillorn::art
