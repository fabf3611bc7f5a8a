#pragma once
// Turns the settings options of a command line (presets, settings texts,
// single fields) into the normalised parameter values a host sends, by host
// index, in the order they are to be sent: later options override earlier
// ones. The texts are read by the parameter set's own reader, so they mean
// exactly what they mean to the effect. Every mistake is a TCliError naming
// the option and value.

#include "TOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn
{

struct TParameterWrite
{
    int32_t Index = 0;  // host index 0..25
    float Value = 0.0f; // normalised value
};

class TSettingsResolver
{
public:
    static std::vector<TParameterWrite> Resolve(const std::vector<TSettingStep>& steps);

    // A factory preset by number 1..10 or by name (case-insensitive); throws
    // for anything else.
    static int32_t FindPreset(const std::string& numberOrName);
    // The name of factory preset i, 1..10: the first field of its text.
    static std::string PresetName(int32_t i);
    // The settings key of a host index ("Tracking", ..., "RingMod").
    static std::string KeyOfIndex(int32_t index);
    // The display text of a normalised value of a host index.
    static std::string DisplayText(int32_t index, float value);

private:
    static void AddText(const std::string& text, const std::string& what,
                        std::vector<TParameterWrite>& writes);
    static void AddField(const std::string& assignment, std::vector<TParameterWrite>& writes);
};

} // namespace quillorn
