#pragma once
// The library's exported interface, as a host sees it: 23 functions with C
// linkage, looked up by name (declared from the list in ExportList.h). On 32-bit Windows they use
// the standard calling convention and are exported undecorated. Effect handles and editor
// references are pointer-sized; window handles are HWNDs (void* here).

#include "host/ExportList.h"

#include <cstdint>

#if defined(_WIN32)
#define QUILLORN_CALL __stdcall
#else
#define QUILLORN_CALL
#endif

#if defined(QUILLORN_BUILDING_LIBRARY)
#if defined(_WIN32)
#define QUILLORN_EXPORT
#else
#define QUILLORN_EXPORT __attribute__((visibility("default")))
#endif
#else
#define QUILLORN_EXPORT
#endif

// The Windows WAVEFORMATEX record, byte for byte (18 bytes, packed).
#pragma pack(push, 1)
struct TWaveFormatEx
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatEx) == 18, "WAVEFORMATEX is 18 bytes");

using QuillornEffect = intptr_t;
using QuillornEditor = intptr_t;
using QuillornWindow = void*;

#define QUILLORN_DECLARE_EXPORT(Name, StackBytes, Result, Parameters)                              \
    QUILLORN_EXPORT Result QUILLORN_CALL Delphi##Name Parameters;

extern "C"
{
    QUILLORN_EXPORT_LIST(QUILLORN_DECLARE_EXPORT)
}

#undef QUILLORN_DECLARE_EXPORT

namespace quillorn::exportlist
{
// The stack size of a function's arguments under the 32-bit standard call:
// four bytes for each, which holds while every argument is at most as wide
// as a pointer (pointers, handles, 32-bit integers and floats); exact in the
// 32-bit build, where the decoration is used.
template <class F> struct TStackBytes;
template <class R, class... A> struct TStackBytes<R(A...)>
{
    static constexpr int Value = 4 * static_cast<int>(sizeof...(A));
    static constexpr bool Narrow = ((sizeof(A) <= sizeof(void*)) && ...);
};
} // namespace quillorn::exportlist

#define QUILLORN_CHECK_EXPORT(Name, StackBytes, Result, Parameters)                                \
    static_assert(quillorn::exportlist::TStackBytes<Result Parameters>::Value == StackBytes &&     \
                      quillorn::exportlist::TStackBytes<Result Parameters>::Narrow,                \
                  "the stack bytes of Delphi" #Name " do not match its parameters");
QUILLORN_EXPORT_LIST(QUILLORN_CHECK_EXPORT)
#undef QUILLORN_CHECK_EXPORT

// The interface version DelphiDDXSDKVersion reports.
constexpr int32_t QuillornInterfaceVersion = 400;
