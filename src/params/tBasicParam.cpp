/*
 * Shows the normalised value directly as text; storing is left to the inherited SetValue.
 */
#include "params/tBasicParam.h"

#include "params/ParamText.h"

#include <utility>

namespace quillorn
{

tBasicParam::tBasicParam(std::string name) : tBaseParam(std::move(name)) {}

std::string tBasicParam::GetText() const
{
    return RealToText(Value());
}

} // namespace quillorn
