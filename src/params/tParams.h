#pragma once
// tParams: the effect's set of 26 parameters, reachable by host index through
// Items and by role through the accessors. Names, kinds, ranges and both
// orders come from ParamTable: the members are created in the order of the
// settings text, Items holds the same objects in host order, and each
// accessor's type is the class of its row's kind. A freshly constructed set
// holds 0 in every normalised and typed value.
//
// Four stored names do not follow their roles: "Morph Shift " is the morphing
// filter's drive, "Morph Drive " its frequency position, "Morph Pos   " its
// width and "Morph Width " its enharmonic shift.
//
// Threads: values follow tBaseParam's rules (set from the user-interface
// thread, read by the streaming thread). LoadFromText and PresetName belong to
// the user-interface thread.

#include "params/ParamIndex.h"
#include "params/ParamTable.h"
#include "params/tBasicParam.h"
#include "params/tLogicalParam.h"
#include "params/tNoteSetParam.h"
#include "params/tOscCombParam.h"
#include "params/tScaledIntParam.h"
#include "params/tScaledRealParam.h"
#include "params/tWaveFormParam.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace quillorn
{

// The class of each kind, and of each host index.
template <TParamKind Kind> struct TParamClass;
template <> struct TParamClass<pkBasic>
{
    using Type = tBasicParam;
};
template <> struct TParamClass<pkScaledReal>
{
    using Type = tScaledRealParam;
};
template <> struct TParamClass<pkScaledInt>
{
    using Type = tScaledIntParam;
};
template <> struct TParamClass<pkNoteSet>
{
    using Type = tNoteSetParam;
};
template <> struct TParamClass<pkWaveForm>
{
    using Type = tWaveFormParam;
};
template <> struct TParamClass<pkLogical>
{
    using Type = tLogicalParam;
};
template <> struct TParamClass<pkOscComb>
{
    using Type = tOscCombParam;
};
template <int32_t Index> using ParamTypeOf = typename TParamClass<ParamInfo(Index).Kind>::Type;

// The kind of each class: the inverse of TParamClass.
template <class P> constexpr TParamKind KindOfClass()
{
    if constexpr (std::is_same_v<P, tScaledRealParam>)
        return pkScaledReal;
    else if constexpr (std::is_same_v<P, tScaledIntParam>)
        return pkScaledInt;
    else if constexpr (std::is_same_v<P, tNoteSetParam>)
        return pkNoteSet;
    else if constexpr (std::is_same_v<P, tWaveFormParam>)
        return pkWaveForm;
    else if constexpr (std::is_same_v<P, tLogicalParam>)
        return pkLogical;
    else if constexpr (std::is_same_v<P, tOscCombParam>)
        return pkOscComb;
    else
    {
        static_assert(std::is_same_v<P, tBasicParam>, "not a parameter class");
        return pkBasic;
    }
}
static_assert(KindOfClass<TParamClass<pkBasic>::Type>() == pkBasic &&
              KindOfClass<TParamClass<pkScaledReal>::Type>() == pkScaledReal &&
              KindOfClass<TParamClass<pkScaledInt>::Type>() == pkScaledInt &&
              KindOfClass<TParamClass<pkNoteSet>::Type>() == pkNoteSet &&
              KindOfClass<TParamClass<pkWaveForm>::Type>() == pkWaveForm &&
              KindOfClass<TParamClass<pkLogical>::Type>() == pkLogical &&
              KindOfClass<TParamClass<pkOscComb>::Type>() == pkOscComb);

// The typed value that the signal processing reads, by kind: the normalised
// value of a basic parameter, the scaled value of a scaled real, and the
// typed field of the others. [any]
inline float TypedValue(const tBasicParam& p) noexcept
{
    return p.Value();
}
inline float TypedValue(const tScaledRealParam& p) noexcept
{
    return p.Scaled();
}
inline int32_t TypedValue(const tScaledIntParam& p) noexcept
{
    return p.IntValue();
}
inline TNoteSet TypedValue(const tNoteSetParam& p) noexcept
{
    return p.Notes();
}
inline uint8_t TypedValue(const tWaveFormParam& p) noexcept
{
    return p.Wave();
}
inline bool TypedValue(const tLogicalParam& p) noexcept
{
    return p.Flag();
}
inline uint8_t TypedValue(const tOscCombParam& p) noexcept
{
    return p.Mode();
}

// The type of the typed value of host index Index.
template <int32_t Index>
using TypedValueOf = decltype(TypedValue(std::declval<const ParamTypeOf<Index>&>()));

namespace paramset
{
// The parameter object of host index Index, constructed from its row.
template <int32_t Index> ParamTypeOf<Index> MakeParam()
{
    using P = ParamTypeOf<Index>;
    constexpr const TParamInfo& info = ParamInfo(Index);
    if constexpr (info.Kind == pkScaledReal)
        return P(info.StoredName, info.Min, info.Max);
    else if constexpr (info.Kind == pkScaledInt)
        return P(info.StoredName, static_cast<int32_t>(info.Min), static_cast<int32_t>(info.Max));
    else
        return P(info.StoredName);
}

// The object created at position Position (0..25).
template <size_t Position> struct TSlot
{
    static constexpr int32_t Index = CreationOrder[Position];
    TSlot() : Param(MakeParam<Index>()) {}
    ParamTypeOf<Index> Param;
};

// All 26 slots as bases, so that they are constructed in the order of creation.
template <class Positions> struct TSlots;
template <size_t... Position> struct TSlots<std::index_sequence<Position...>> : TSlot<Position>...
{
};
} // namespace paramset

class tParams
{
public:
    tParams();

    tParams(const tParams&) = delete;
    tParams& operator=(const tParams&) = delete;

    // [any] The parameter with host index i; i must be in 0..25.
    tBaseParam& Items(int32_t i) noexcept { return *FItems[static_cast<size_t>(i)]; }
    const tBaseParam& Items(int32_t i) const noexcept { return *FItems[static_cast<size_t>(i)]; }

    // [any] The parameter with host index Index, as its kind.
    template <int32_t Index> ParamTypeOf<Index>& Item() noexcept
    {
        return static_cast<paramset::TSlot<ParamInfo(Index).Field - 1>&>(FSlots).Param;
    }
    template <int32_t Index> const ParamTypeOf<Index>& Item() const noexcept
    {
        return static_cast<const paramset::TSlot<ParamInfo(Index).Field - 1>&>(FSlots).Param;
    }

    // [any] The typed value of host index Index (TypedValue of its kind).
    template <int32_t Index> auto Typed() const noexcept { return TypedValue(Item<Index>()); }

    // [ui] Reads a settings text into the set: the name line into PresetName,
    // then the 26 fields by position. Throws EConvertError on a real or
    // integer field that is not a number; the name and the fields before it
    // are applied by then, the later ones keep their values.
    void LoadFromText(const std::string& text);

    // [ui] The name line of the last settings text read; empty at first.
    const std::string& PresetName() const noexcept { return FPresetName; }

    // [any] The parameters by role, in the order of creation.
    ParamTypeOf<piFollowThrsh>& FollowThrsh() noexcept { return Item<piFollowThrsh>(); }
    ParamTypeOf<piZeroCrossing>& ZeroCrossing() noexcept { return Item<piZeroCrossing>(); }
    ParamTypeOf<piTuning>& Tuning() noexcept { return Item<piTuning>(); }
    ParamTypeOf<piMiddleA>& MiddleA() noexcept { return Item<piMiddleA>(); }
    ParamTypeOf<piScaleStr>& ScaleStr() noexcept { return Item<piScaleStr>(); }
    ParamTypeOf<piOsc1Wave>& Osc1Wave() noexcept { return Item<piOsc1Wave>(); }
    ParamTypeOf<piOsc1Oct>& Osc1Oct() noexcept { return Item<piOsc1Oct>(); }
    ParamTypeOf<piOsc2Wave>& Osc2Wave() noexcept { return Item<piOsc2Wave>(); }
    ParamTypeOf<piOsc2Oct>& Osc2Oct() noexcept { return Item<piOsc2Oct>(); }
    ParamTypeOf<piOsc2Det>& Osc2Det() noexcept { return Item<piOsc2Det>(); }
    ParamTypeOf<piOsc2Vol>& Osc2Vol() noexcept { return Item<piOsc2Vol>(); }
    ParamTypeOf<piOscCombMode>& OscCombMode() noexcept { return Item<piOscCombMode>(); }
    ParamTypeOf<piMorphShift>& MorphShift() noexcept { return Item<piMorphShift>(); }
    ParamTypeOf<piMorphDrive>& MorphDrive() noexcept { return Item<piMorphDrive>(); }
    ParamTypeOf<piMorphPos>& MorphPos() noexcept { return Item<piMorphPos>(); }
    ParamTypeOf<piMorphWidth>& MorphWidth() noexcept { return Item<piMorphWidth>(); }
    ParamTypeOf<piVcdrBlend>& VcdrBlend() noexcept { return Item<piVcdrBlend>(); }
    ParamTypeOf<piFilePoles>& FilePoles() noexcept { return Item<piFilePoles>(); }
    ParamTypeOf<piFiltAmt>& FiltAmt() noexcept { return Item<piFiltAmt>(); }
    ParamTypeOf<piFiltRes>& FiltRes() noexcept { return Item<piFiltRes>(); }
    ParamTypeOf<piFiltFollow>& FiltFollow() noexcept { return Item<piFiltFollow>(); }
    ParamTypeOf<piFiltSmear>& FiltSmear() noexcept { return Item<piFiltSmear>(); }
    ParamTypeOf<piFiltPTrack>& FiltPTrack() noexcept { return Item<piFiltPTrack>(); }
    ParamTypeOf<piAmpFollow>& AmpFollow() noexcept { return Item<piAmpFollow>(); }
    ParamTypeOf<piAmpSmear>& AmpSmear() noexcept { return Item<piAmpSmear>(); }
    ParamTypeOf<piAmpGain>& AmpGain() noexcept { return Item<piAmpGain>(); }

    const ParamTypeOf<piFollowThrsh>& FollowThrsh() const noexcept { return Item<piFollowThrsh>(); }
    const ParamTypeOf<piZeroCrossing>& ZeroCrossing() const noexcept
    {
        return Item<piZeroCrossing>();
    }
    const ParamTypeOf<piTuning>& Tuning() const noexcept { return Item<piTuning>(); }
    const ParamTypeOf<piMiddleA>& MiddleA() const noexcept { return Item<piMiddleA>(); }
    const ParamTypeOf<piScaleStr>& ScaleStr() const noexcept { return Item<piScaleStr>(); }
    const ParamTypeOf<piOsc1Wave>& Osc1Wave() const noexcept { return Item<piOsc1Wave>(); }
    const ParamTypeOf<piOsc1Oct>& Osc1Oct() const noexcept { return Item<piOsc1Oct>(); }
    const ParamTypeOf<piOsc2Wave>& Osc2Wave() const noexcept { return Item<piOsc2Wave>(); }
    const ParamTypeOf<piOsc2Oct>& Osc2Oct() const noexcept { return Item<piOsc2Oct>(); }
    const ParamTypeOf<piOsc2Det>& Osc2Det() const noexcept { return Item<piOsc2Det>(); }
    const ParamTypeOf<piOsc2Vol>& Osc2Vol() const noexcept { return Item<piOsc2Vol>(); }
    const ParamTypeOf<piOscCombMode>& OscCombMode() const noexcept { return Item<piOscCombMode>(); }
    const ParamTypeOf<piMorphShift>& MorphShift() const noexcept { return Item<piMorphShift>(); }
    const ParamTypeOf<piMorphDrive>& MorphDrive() const noexcept { return Item<piMorphDrive>(); }
    const ParamTypeOf<piMorphPos>& MorphPos() const noexcept { return Item<piMorphPos>(); }
    const ParamTypeOf<piMorphWidth>& MorphWidth() const noexcept { return Item<piMorphWidth>(); }
    const ParamTypeOf<piVcdrBlend>& VcdrBlend() const noexcept { return Item<piVcdrBlend>(); }
    const ParamTypeOf<piFilePoles>& FilePoles() const noexcept { return Item<piFilePoles>(); }
    const ParamTypeOf<piFiltAmt>& FiltAmt() const noexcept { return Item<piFiltAmt>(); }
    const ParamTypeOf<piFiltRes>& FiltRes() const noexcept { return Item<piFiltRes>(); }
    const ParamTypeOf<piFiltFollow>& FiltFollow() const noexcept { return Item<piFiltFollow>(); }
    const ParamTypeOf<piFiltSmear>& FiltSmear() const noexcept { return Item<piFiltSmear>(); }
    const ParamTypeOf<piFiltPTrack>& FiltPTrack() const noexcept { return Item<piFiltPTrack>(); }
    const ParamTypeOf<piAmpFollow>& AmpFollow() const noexcept { return Item<piAmpFollow>(); }
    const ParamTypeOf<piAmpSmear>& AmpSmear() const noexcept { return Item<piAmpSmear>(); }
    const ParamTypeOf<piAmpGain>& AmpGain() const noexcept { return Item<piAmpGain>(); }

private:
    template <size_t... Index> void FillItems(std::index_sequence<Index...>) noexcept
    {
        ((FItems[Index] = &Item<static_cast<int32_t>(Index)>()), ...);
    }

    // The objects, constructed in the order of creation.
    paramset::TSlots<std::make_index_sequence<ParamCount>> FSlots;
    std::array<tBaseParam*, ParamCount> FItems{};
    std::string FPresetName;
};

// Calls f with the parameter of host index index (0..25) of params, as the
// class of its kind (const when params is); nothing for any other index.
template <class Params, class F> void VisitParam(Params& params, int32_t index, F&& f)
{
    using TVisitor = std::remove_reference_t<F>;
    using TCall = void (*)(Params&, TVisitor&);
    static constexpr std::array<TCall, ParamCount> Calls =
        []<size_t... Index>(std::index_sequence<Index...>)
    {
        return std::array<TCall, ParamCount>{
            +[](Params& p, TVisitor& g) { g(p.template Item<static_cast<int32_t>(Index)>()); }...};
    }
    (std::make_index_sequence<ParamCount>{});
    if (index >= 0 && index < ParamCount)
        Calls[static_cast<size_t>(index)](params, f);
}

} // namespace quillorn
