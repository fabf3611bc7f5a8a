#pragma once
// Small text helpers of the command line's readers: what a user types is
// compared without regard to case, and blanks and control characters around
// a value are dropped, as the settings text's reader drops them.

#include <string>

namespace quillorn
{

std::string Lower(std::string s);
std::string Trim(const std::string& s);

} // namespace quillorn
