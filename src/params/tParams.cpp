/*
 * Builds the parameter set and loads it from a settings text by position.
 */
#include "params/tParams.h"

#include "params/SettingsText.h"

#include <vector>

namespace quillorn
{

tParams::tParams()
{
    // The slots are already constructed here, so their addresses can be taken.
    FillItems(std::make_index_sequence<ParamCount>{});
}

void tParams::LoadFromText(const std::string& text)
{
    const std::vector<std::string> lines = SplitSettingsLines(text);
    size_t position = 0;
    // Past the last line every value is the empty text.
    auto next = [&]() -> std::string
    {
        // The empty text is no number, so a text that ends early throws at its next real or
        // integer field.
        if (position >= lines.size())
            return std::string();
        return SettingValueOfLine(lines[position++]);
    };
    FPresetName = next();
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        ApplySettingField(*this, field, next());
}

} // namespace quillorn
