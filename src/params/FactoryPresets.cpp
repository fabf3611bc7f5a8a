#include "params/FactoryPresets.h"

namespace quillorn
{

void BuildFactoryPresets() {}

const std::string& FactoryPresetText(int)
{
    static const std::string empty;
    return empty;
}

} // namespace quillorn
