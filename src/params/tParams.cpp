#include "params/tParams.h"

#include "params/SettingsText.h"

#include <vector>

namespace quillorn
{

tParams::tParams()
    : FFollowThrsh("FollowThrsh "), FZeroCrossing("ZeroCrossing"), FTuning("Tuning      "),
      FMiddleA("MiddleA     ", 436.0f, 444.0f), FScaleStr("ScaleStr    "),
      FOsc1Wave("Osc1Wave    "), FOsc1Oct("Osc1Oct     ", -2, 2), FOsc2Wave("Osc2Wave    "),
      FOsc2Oct("Osc2Oct     ", -2, 2), FOsc2Det("Osc2Det     ", -1.0f, 1.0f),
      FOsc2Vol("Osc2Vol     "), FOscCombMode("OscCombMode "), FMorphShift("Morph Shift "),
      FMorphDrive("Morph Drive "), FMorphPos("Morph Pos   "),
      FMorphWidth("Morph Width ", -1.0f, 1.0f), FVcdrBlend("Vcdr Blend  "),
      FFilePoles("FilePoles   ", 1, 3), FFiltAmt("FiltAmt     "), FFiltRes("FiltRes     "),
      FFiltFollow("FiltFollow  "), FFiltSmear("FiltSmear   "), FFiltPTrack("FiltPTrack  "),
      FAmpFollow("AmpFollow   "), FAmpSmear("AmpSmear    "),
      FAmpGain("AmpGain     ", -1.0f, 1.0f), FItems{&FFollowThrsh,  &FTuning,     &FMiddleA,
                                                    &FScaleStr,     &FOsc1Wave,   &FOsc1Oct,
                                                    &FOsc2Wave,     &FOsc2Oct,    &FOsc2Det,
                                                    &FOsc2Vol,      &FMorphShift, &FMorphDrive,
                                                    &FMorphPos,     &FMorphWidth, &FVcdrBlend,
                                                    &FFilePoles,    &FFiltAmt,    &FFiltRes,
                                                    &FFiltFollow,   &FFiltSmear,  &FFiltPTrack,
                                                    &FAmpFollow,    &FAmpSmear,   &FOscCombMode,
                                                    &FZeroCrossing, &FAmpGain}
{
}

void tParams::LoadFromText(const std::string& text)
{
    const std::vector<std::string> lines = SplitSettingsLines(text);
    size_t position = 0;
    // Past the last line every value is the empty text.
    auto next = [&]() -> std::string
    {
        if (position >= lines.size())
            return std::string();
        return SettingValueOfLine(lines[position++]);
    };
    FPresetName = next();
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        ApplySettingField(*this, field, next());
}

} // namespace quillorn
