#pragma once
// The mouse buttons the form library reports. Thread: [any] (plain value).

#include <cstdint>

namespace quillorn
{

enum TMouseButton : std::int32_t
{
    mbLeft,
    mbRight,
    mbMiddle
};

} // namespace quillorn
