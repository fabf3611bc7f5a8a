#pragma once
// Small maths for drawing the control artwork: clamps and easing curves,
// signed distances of a few shapes, an angle approximation, integer hashing
// and value noise, and a three-component vector for lighting.
//
// Every function uses only + - * /, sqrt and comparisons on float, so the
// pictures come out bit for bit the same wherever IEEE single precision is
// evaluated in order (x86-64, and i686 with SSE maths). Nothing here calls the
// C library's transcendental functions, whose results differ between systems.
// Thread: [any].

#include <cmath>
#include <cstdint>

namespace quillorn::art
{

constexpr float Pi = 3.14159265f;

inline float Min(float a, float b) noexcept
{
    return a < b ? a : b;
}

inline float Max(float a, float b) noexcept
{
    return a > b ? a : b;
}

inline float Clamp(float x, float lo, float hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

inline float Saturate(float x) noexcept
{
    return Clamp(x, 0.0f, 1.0f);
}

inline float Mix(float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

// 0 below e0, 1 above e1, a smooth cubic between (e0 > e1 runs backwards).
inline float SmoothStep(float e0, float e1, float x) noexcept
{
    const float t = Saturate((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

inline float Sqrt(float x) noexcept
{
    return std::sqrt(x > 0.0f ? x : 0.0f);
}

inline float Length(float x, float y) noexcept
{
    return Sqrt(x * x + y * y);
}

// x to a whole power n >= 0, by repeated squaring.
inline float PowI(float x, int32_t n) noexcept
{
    float result = 1.0f;
    while (n > 0)
    {
        if ((n & 1) != 0)
            result *= x;
        x *= x;
        n >>= 1;
    }
    return result;
}

// A bell over |t| < 1: (1 - t^2)^2, zero outside. Stands in for a Gaussian.
inline float Bell(float t) noexcept
{
    const float u = 1.0f - t * t;
    return u > 0.0f ? u * u : 0.0f;
}

inline int32_t FloorToInt(float x) noexcept
{
    const auto i = static_cast<int32_t>(x);
    return static_cast<float>(i) > x ? i - 1 : i;
}

// The angle of (x, y) in radians, in (-pi, pi]; error about 1e-7 rad. A polynomial
// for atan on [0, 1] with octant folding.
inline float Atan2(float y, float x) noexcept
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float hi = ax > ay ? ax : ay;
    if (hi == 0.0f)
        return 0.0f;
    const float lo = ax > ay ? ay : ax;
    const float t = lo / hi;
    const float s = t * t;
    // Abramowitz and Stegun 4.4.49.
    const float p =
        ((((((((0.0028662257f * s - 0.0161657367f) * s + 0.0429096138f) * s - 0.0752896400f) * s +
             0.1065626393f) *
                s -
            0.1420889944f) *
               s +
           0.1999355085f) *
              s -
          0.3333314528f) *
             s +
         1.0f);
    float a = p * t;
    if (ay > ax)
        a = 0.5f * Pi - a;
    if (x < 0.0f)
        a = Pi - a;
    return y < 0.0f ? -a : a;
}

// Signed distances in pixels: negative inside, positive outside.
inline float SdCircle(float x, float y, float radius) noexcept
{
    return Length(x, y) - radius;
}

// A rectangle centred on the origin with half sizes hx, hy and corners
// rounded with the given radius (at most the smaller half size).
inline float SdRoundedBox(float x, float y, float hx, float hy, float radius) noexcept
{
    const float qx = std::fabs(x) - hx + radius;
    const float qy = std::fabs(y) - hy + radius;
    const float ox = qx > 0.0f ? qx : 0.0f;
    const float oy = qy > 0.0f ? qy : 0.0f;
    const float inner = qx > qy ? qx : qy;
    return Length(ox, oy) + (inner < 0.0f ? inner : 0.0f) - radius;
}

// The rounded box's distance with its gradient (the outward unit direction).
struct TDistanceGradient
{
    float Distance;
    float Gx;
    float Gy;
};

inline TDistanceGradient SdRoundedBoxGradient(float x, float y, float hx, float hy,
                                              float radius) noexcept
{
    const float sx = x < 0.0f ? -1.0f : 1.0f;
    const float sy = y < 0.0f ? -1.0f : 1.0f;
    const float qx = std::fabs(x) - hx + radius;
    const float qy = std::fabs(y) - hy + radius;
    if (qx > 0.0f && qy > 0.0f)
    {
        const float len = Length(qx, qy);
        return {len - radius, sx * qx / len, sy * qy / len};
    }
    if (qx > qy)
        return {qx - radius, sx, 0.0f};
    return {qy - radius, 0.0f, sy};
}

// Distance to the segment (ax, ay)-(bx, by), and where along it the nearest
// point lies (0 at a, 1 at b).
struct TSegmentDistance
{
    float Distance;
    float Along;
};

inline TSegmentDistance SegmentDistance(float x, float y, float ax, float ay, float bx,
                                        float by) noexcept
{
    const float px = x - ax;
    const float py = y - ay;
    const float dx = bx - ax;
    const float dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float h = len2 > 0.0f ? Saturate((px * dx + py * dy) / len2) : 0.0f;
    return {Length(px - dx * h, py - dy * h), h};
}

// Union of two distances with a fillet of the given radius in the corners.
inline float SmoothUnion(float a, float b, float radius) noexcept
{
    const float h = Saturate(0.5f + 0.5f * (b - a) / radius);
    return Mix(b, a, h) - radius * h * (1.0f - h);
}

// Area of a pixel covered by a shape, from the distance at the pixel centre.
inline float CoverageFromDistance(float d) noexcept
{
    return Saturate(0.5f - d);
}

// Integer hashing (a well-mixed 32-bit permutation) and noise in [-1, 1).
inline uint32_t Hash(uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed) noexcept
{
    return Hash(static_cast<uint32_t>(x) * 0x8DA6B343u ^
                Hash(static_cast<uint32_t>(y) * 0xD8163841u ^ Hash(seed)));
}

inline float HashToUnit(uint32_t h) noexcept
{
    return static_cast<float>(h >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

inline float Noise(int32_t x, int32_t y, uint32_t seed) noexcept
{
    return HashToUnit(Hash(x, y, seed));
}

// Smooth noise with features about `cell` pixels across, in [-1, 1).
inline float ValueNoise(float x, float y, float cell, uint32_t seed) noexcept
{
    const float fx = x / cell;
    const float fy = y / cell;
    const int32_t ix = FloorToInt(fx);
    const int32_t iy = FloorToInt(fy);
    float tx = fx - static_cast<float>(ix);
    float ty = fy - static_cast<float>(iy);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Noise(ix, iy, seed);
    const float b = Noise(ix + 1, iy, seed);
    const float c = Noise(ix, iy + 1, seed);
    const float d = Noise(ix + 1, iy + 1, seed);
    return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

// One-dimensional smooth noise along t, features about `cell` units long.
inline float ValueNoise1(float t, float cell, uint32_t seed) noexcept
{
    const float f = t / cell;
    const int32_t i = FloorToInt(f);
    float u = f - static_cast<float>(i);
    u = u * u * (3.0f - 2.0f * u);
    return Mix(Noise(i, 0, seed), Noise(i + 1, 0, seed), u);
}

struct TVec3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

inline float Dot(TVec3 a, TVec3 b) noexcept
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

inline TVec3 Normalise(TVec3 v) noexcept
{
    const float len = Sqrt(Dot(v, v));
    if (len == 0.0f)
        return {0.0f, 0.0f, 1.0f};
    return {v.X / len, v.Y / len, v.Z / len};
}

} // namespace quillorn::art
