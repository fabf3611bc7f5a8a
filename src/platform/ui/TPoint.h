#pragma once
// A point in pixels; y grows downwards. Thread: [any] (plain value).

namespace quillorn
{

struct TPoint
{
    int X = 0;
    int Y = 0;

    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

} // namespace quillorn
