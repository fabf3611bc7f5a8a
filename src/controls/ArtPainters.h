#pragma once
// The painters of the control artwork: each draws one picture of the editor's
// skin from parameters and returns it quantised. TArtwork calls them once per
// process; nothing else should need them.
//
// Shared here are the colours the pictures are laid over, since an
// anti-aliased edge of a colour-keyed picture has to be blended in advance
// with what will be seen behind it: the green panels (a diagonal gradient
// with grain), the dark inside of the recessed holes, and the brushed metal.
// Thread: [any].

#include "controls/ArtMath.h"
#include "controls/TRaster.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quillorn::art
{

struct TPicture
{
    int32_t Width = 0;
    int32_t Height = 0;
    bool Transparent = false; // colour-keyed with TRaster::KeyColour
    std::vector<uint32_t> Pixels;
};

// The inside of every recessed hole, and so the surround of every key.
constexpr TColour HoleColour{22.0f, 24.0f, 23.0f};

// A pixel of green panel, as the panels paint it: red and blue 0 or 1 and
// green grained by -2..+1 around `green`, from a fixed hash of the position.
TColour PanelPixel(float green, int32_t x, int32_t y, uint32_t seed) noexcept;

// The light all the artwork is lit by: from the upper left, above the panel.
TVec3 LightDirection() noexcept;
TVec3 HalfVector() noexcept;

// Knob caps: the same cap, its edge and shadow laid over the lighter, middle
// or darker green of the panels where those knobs sit.
enum TKnobShade : int32_t
{
    ksLight,
    ksNormal,
    ksDark
};

// The caps of the three shades, indexed by TKnobShade.
std::array<TPicture, 3> PaintKnobCaps(bool enabled);
TPicture PaintKnobShimmer(int32_t frame); // frame 0..3
TPicture PaintKnobDot();

// Rubber keys with an LED, 24 x 34 on the hole colour.
struct TKeyLook
{
    bool Down = false;
    bool Lit = false;
    bool Disabled = false;
    uint32_t Grain = 0; // seed of the rubber's texture
};

TPicture PaintKey(const TKeyLook& look);

// Recessed holes: the button groups' and the presets' (opaque), the displays'
// (opaque, dark LCD glass), the scale buttons' (colour-keyed, shaped round
// the two rows of keys). A button hole can be narrower than its picture,
// which is then panel on the right.
TPicture PaintButtonHole(int32_t width, int32_t height, int32_t holeWidth);
TPicture PaintDisplayHole();
TPicture PaintScaleHole();

TPicture PaintScrew();
TPicture PaintWaveSymbols();
TPicture PaintLogo();

} // namespace quillorn::art
