/*
 * Converts parameter values between the normalised scale and faceplate units, picking the
 * arithmetic by the kind in the parameter's table row. FaceplateRange supplies the limits that
 * NormalisedFromFaceplate clamps to before it inverts FaceplateFromNormalised's formula; the note
 * set bypasses them. An index outside the table is answered with a default before any row is read.
 */
#include "params/FaceplateValue.h"

#include "params/ParamRounding.h"
#include "params/ParamTable.h"

#include <cmath>

namespace quillorn
{

namespace
{

int32_t NameCount(const TParamInfo& p) noexcept
{
    int32_t n = 0;
    // The bound is tested first because a full list, such as the three waveforms, has no nullptr
    // to stop at.
    while (n < MaxDisplayNames && p.Display.Names[static_cast<size_t>(n)] != nullptr)
        ++n;
    return n;
}

float Clamped(float x, const TFaceplateRange& r) noexcept
{
    // NaN needs its own test: it fails both comparisons and would otherwise be returned unchanged.
    if (std::isnan(x) || x < r.Min)
        return r.Min;
    return x > r.Max ? r.Max : x;
}

} // namespace

TFaceplateRange FaceplateRange(int32_t index) noexcept
{
    if (index < 0 || index >= ParamCount)
        return {};
    const TParamInfo& p = ParamInfo(index);
    switch (p.Kind)
    {
    case pkBasic:
        return {p.Min, p.Max, false};
    case pkScaledReal:
        return {p.Min * p.Display.Factor, p.Max * p.Display.Factor, false};
    case pkScaledInt:
        return {p.Min * p.Display.Factor, p.Max * p.Display.Factor, true};
    case pkNoteSet:
    case pkLogical:
        return {0.0f, 1.0f, true};
    case pkWaveForm:
    case pkOscComb:
        return {0.0f, static_cast<float>(NameCount(p) - 1), true};
    }
    return {};
}

float FaceplateFromNormalised(int32_t index, float v) noexcept
{
    if (index < 0 || index >= ParamCount)
        return 0.0f;
    const TParamInfo& p = ParamInfo(index);
    const long double min = p.Min;
    const long double max = p.Max;
    const long double factor = p.Display.Factor;
    switch (p.Kind)
    {
    case pkBasic:
        // Passed through unclamped; only the opposite direction limits its input.
        return v;
    case pkScaledReal:
        // The kind's Scaled, rounded to single as the kind stores it.
        return ToSingle(static_cast<long double>(ToSingle((max - min) * v + min)) * factor);
    case pkScaledInt:
        // Rounding comes before the factor, so poles (1..3, factor 2) read 2, 4 or 6: v = 0.5
        // gives 2, shown as 4.
        return ToSingle(static_cast<long double>(RoundToInt32((max - min) * v + min)) * factor);
    case pkNoteSet:
        return static_cast<float>(ValueToNoteSet(v));
    case pkWaveForm:
    case pkOscComb:
        return static_cast<float>(LowByteOfRound(static_cast<long double>(v) * 2));
    case pkLogical:
        return v > 0.5f ? 1.0f : 0.0f;
    }
    return 0.0f;
}

float NormalisedFromFaceplate(int32_t index, float x) noexcept
{
    if (index < 0 || index >= ParamCount)
        return 0.0f;
    const TParamInfo& p = ParamInfo(index);
    const long double min = p.Min;
    const long double max = p.Max;
    const long double factor = p.Display.Factor;
    // Handled before clamping, because the scale's range describes one toggle (0..1) and would
    // crush a 12-bit mask.
    if (p.Kind == pkNoteSet)
    {
        const float mask = std::isnan(x) ? 0.0f : x;
        return NoteSetToValue(static_cast<TNoteSet>(RoundToInt32(mask) & 0x0FFF));
    }
    const float c = Clamped(x, FaceplateRange(index));
    switch (p.Kind)
    {
    case pkBasic:
        return c;
    case pkScaledReal:
        return ToSingle((static_cast<long double>(c) / factor - min) / (max - min));
    // Dividing before rounding snaps to values the kind can hold: 5 poles / 2 = 2.5, which rounds
    // to 2 and gives (2 - 1) / 2 = 0.5.
    case pkScaledInt:
        // tScaledIntParam::SetInt with the whole number of display units.
        return ToSingle((RoundToInt32(static_cast<long double>(c) / factor) - min) / (max - min));
    case pkWaveForm:
    case pkOscComb:
        // SetWave and SetMode: the code / 2.
        return ToSingle(static_cast<long double>(RoundToInt32(c)) / 2);
    case pkLogical:
        return c > 0.5f ? 1.0f : 0.0f;
    case pkNoteSet:
        break;
    }
    return 0.0f;
}

} // namespace quillorn
