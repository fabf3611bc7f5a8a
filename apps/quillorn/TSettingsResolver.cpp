#include "TSettingsResolver.h"

#include "TCliError.h"
#include "params/EConvertError.h"
#include "params/FactoryPresets.h"
#include "params/SettingsText.h"
#include "params/tParams.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillorn
{

namespace
{

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Blanks and control characters around a value are dropped, as the settings
// text's reader drops them.
std::string Trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

std::string AllKeys()
{
    std::string s;
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        s += (s.empty() ? "" : ", ") + std::string(SettingFieldKey(field));
    return s;
}

std::string AllPresetNames()
{
    std::string s;
    for (int32_t i = 1; i <= FactoryPresetCount; ++i)
        s += (s.empty() ? "" : ", ") + TSettingsResolver::PresetName(i);
    return s;
}

void AddAll(const tParams& params, std::vector<TParameterWrite>& writes)
{
    for (int32_t i = 0; i < ParamCount; ++i)
        writes.push_back({i, params.Items(i).Value()});
}

} // namespace

std::string TSettingsResolver::PresetName(int32_t i)
{
    const std::string& text = FactoryPresetText(i);
    return text.substr(0, text.find('|'));
}

int32_t TSettingsResolver::FindPreset(const std::string& numberOrName)
{
    const std::string wanted = Lower(Trim(numberOrName));
    for (int32_t i = 1; i <= FactoryPresetCount; ++i)
        if (wanted == std::to_string(i) || wanted == Lower(PresetName(i)))
            return i;
    throw UsageError("--preset: '" + numberOrName + "' is not a factory preset; give 1 to " +
                     std::to_string(FactoryPresetCount) + " or a name: " + AllPresetNames());
}

std::string TSettingsResolver::KeyOfIndex(int32_t index)
{
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        if (SettingFieldIndex(field) == index)
            return SettingFieldKey(field);
    return std::string();
}

std::string TSettingsResolver::DisplayText(int32_t index, float value)
{
    tParams params;
    params.Items(index).SetValue(value);
    return params.Items(index).GetText();
}

void TSettingsResolver::AddText(const std::string& text, const std::string& what,
                                std::vector<TParameterWrite>& writes)
{
    tParams params;
    try
    {
        params.LoadFromText(text);
    }
    catch (const EConvertError& e)
    {
        throw UsageError(what + ": " + e.what());
    }
    AddAll(params, writes);
}

void TSettingsResolver::AddField(const std::string& assignment,
                                 std::vector<TParameterWrite>& writes)
{
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos)
        throw UsageError("--set '" + assignment + "': give KEY=VALUE, for example Cutoff=0.4");
    const std::string key = Trim(assignment.substr(0, eq));
    const std::string value = Trim(assignment.substr(eq + 1));
    const int32_t field = FindSettingField(key);
    if (field < 1)
        throw UsageError("--set '" + assignment + "': unknown key '" + key + "'; the keys are " +
                         AllKeys());
    tParams params;
    try
    {
        ApplySettingField(params, field, value);
    }
    catch (const EConvertError& e)
    {
        throw UsageError("--set '" + assignment + "': " + e.what());
    }
    const int32_t index = SettingFieldIndex(field);
    writes.push_back({index, params.Items(index).Value()});
}

std::vector<TParameterWrite> TSettingsResolver::Resolve(const std::vector<TSettingStep>& steps)
{
    BuildFactoryPresets();
    std::vector<TParameterWrite> writes;
    for (const TSettingStep& step : steps)
    {
        switch (step.Kind)
        {
        case TSettingStep::skPreset:
            AddText(FactoryPresetText(FindPreset(step.Argument)), "--preset " + step.Argument,
                    writes);
            break;
        case TSettingStep::skSettingsText:
            AddText(step.Argument, "--settings", writes);
            break;
        case TSettingStep::skSettingsFile:
        {
            struct stat st
            {
            };
            if (stat(step.Argument.c_str(), &st) != 0)
                throw UsageError("--settings-file '" + step.Argument +
                                 "': " + std::strerror(errno));
            if (!S_ISREG(st.st_mode))
                throw UsageError("--settings-file '" + step.Argument +
                                 "' is not a file; give a file holding a settings text");
            std::ifstream in(step.Argument, std::ios::binary);
            if (!in)
                throw UsageError("--settings-file '" + step.Argument +
                                 "' cannot be read: " + std::strerror(errno));
            std::ostringstream text;
            text << in.rdbuf();
            if (in.bad())
                throw UsageError("--settings-file '" + step.Argument + "' cannot be read");
            AddText(text.str(), "--settings-file " + step.Argument, writes);
            break;
        }
        case TSettingStep::skField:
            AddField(step.Argument, writes);
            break;
        }
    }
    return writes;
}

} // namespace quillorn
