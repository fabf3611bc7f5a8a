#include "controls/TBrushedMetal.h"

#include "platform/core/Rounding.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TRandom.h"

#include <array>
#include <cstdint>

namespace quillorn
{

namespace
{

// How often each tone is picked, lightest first, out of 101 draws of 1..101;
// a draw of 1 keeps the tone there is.
constexpr std::array<int, 4> ToneWeights{9, 43, 43, 5};
// One chance in this many per pixel that the tone changes within a row.
constexpr int ToneChangeChance = 15;

uint32_t Darken(int channel, int64_t step)
{
    if (step >= channel)
        return 0;
    // A negative Shading lightens; the channel stays within its byte.
    const int64_t result = channel - step;
    return static_cast<uint32_t>(result > 255 ? 255 : result);
}

} // namespace

TBrushedMetal::TBrushedMetal()
{
    SetBounds(0, 0, 200, 100);
}

void TBrushedMetal::Changed()
{
    FDirty = true;
    Invalidate();
}

void TBrushedMetal::SetLight(TColour colour)
{
    FLight = colour;
    Changed();
}

void TBrushedMetal::SetMedLight(TColour colour)
{
    FMedLight = colour;
    Changed();
}

void TBrushedMetal::SetMedDark(TColour colour)
{
    FMedDark = colour;
    Changed();
}

void TBrushedMetal::SetDark(TColour colour)
{
    FDark = colour;
    Changed();
}

void TBrushedMetal::SetShading(int shading)
{
    FShading = shading;
    Changed();
}

void TBrushedMetal::SetQuantise(int quantise)
{
    FQuantise = quantise;
    Changed();
}

void TBrushedMetal::Render()
{
    std::array<int, 4> thresholds{};
    int total = 1;
    for (std::size_t k = 0; k < thresholds.size(); ++k)
    {
        thresholds[k] = total;
        total += ToneWeights[k];
    }
    const std::array<TColour, 4> tones{FLight, FMedLight, FMedDark, FDark};

    const int w = Width();
    const int h = Height();
    FTexture.SetSize(w, h);
    TRandom fallback;
    TRandom& random = Parent() != nullptr ? Parent()->Random() : fallback;
    TColour tone = FLight;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The chance is drawn for every pixel, a new tone at every change
            // and at every row start.
            const bool change = random.Next(ToneChangeChance) == 0;
            if (x == 0 || change)
            {
                const int r = random.Next(total) + 1;
                for (std::size_t k = thresholds.size(); k-- > 0;)
                {
                    if (r > thresholds[k])
                    {
                        tone = tones[k];
                        break;
                    }
                }
            }
            const double diagonal = static_cast<double>(x) / w + static_cast<double>(y) / h;
            const int64_t step =
                static_cast<int64_t>(RoundToInt32(diagonal * FQuantise)) * FShading;
            FTexture.SetPixel(x, y,
                              Darken(RedOf(tone), step) | Darken(GreenOf(tone), step) << 8 |
                                  Darken(BlueOf(tone), step) << 16);
        }
    }
    FDirty = false;
}

void TBrushedMetal::Paint(TCanvas& canvas)
{
    if (FDirty)
        Render();
    canvas.Draw(0, 0, FTexture);
    if (OnPaint)
        OnPaint(nullptr);
}

} // namespace quillorn
