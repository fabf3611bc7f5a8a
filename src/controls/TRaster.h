#pragma once
// TRaster: a small floating-point picture to draw the control artwork in.
// Channels run 0..255 (the scale of the final 8-bit colours) with a coverage
// alpha 0..1; colours are stored premultiplied by their alpha. Shapes are
// drawn by a shader evaluated at n x n sample points in every pixel, which
// anti-aliases every edge the shader has. The finished picture is quantised
// to 32-bit colours 0x00BBGGRR, either opaque or colour-keyed: pixels with too
// little coverage become the key colour (pure white) and the others are laid
// over the background they will be seen on, which the caller gives.
//
// Thread: [any]; one raster is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillorn::art
{

// A straight (not premultiplied) colour, channels 0..255.
struct TColour
{
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
};

inline TColour operator+(TColour a, TColour b) noexcept
{
    return {a.R + b.R, a.G + b.G, a.B + b.B};
}

inline TColour operator-(TColour a, TColour b) noexcept
{
    return {a.R - b.R, a.G - b.G, a.B - b.B};
}

inline TColour operator*(TColour a, float k) noexcept
{
    return {a.R * k, a.G * k, a.B * k};
}

inline TColour operator*(TColour a, TColour b) noexcept
{
    return {a.R * b.R / 255.0f, a.G * b.G / 255.0f, a.B * b.B / 255.0f};
}

inline TColour Mix(TColour a, TColour b, float t) noexcept
{
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

inline TColour Grey(float v) noexcept
{
    return {v, v, v};
}

// A colour with its coverage, as a shader returns it. Uniform promises that
// the shader gives the same sample, or one so nearly the same that this one
// can stand for it, everywhere within the pixel round this point (far from
// any edge), so the rest of the pixel need not be sampled.
struct TSample
{
    TColour Colour;
    float Alpha = 1.0f;
    bool Uniform = false;
};

// `top` laid over `bottom`, both with straight colours.
inline TSample Over(TSample top, TSample bottom) noexcept
{
    const float below = bottom.Alpha * (1.0f - top.Alpha);
    const float alpha = top.Alpha + below;
    if (alpha <= 0.0f)
        return {{}, 0.0f, top.Uniform && bottom.Uniform};
    return {(top.Colour * top.Alpha + bottom.Colour * below) * (1.0f / alpha), alpha,
            top.Uniform && bottom.Uniform};
}

class TRaster
{
public:
    // The key of colour-keyed pictures, 0x00BBGGRR.
    static constexpr uint32_t KeyColour = 0xFFFFFFu;

    // A fully transparent picture.
    TRaster(int32_t width, int32_t height);

    int32_t Width() const noexcept { return FWidth; }
    int32_t Height() const noexcept { return FHeight; }

    // The straight colour and the coverage of a pixel.
    TColour ColourAt(int32_t x, int32_t y) const noexcept;
    float AlphaAt(int32_t x, int32_t y) const noexcept;

    // Replaces a pixel.
    void Set(int32_t x, int32_t y, TColour colour, float alpha = 1.0f) noexcept;
    // Lays a colour with the given coverage over a pixel.
    void Over(int32_t x, int32_t y, TColour colour, float alpha) noexcept;

    // Lays a shader over the whole picture: shade(x, y) is called at the
    // centre of every pixel (pixel (i, j) spans i..i+1 and j..j+1) and, unless
    // that sample is uniform, at n x n points spread evenly over the pixel; it
    // returns a TSample, and the average is laid over the pixel.
    template <class Shader> void Paint(int32_t samples, Shader&& shade);

    // The picture as opaque 0x00BBGGRR colours (uncovered parts over black).
    // An opaque pixel never comes out as the key colour: pure white becomes
    // 0xFEFEFE.
    std::vector<uint32_t> ToOpaque() const;

    // The picture colour-keyed: pixels with coverage below keyBelow become
    // KeyColour, the others are laid over background(x, y) (a TColour) and
    // quantised as by ToOpaque.
    template <class Background>
    std::vector<uint32_t> ToKeyed(float keyBelow, Background&& background) const;

    // One colour quantised to 0x00BBGGRR: each channel rounded to the nearest
    // integer and kept to 0..255; pure white becomes 0xFEFEFE.
    static uint32_t Pack(TColour colour) noexcept;

private:
    struct TPixel
    {
        float R = 0.0f; // premultiplied
        float G = 0.0f;
        float B = 0.0f;
        float A = 0.0f;
    };

    TPixel& At(int32_t x, int32_t y) noexcept
    {
        return FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                       static_cast<std::size_t>(x)];
    }
    const TPixel& At(int32_t x, int32_t y) const noexcept
    {
        return FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                       static_cast<std::size_t>(x)];
    }

    int32_t FWidth;
    int32_t FHeight;
    std::vector<TPixel> FPixels;
};

template <class Shader> void TRaster::Paint(int32_t samples, Shader&& shade)
{
    const float step = 1.0f / static_cast<float>(samples);
    const float weight = step * step;
    for (int32_t y = 0; y < FHeight; ++y)
    {
        for (int32_t x = 0; x < FWidth; ++x)
        {
            TPixel& p = At(x, y);
            const TSample centre =
                shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (centre.Uniform)
            {
                const float keep = 1.0f - centre.Alpha;
                p.R = centre.Colour.R * centre.Alpha + p.R * keep;
                p.G = centre.Colour.G * centre.Alpha + p.G * keep;
                p.B = centre.Colour.B * centre.Alpha + p.B * keep;
                p.A = centre.Alpha + p.A * keep;
                continue;
            }
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int32_t j = 0; j < samples; ++j)
            {
                const float sy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) * step;
                for (int32_t i = 0; i < samples; ++i)
                {
                    const float sx = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) * step;
                    const TSample s = shade(sx, sy);
                    r += s.Colour.R * s.Alpha;
                    g += s.Colour.G * s.Alpha;
                    b += s.Colour.B * s.Alpha;
                    a += s.Alpha;
                }
            }
            const float keep = 1.0f - a * weight;
            p.R = r * weight + p.R * keep;
            p.G = g * weight + p.G * keep;
            p.B = b * weight + p.B * keep;
            p.A = a * weight + p.A * keep;
        }
    }
}

template <class Background>
std::vector<uint32_t> TRaster::ToKeyed(float keyBelow, Background&& background) const
{
    std::vector<uint32_t> out(FPixels.size());
    for (int32_t y = 0; y < FHeight; ++y)
    {
        for (int32_t x = 0; x < FWidth; ++x)
        {
            const TPixel& p = At(x, y);
            const std::size_t index =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                static_cast<std::size_t>(x);
            if (p.A < keyBelow)
            {
                out[index] = KeyColour;
                continue;
            }
            const TColour bg = background(x, y);
            const float keep = 1.0f - p.A;
            out[index] = Pack({p.R + bg.R * keep, p.G + bg.G * keep, p.B + bg.B * keep});
        }
    }
    return out;
}

} // namespace quillorn::art
