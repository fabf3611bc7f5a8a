#pragma once
// tBasicParam: a parameter whose typed value is the normalised value itself
// (levels, amounts and times in 0..1). Threads as tBaseParam.

#include "params/tBaseParam.h"

namespace quillorn
{

class tBasicParam final : public tBaseParam
{
public:
    explicit tBasicParam(std::string name);

    // [ui] The value as decimal text, "." as the decimal point.
    std::string GetText() const override;
};

} // namespace quillorn
