// Any bytes as a settings text: reading either applies the values or stops
// with a conversion error whose message is one of the reader's two, naming the
// offending text. Anything else (another exception, a crash, a sanitizer
// report) is a failure.

#include "params/EConvertError.h"
#include "params/tParams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "'<text>' is not a valid floating point value" or "... integer value".
bool IsReaderMessage(std::string_view message)
{
    for (std::string_view tail : {std::string_view("' is not a valid floating point value"),
                                  std::string_view("' is not a valid integer value")})
        if (message.size() > tail.size() && message.front() == '\'' && EndsWith(message, tail))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quillorn::tParams params;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        params.LoadFromText(text);
    }
    catch (const quillorn::EConvertError& e)
    {
        // what() ends at a NUL byte of the offending text, if it has one.
        const bool cut = text.find('\0') != std::string::npos;
        const std::string_view message(e.what());
        if (!(IsReaderMessage(message) || (cut && message.starts_with('\''))))
        {
            std::fprintf(stderr, "unexpected conversion message: %s\n", e.what());
            std::abort();
        }
    }
    // Every value, normalised and typed, is readable afterwards.
    volatile float sink = 0.0f;
    for (int32_t i = 0; i < quillorn::ParamCount; ++i)
        sink = sink + params.Items(i).Value();
    return 0;
}
