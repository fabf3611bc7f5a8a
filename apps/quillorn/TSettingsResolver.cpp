/*
 * Resolve walks the setting steps in the order given and appends to one list of writes without
 * merging: a preset or a settings text adds a write for every parameter, a single field adds one.
 * A later write to the same index wins when the list is sent in order, so a preset placed after a
 * field overrides that field. Each step is read into its own tParams, which yields the normalised
 * values, so no step sees another's result. An error in one step throws out of Resolve, and no
 * list is returned.
 */
#include "TSettingsResolver.h"

#include "TCliError.h"
#include "TFieldReader.h"
#include "TextForms.h"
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
    // Items takes the host index, which counts from 0; settings fields count from 1 and need
    // SettingFieldIndex to get there.
    for (int32_t i = 0; i < ParamCount; ++i)
        writes.push_back({i, params.Items(i).Value()});
}

} // namespace

std::string TSettingsResolver::PresetName(int32_t i)
{
    const std::string& text = FactoryPresetText(i);
    // Without a '|' find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('|'));
}

int32_t TSettingsResolver::FindPreset(const std::string& numberOrName)
{
    // Numbers are compared as text: " 3 " finds preset 3 after trimming, while "03" matches no
    // number.
    const std::string wanted = Lower(Trim(numberOrName));
    for (int32_t i = 1; i <= FactoryPresetCount; ++i)
        if (wanted == std::to_string(i) || wanted == Lower(PresetName(i)))
            return i;
    throw UsageError("--preset: '" + numberOrName + "' is not a factory preset; give 1 to " +
                     std::to_string(FactoryPresetCount) + " or a name: " + AllPresetNames());
}

// Searches the fields for the one that maps to index; an index that no field has gives an empty
// string.
std::string TSettingsResolver::KeyOfIndex(int32_t index)
{
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        if (SettingFieldIndex(field) == index)
            return SettingFieldKey(field);
    return std::string();
}

void TSettingsResolver::LoadText(tParams& params, const std::string& text, const std::string& what)
{
    // The reader's own steps, one field at a time, so that a failure can
    // name its field: values by position, the keys never read.
    const std::vector<std::string> lines = SplitSettingsLines(text);
    size_t position = 0;
    auto next = [&]() -> std::string
    {
        // Past the end the value is empty and position stays put, so ApplySettingField decides
        // whether a missing field is an error.
        if (position >= lines.size())
            return std::string();
        return SettingValueOfLine(lines[position++]);
    };
    next(); // the name
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
    {
        // Kept from before next() advances, so that the handler can look at the line this value
        // came from.
        const size_t line = position;
        const std::string value = next();
        try
        {
            ApplySettingField(params, field, value);
        }
        catch (const EConvertError& e)
        {
            std::string message = what + ": field " + std::to_string(field) + " (" +
                                  SettingFieldKey(field) + "): " + e.what();
            if (line >= lines.size())
                message += "; the text ends before it (it has " +
                           std::to_string(lines.size() > 0 ? lines.size() - 1 : 0) +
                           " fields after the name, 26 are needed)";
            else if (const size_t eq = lines[line].find('='); eq != std::string::npos)
            {
                const std::string key = Trim(lines[line].substr(0, eq));
                // The key serves only to explain a failure: with the line of field 3 left out,
                // field 3 reads the line keyed for field 4, and the mismatch shows the shift.
                if (FindSettingField(key) != field)
                    message += "; that line is keyed '" + key +
                               "': a field before it is missing or out of order";
            }
            throw UsageError(message);
        }
    }
}

void TSettingsResolver::AddText(const std::string& text, const std::string& what,
                                std::vector<TParameterWrite>& writes)
{
    // LoadText finishes before anything is appended, so a text that fails adds no writes.
    tParams params;
    LoadText(params, text, what);
    AddAll(params, writes);
}

void TSettingsResolver::AddField(const std::string& assignment,
                                 std::vector<TParameterWrite>& writes,
                                 std::vector<std::string>* notes)
{
    // Only the first '=' splits, so any further one stays in the value, which is passed on
    // untrimmed.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos)
        throw UsageError("--set '" + assignment + "': give KEY=VALUE, for example Cutoff=0.4");
    const std::string key = Trim(assignment.substr(0, eq));
    const std::string value = assignment.substr(eq + 1);
    const int32_t field = FindSettingField(key);
    if (field < 1)
        throw UsageError("--set '" + assignment + "': unknown key '" + key + "'; the keys are " +
                         AllKeys());
    // A scratch set that serves to convert this one value; its other parameters are not written.
    tParams params;
    std::string note;
    try
    {
        note = TFieldReader::Apply(params, field, value);
    }
    catch (const TCliError& e)
    {
        throw UsageError("--set '" + assignment + "': " + e.what());
    }
    if (!note.empty() && notes != nullptr)
        notes->push_back(note);
    const int32_t index = SettingFieldIndex(field);
    writes.push_back({index, params.Items(index).Value()});
}

std::vector<TParameterWrite> TSettingsResolver::Resolve(const std::vector<TSettingStep>& steps,
                                                        std::vector<std::string>* notes)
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
            // The braces around this case are needed: a jump to skField may not pass the
            // initialised variables declared here.
            struct stat st
            {
            };
            if (stat(step.Argument.c_str(), &st) != 0)
                throw UsageError("--settings-file '" + step.Argument +
                                 "': " + std::strerror(errno));
            // Opening a directory for reading can succeed on Linux and fail only at the read, so
            // the type is checked first. stat follows links, so a link to a regular file is
            // accepted.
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
            AddField(step.Argument, writes, notes);
            break;
        }
    }
    return writes;
}

} // namespace quillorn
