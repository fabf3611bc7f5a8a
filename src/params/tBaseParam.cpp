/*
 * Supplies the default setter, for kinds without a separate typed value.
 */
#include "params/tBaseParam.h"

#include <utility>

namespace quillorn
{

tBaseParam::tBaseParam(std::string name) : FName(std::move(name)) {}

void tBaseParam::SetValue(float v) noexcept
{
    StoreValue(v);
}

} // namespace quillorn
