#pragma once
// tParams: the effect's set of 26 parameters, reachable by host index through
// Items and by role through the accessors. The members are created in the
// order of the settings text; Items holds the same objects in host order.
// A freshly constructed set holds 0 in every normalised and typed value.
//
// Four stored names do not follow their roles: "Morph Shift " is the morphing
// filter's drive, "Morph Drive " its frequency position, "Morph Pos   " its
// width and "Morph Width " its enharmonic shift.
//
// Threads: values follow tBaseParam's rules (set from the user-interface
// thread, read by the streaming thread). LoadFromText and PresetName belong to
// the user-interface thread.

#include "params/ParamIndex.h"
#include "params/tBasicParam.h"
#include "params/tLogicalParam.h"
#include "params/tNoteSetParam.h"
#include "params/tOscCombParam.h"
#include "params/tScaledIntParam.h"
#include "params/tScaledRealParam.h"
#include "params/tWaveFormParam.h"

#include <array>
#include <string>

namespace quillorn
{

class tParams
{
public:
    tParams();

    tParams(const tParams&) = delete;
    tParams& operator=(const tParams&) = delete;

    // [any] The parameter with host index i; i must be in 0..25.
    tBaseParam& Items(int32_t i) noexcept { return *FItems[static_cast<size_t>(i)]; }
    const tBaseParam& Items(int32_t i) const noexcept { return *FItems[static_cast<size_t>(i)]; }

    // [ui] Reads a settings text into the set: the name line into PresetName,
    // then the 26 fields by position. Throws EConvertError on a real or
    // integer field that is not a number; the name and the fields before it
    // are applied by then, the later ones keep their values.
    void LoadFromText(const std::string& text);

    // [ui] The name line of the last settings text read; empty at first.
    const std::string& PresetName() const noexcept { return FPresetName; }

    // [any] The parameters by role, in the order of creation.
    tBasicParam& FollowThrsh() noexcept { return FFollowThrsh; }
    tLogicalParam& ZeroCrossing() noexcept { return FZeroCrossing; }
    tBasicParam& Tuning() noexcept { return FTuning; }
    tScaledRealParam& MiddleA() noexcept { return FMiddleA; }
    tNoteSetParam& ScaleStr() noexcept { return FScaleStr; }
    tWaveFormParam& Osc1Wave() noexcept { return FOsc1Wave; }
    tScaledIntParam& Osc1Oct() noexcept { return FOsc1Oct; }
    tWaveFormParam& Osc2Wave() noexcept { return FOsc2Wave; }
    tScaledIntParam& Osc2Oct() noexcept { return FOsc2Oct; }
    tScaledRealParam& Osc2Det() noexcept { return FOsc2Det; }
    tBasicParam& Osc2Vol() noexcept { return FOsc2Vol; }
    tOscCombParam& OscCombMode() noexcept { return FOscCombMode; }
    tBasicParam& MorphShift() noexcept { return FMorphShift; }
    tBasicParam& MorphDrive() noexcept { return FMorphDrive; }
    tBasicParam& MorphPos() noexcept { return FMorphPos; }
    tScaledRealParam& MorphWidth() noexcept { return FMorphWidth; }
    tBasicParam& VcdrBlend() noexcept { return FVcdrBlend; }
    tScaledIntParam& FilePoles() noexcept { return FFilePoles; }
    tBasicParam& FiltAmt() noexcept { return FFiltAmt; }
    tBasicParam& FiltRes() noexcept { return FFiltRes; }
    tBasicParam& FiltFollow() noexcept { return FFiltFollow; }
    tBasicParam& FiltSmear() noexcept { return FFiltSmear; }
    tBasicParam& FiltPTrack() noexcept { return FFiltPTrack; }
    tBasicParam& AmpFollow() noexcept { return FAmpFollow; }
    tBasicParam& AmpSmear() noexcept { return FAmpSmear; }
    tScaledRealParam& AmpGain() noexcept { return FAmpGain; }

    const tBasicParam& FollowThrsh() const noexcept { return FFollowThrsh; }
    const tLogicalParam& ZeroCrossing() const noexcept { return FZeroCrossing; }
    const tBasicParam& Tuning() const noexcept { return FTuning; }
    const tScaledRealParam& MiddleA() const noexcept { return FMiddleA; }
    const tNoteSetParam& ScaleStr() const noexcept { return FScaleStr; }
    const tWaveFormParam& Osc1Wave() const noexcept { return FOsc1Wave; }
    const tScaledIntParam& Osc1Oct() const noexcept { return FOsc1Oct; }
    const tWaveFormParam& Osc2Wave() const noexcept { return FOsc2Wave; }
    const tScaledIntParam& Osc2Oct() const noexcept { return FOsc2Oct; }
    const tScaledRealParam& Osc2Det() const noexcept { return FOsc2Det; }
    const tBasicParam& Osc2Vol() const noexcept { return FOsc2Vol; }
    const tOscCombParam& OscCombMode() const noexcept { return FOscCombMode; }
    const tBasicParam& MorphShift() const noexcept { return FMorphShift; }
    const tBasicParam& MorphDrive() const noexcept { return FMorphDrive; }
    const tBasicParam& MorphPos() const noexcept { return FMorphPos; }
    const tScaledRealParam& MorphWidth() const noexcept { return FMorphWidth; }
    const tBasicParam& VcdrBlend() const noexcept { return FVcdrBlend; }
    const tScaledIntParam& FilePoles() const noexcept { return FFilePoles; }
    const tBasicParam& FiltAmt() const noexcept { return FFiltAmt; }
    const tBasicParam& FiltRes() const noexcept { return FFiltRes; }
    const tBasicParam& FiltFollow() const noexcept { return FFiltFollow; }
    const tBasicParam& FiltSmear() const noexcept { return FFiltSmear; }
    const tBasicParam& FiltPTrack() const noexcept { return FFiltPTrack; }
    const tBasicParam& AmpFollow() const noexcept { return FAmpFollow; }
    const tBasicParam& AmpSmear() const noexcept { return FAmpSmear; }
    const tScaledRealParam& AmpGain() const noexcept { return FAmpGain; }

private:
    // Declared in the order of creation, which is the order of construction.
    tBasicParam FFollowThrsh;
    tLogicalParam FZeroCrossing;
    tBasicParam FTuning;
    tScaledRealParam FMiddleA;
    tNoteSetParam FScaleStr;
    tWaveFormParam FOsc1Wave;
    tScaledIntParam FOsc1Oct;
    tWaveFormParam FOsc2Wave;
    tScaledIntParam FOsc2Oct;
    tScaledRealParam FOsc2Det;
    tBasicParam FOsc2Vol;
    tOscCombParam FOscCombMode;
    tBasicParam FMorphShift;
    tBasicParam FMorphDrive;
    tBasicParam FMorphPos;
    tScaledRealParam FMorphWidth;
    tBasicParam FVcdrBlend;
    tScaledIntParam FFilePoles;
    tBasicParam FFiltAmt;
    tBasicParam FFiltRes;
    tBasicParam FFiltFollow;
    tBasicParam FFiltSmear;
    tBasicParam FFiltPTrack;
    tBasicParam FAmpFollow;
    tBasicParam FAmpSmear;
    tScaledRealParam FAmpGain;

    std::array<tBaseParam*, ParamCount> FItems;
    std::string FPresetName;
};

} // namespace quillorn
