#pragma once
// Turns the settings options of a command line (presets, settings texts,
// single fields) into the normalised parameter values a host sends, by host
// index, in the order they are to be sent: later options override earlier
// ones. Settings texts are read by the rules of the parameter set's own
// reader, so they mean exactly what they mean to the effect; single fields
// are read as a user types them (TFieldReader). Every mistake is a TCliError
// naming the option, the field and the value.

#include "TOptions.h"
#include "params/tParams.h"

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
    // notes, when given, receives how ambiguous --set values were read.
    static std::vector<TParameterWrite> Resolve(const std::vector<TSettingStep>& steps,
                                                std::vector<std::string>* notes = nullptr);

    // Reads a settings text into params by the reader's rules (the name line,
    // then 26 fields by position); a value that is not a number throws a
    // usage error naming what (the option), the field's number and key.
    static void LoadText(tParams& params, const std::string& text, const std::string& what);

    // A factory preset by number 1..10 or by name (case-insensitive); throws
    // for anything else.
    static int32_t FindPreset(const std::string& numberOrName);
    // The name of factory preset i, 1..10: the first field of its text.
    static std::string PresetName(int32_t i);
    // The settings key of a host index ("Tracking", ..., "RingMod").
    static std::string KeyOfIndex(int32_t index);

private:
    static void AddText(const std::string& text, const std::string& what,
                        std::vector<TParameterWrite>& writes);
    static void AddField(const std::string& assignment, std::vector<TParameterWrite>& writes,
                         std::vector<std::string>* notes);
};

} // namespace quillorn
