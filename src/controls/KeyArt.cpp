// The rubber keys: a grey silicone key with rounded edges and a slim red LED
// lens near its top, standing in a dark recess. Released keys stand tall and
// throw a shadow down into the recess; pressed keys sit a pixel lower, take
// less light and throw almost none. A lit LED glows and tints the rubber round
// it. Disabled keys are washed out towards a pale grey. The surround is the
// recess colour exactly, so keys side by side in a hole join seamlessly.

#include "controls/ArtMath.h"
#include "controls/ArtPainters.h"

namespace quillorn::art
{
namespace
{

constexpr int32_t Width = 24;
constexpr int32_t Height = 34;
constexpr int32_t Samples = 3;

constexpr float BodyHalfWidth = 10.5f;
constexpr float BodyHalfHeight = 15.0f;
constexpr float BodyCorner = 3.6f;
constexpr float Bevel = 3.2f; // width of the rounded edge

constexpr float LedCentreY = 6.6f; // below the top of the key body
constexpr float LedHalfWidth = 4.6f;
constexpr float LedHalfHeight = 1.55f;
constexpr float LedCorner = 1.2f;

constexpr TColour Rubber{152.0f, 154.0f, 151.0f};
constexpr TColour WashedOut{186.0f, 188.0f, 186.0f};

struct TKeyFrame
{
    float CentreY;
    float Brightness;
    float ShadowX;
    float ShadowY;
    float ShadowAlpha;
};

TKeyFrame FrameFor(const TKeyLook& look) noexcept
{
    if (look.Down)
        return {17.0f, 0.84f, 0.2f, 0.6f, 0.35f};
    return {16.0f, 1.0f, 0.5f, 1.5f, 0.75f};
}

float BodyDistance(float x, float y, float centreY) noexcept
{
    return SdRoundedBox(x - 12.0f, y - centreY, BodyHalfWidth, BodyHalfHeight, BodyCorner);
}

TDistanceGradient Body(float x, float y, float centreY) noexcept
{
    return SdRoundedBoxGradient(x - 12.0f, y - centreY, BodyHalfWidth, BodyHalfHeight, BodyCorner);
}

float LedDistance(float x, float y, float centreY) noexcept
{
    const float top = centreY - BodyHalfHeight;
    return SdRoundedBox(x - 12.0f, y - (top + LedCentreY), LedHalfWidth, LedHalfHeight, LedCorner);
}

TColour LedLens(float x, float y, float centreY, bool lit, float ledDistance) noexcept
{
    const float top = centreY - BodyHalfHeight;
    const float v = (y - (top + LedCentreY)) / LedHalfHeight; // -1 top .. 1 bottom
    const float u = (x - 12.0f) / LedHalfWidth;
    if (lit)
    {
        // A hot core fading to deep red at the lens edge.
        const float core = Bell(Length(u * 0.75f, v * 0.9f));
        TColour c = Mix(TColour{196.0f, 8.0f, 4.0f}, TColour{255.0f, 24.0f, 12.0f},
                        SmoothStep(0.0f, -1.0f, ledDistance));
        c = Mix(c, TColour{255.0f, 128.0f, 84.0f}, 0.5f * core * core);
        return c;
    }
    // A dark, glossy lens: deep red with a highlight along its upper edge.
    TColour c =
        Mix(TColour{92.0f, 16.0f, 14.0f}, TColour{58.0f, 8.0f, 8.0f}, Saturate(0.5f + 0.5f * v));
    const float gloss = Bell((v + 0.45f) / 0.45f) * Bell(u / 1.1f);
    return Mix(c, TColour{200.0f, 120.0f, 115.0f}, 0.55f * gloss);
}

TSample ShadeKey(float x, float y, const TKeyLook& look, const TKeyFrame& frame) noexcept
{
    const TDistanceGradient body = Body(x, y, frame.CentreY);
    const float d = body.Distance;
    if (d > 0.0f)
    {
        // The recess, with the key's shadow; none reaches the picture's
        // edges, which are the plain hole colour.
        const float sd = BodyDistance(x - frame.ShadowX, y - frame.ShadowY, frame.CentreY);
        constexpr float Reach = 1.5f;
        const float shadow = frame.ShadowAlpha * (1.0f - SmoothStep(-1.2f, Reach, sd));
        return {HoleColour * (1.0f - shadow), 1.0f, d > 0.75f && sd > Reach + 0.75f};
    }

    // Height profile: a quarter-round edge Bevel wide, then a flat top that
    // rises very slightly towards the middle.
    const float depth = -d;
    float slope = 0.0f;
    if (depth < Bevel)
    {
        const float q = 1.0f - depth / Bevel;
        slope = 1.15f * q / Sqrt(1.0f - 0.88f * q * q);
    }
    const float gx = body.Gx;
    const float gy = body.Gy;
    const float domeX = -(x - 12.0f) * 0.024f;
    const float domeY = -(y - frame.CentreY) * 0.016f;
    const TVec3 n = Normalise({slope * gx - domeX, slope * gy - domeY, 1.0f});

    const TVec3 l = LightDirection();
    const float diffuse = Saturate(Dot(n, l));
    const float sheen = Dot(n, HalfVector());
    const float specular = sheen > 0.0f ? PowI(sheen, 7) : 0.0f;

    // Grain: a fine speckle per pixel and a softer mottle, both from the
    // key's own seed.
    const int32_t px = FloorToInt(x);
    const int32_t py = FloorToInt(y);
    const float grain =
        0.035f * Noise(px, py, look.Grain) + 0.03f * ValueNoise(x, y, 3.0f, look.Grain * 31u + 7u);

    // The flat top away from the LED's edge changes so slowly that the
    // pixel's centre stands for all of it (the speckle is per pixel anyway).
    const float ld = LedDistance(x, y, frame.CentreY);
    const bool smooth = depth > Bevel + 0.75f && ld > 1.5f;
    const float light = (0.36f + 0.86f * diffuse) * frame.Brightness * (1.0f + grain);
    TColour c = Rubber * light + Grey(255.0f) * (0.14f * specular * frame.Brightness);

    // LED: the lens in a thin dark bezel; a lit LED also tints the rubber.
    if (look.Lit && !look.Disabled)
    {
        const float glow = Bell(Saturate(ld / 4.8f)) * SmoothStep(-0.2f, 0.6f, ld);
        c = c + TColour{80.0f, -14.0f, -16.0f} * glow;
    }
    if (ld < 0.7f)
    {
        const TColour bezel{34.0f, 34.0f, 34.0f};
        const TColour lens = LedLens(x, y, frame.CentreY, look.Lit, ld);
        if (ld < 0.0f)
            c = Mix(lens, bezel, 0.45f * SmoothStep(-0.7f, 0.0f, ld));
        else
            c = Mix(c, bezel, 1.0f - SmoothStep(0.3f, 0.7f, ld));
    }
    if (look.Disabled)
        c = Mix(c, WashedOut, 0.62f);
    return {c, 1.0f, smooth};
}

} // namespace

TPicture PaintKey(const TKeyLook& look)
{
    const TKeyFrame frame = FrameFor(look);
    TRaster raster(Width, Height);
    raster.Paint(Samples, [&](float x, float y) { return ShadeKey(x, y, look, frame); });
    return {Width, Height, false, raster.ToOpaque()};
}

} // namespace quillorn::art
