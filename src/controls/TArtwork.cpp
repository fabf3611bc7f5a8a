#include "controls/TArtwork.h"

#include "controls/ArtPainters.h"
#include "platform/core/ScopedFloatMode.h"

#include <utility>

namespace quillorn
{

struct TArtwork::TStore
{
    std::vector<art::TPicture> Pictures;
    // Component name and index of its picture, in the order of Names().
    std::vector<std::pair<std::string, size_t>> Entries;
    std::vector<TArtImage> Images; // one per entry
};

TArtwork::TArtwork() : FStore(std::make_unique<TStore>())
{
    // The drawing always runs in the library's own floating-point mode, so a
    // caller's rounding or flush modes cannot change a single pixel.
    const ScopedFloatMode floatMode;
    using namespace art;
    TStore& s = *FStore;
    const auto add = [&](TPicture picture, std::initializer_list<const char*> names)
    {
        s.Pictures.push_back(std::move(picture));
        for (const char* name : names)
            s.Entries.emplace_back(name, s.Pictures.size() - 1);
    };

    std::array<TPicture, 3> caps = PaintKnobCaps(true);
    add(std::move(caps[ksLight]), {"iKnobLight"});
    add(std::move(caps[ksNormal]), {"iKnob"});
    add(std::move(caps[ksDark]), {"iKnobDark"});
    caps = PaintKnobCaps(false);
    add(std::move(caps[ksLight]), {"iKnobLighDis"});
    add(std::move(caps[ksNormal]), {"iKnobDis"});
    add(std::move(caps[ksDark]), {"iKnobDarkDis"});
    add(PaintKnobDot(), {"InnerDot"});
    add(PaintKnobShimmer(0), {"IShimmer1"});
    add(PaintKnobShimmer(1), {"IShimmer2"});
    add(PaintKnobShimmer(2), {"IShimmer3"});
    add(PaintKnobShimmer(3), {"IShimmer4"});

    add(PaintKey({false, true, false, 1u}), {"iUpOn"});
    add(PaintKey({false, false, false, 1u}), {"iUpOff1"});
    add(PaintKey({false, false, false, 2u}), {"IUpOff2"});
    add(PaintKey({false, false, false, 3u}), {"IUpOff3"});
    add(PaintKey({false, false, false, 4u}), {"IUpOff4"});
    add(PaintKey({true, true, false, 1u}), {"iDownOn"});
    add(PaintKey({true, false, false, 1u}), {"iDownOff"});
    add(PaintKey({false, true, true, 1u}), {"iDisabledOn"});
    add(PaintKey({false, false, true, 1u}), {"iDisabledOff"});

    add(PaintScrew(), {"ImageScrew1", "ImageScrew2", "ImageScrew3", "ImageScrew4"});
    // Shown stretched to 234 pixels behind ten keys.
    add(PaintButtonHole(196, 40, 196), {"iPresetsHole"});
    add(PaintDisplayHole(), {"iLCDHole", "iOsc2ModeHole", "iTrackDispHole"});
    add(PaintScaleHole(), {"iScaleHole"});
    // Shown cut to 73 pixels behind three keys (the two-key group cuts it
    // to 50), so the hole is 73 wide.
    add(PaintButtonHole(76, 40, 73),
        {"iOsc1WaveHole", "iOsc2WaveHole", "iOscCombModHole", "iTrackAlgHole", "iPolesHole"});
    add(PaintWaveSymbols(), {"iOsc1Waves", "iOsc2Waves"});
    add(PaintLogo(), {"LogoImage"});

    for (const auto& [name, index] : s.Entries)
    {
        const TPicture& p = s.Pictures[index];
        s.Images.push_back({p.Width, p.Height, p.Pixels.data(), p.Transparent});
        FNames.push_back(name);
    }
}

TArtwork::~TArtwork() = default;

const TArtwork& TArtwork::Instance()
{
    static const TArtwork artwork;
    return artwork;
}

const TArtImage* TArtwork::Find(std::string_view name) const noexcept
{
    for (size_t i = 0; i < FStore->Entries.size(); ++i)
    {
        if (FStore->Entries[i].first == name)
            return &FStore->Images[i];
    }
    return nullptr;
}

} // namespace quillorn
