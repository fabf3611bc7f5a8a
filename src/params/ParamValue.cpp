/*
 * Reads and writes parameters in their travelling form. VisitParam turns a run-time index into a
 * call with the concrete parameter class, and the two templates then pick the field and the setter
 * for that class at compile time.
 */
#include "params/ParamValue.h"

#include "params/tParams.h"

#include <type_traits>

namespace quillorn
{

namespace
{

template <class P> TParamValue ValueOfParam(const P& param) noexcept
{
    // A scaled real must leave as its normalised value; TypedValue would give the scaled one,
    // which SetValue could not take back.
    if constexpr (ValueFormOf(KindOfClass<P>()) == vfReal)
        return TParamValue::OfReal(param.Value());
    else
        return TParamValue{0.0f, static_cast<int32_t>(TypedValue(param))};
}

template <class P> void ApplyToParam(P& param, TParamValue value) noexcept
{
    constexpr TParamKind kind = KindOfClass<P>();
    if constexpr (ValueFormOf(kind) == vfReal)
        param.SetValue(value.Real);
    else if constexpr (kind == pkNoteSet)
        param.SetNotes(value.Notes());
    else if constexpr (kind == pkWaveForm)
        param.SetWave(value.Byte());
    else if constexpr (kind == pkScaledInt)
        param.SetInt(value.Typed);
    else if constexpr (kind == pkOscComb)
        param.SetMode(value.Byte());
    else
        param.SetFlag(value.Flag());
}

} // namespace

TParamValue ParamValueOf(const tParams& params, int32_t index) noexcept
{
    // Stays at zero in both fields when the index is outside the set.
    TParamValue value;
    VisitParam(params, index, [&](const auto& param) { value = ValueOfParam(param); });
    return value;
}

TParamValues ParamValuesOf(const tParams& params) noexcept
{
    TParamValues values;
    // Each value is loaded separately, so a concurrent setter can leave old and new values mixed.
    for (int32_t i = 0; i < ParamCount; ++i)
        values[static_cast<size_t>(i)] = ParamValueOf(params, i);
    return values;
}

void ApplyParamValue(tParams& params, int32_t index, TParamValue value) noexcept
{
    VisitParam(params, index, [&](auto& param) { ApplyToParam(param, value); });
}

} // namespace quillorn
