#pragma once
// Colours of the form library: 24-bit values with red in the low byte, green
// in the middle byte and blue in the high byte (0x00BBGGRR), the layout of the
// Windows COLORREF. Pixels of bitmaps and surfaces hold these values as they
// are. Thread: [any] (plain values).

#include <cstdint>

namespace quillorn
{

using TColour = std::uint32_t;

// The name is parenthesised so that a function-like RGB macro of a platform
// header, which builds the same value, does not break this declaration.
constexpr TColour(RGB)(int red, int green, int blue)
{
    return static_cast<TColour>(red & 0xFF) | static_cast<TColour>(green & 0xFF) << 8 |
           static_cast<TColour>(blue & 0xFF) << 16;
}

constexpr int RedOf(TColour colour)
{
    return static_cast<int>(colour & 0xFF);
}
constexpr int GreenOf(TColour colour)
{
    return static_cast<int>(colour >> 8 & 0xFF);
}
constexpr int BlueOf(TColour colour)
{
    return static_cast<int>(colour >> 16 & 0xFF);
}

constexpr TColour clBlack = 0x000000;
constexpr TColour clWhite = 0xFFFFFF;
constexpr TColour clRed = 0x0000FF;
constexpr TColour clGray = 0x808080;
// The system colours, fixed at the usual Windows defaults.
constexpr TColour clBtnFace = RGB(240, 240, 240);
constexpr TColour clBtnShadow = RGB(160, 160, 160);
constexpr TColour clBtnHighlight = clWhite;
constexpr TColour clWindowText = clBlack;

} // namespace quillorn
