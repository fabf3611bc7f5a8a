#pragma once
// A rectangle in pixels, Windows style: Left and Top are inside, Right and
// Bottom are the first column and row outside. A rectangle with Right <= Left
// or Bottom <= Top is empty. Thread: [any] (plain value).

#include "platform/ui/TPoint.h"

#include <algorithm>

namespace quillorn
{

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static constexpr TRect FromSize(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const
    {
        return x >= Left && x < Right && y >= Top && y < Bottom;
    }
    constexpr bool Contains(TPoint p) const { return Contains(p.X, p.Y); }

    constexpr TRect Offset(int dx, int dy) const
    {
        return {Left + dx, Top + dy, Right + dx, Bottom + dy};
    }
    // The common part; empty rectangles come out empty.
    constexpr TRect Intersect(const TRect& other) const
    {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    constexpr bool Intersects(const TRect& other) const { return !Intersect(other).IsEmpty(); }
    // The smallest rectangle holding both; an empty operand is ignored.
    constexpr TRect Union(const TRect& other) const
    {
        if (other.IsEmpty())
            return *this;
        if (IsEmpty())
            return other;
        return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
                std::max(Bottom, other.Bottom)};
    }

    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

} // namespace quillorn
