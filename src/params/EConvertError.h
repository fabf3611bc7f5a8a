#pragma once
// EConvertError: a settings value that is not a number of the form its field
// needs. The message names the offending text, e.g. "'0,3' is not a valid
// floating point value".

#include <stdexcept>
#include <string>

namespace quillorn
{

class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace quillorn
