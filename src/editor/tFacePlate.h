#pragma once
// The editor's faceplate: one bitmap of the whole client area (829 x 387)
// that shows everything of the editor that never changes. It is composed by
// painting, in creation order, the hidden design-time components of a design
// form (tQuillornEditForm::CreateDesignForm): the brushed-metal ground, the
// screws and bevel grooves, the nine green panels, the logo, the captions
// with their shadows, the holes and waveform symbols, and the knobs' tick
// marks and tick labels (the knob bodies, dots and glints are left to the live
// knobs). So the faceplate always matches the layout.
//
// The random textures (metal streaks, panel grain) come from the design
// form's generator, seeded with Seed, so the faceplate is the same bit for bit
// in every process and build.
//
// Thread: [ui]. Picture composes once per process, on first use, and is safe
// to call from several user-interface threads; the bitmap never changes
// afterwards.

#include "platform/ui/TBitmap.h"

#include <cstdint>

namespace quillorn
{

class tQuillornEditForm;

class tFacePlate
{
public:
    static constexpr std::uint64_t Seed = 0x51756C6C6F726E31ULL;

    // The process's faceplate.
    static const TBitmap& Picture();

    // Composes a faceplate from a design form, which it leaves changed (its
    // knobs lose their bodies and glints): use a form of its own.
    static TBitmap Compose(tQuillornEditForm& designForm);
};

} // namespace quillorn
