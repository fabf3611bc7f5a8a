/*
 * Both helpers go byte by byte through unsigned char: tolower is undefined for other negative
 * values, and Trim would take bytes above 127 for blanks where char is signed.
 */
#include "TextForms.h"

#include <algorithm>
#include <cctype>

namespace quillorn
{

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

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

} // namespace quillorn
