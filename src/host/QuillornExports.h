#pragma once
// The library's exported interface, as a host sees it: 23 functions with C
// linkage, looked up by name. On 32-bit Windows they use the standard calling
// convention and are exported undecorated. Effect handles and editor
// references are pointer-sized; window handles are HWNDs (void* here).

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

extern "C"
{
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiDDXSDKVersion();
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiEffectCLSID(void* guid);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiPropertiesCLSID(void* guid);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiEffectName(char* buffer, int32_t maxLength);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiEffectDesc(char* buffer, int32_t maxLength);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiEffectHelpFile(char* buffer, int32_t maxLength);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiPropertiesName(char* buffer, int32_t maxLength);
    QUILLORN_EXPORT QuillornEffect QUILLORN_CALL DelphiCreateEffect();
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiFreeEffect(QuillornEffect effect);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiCheckInputFormat(QuillornEffect effect,
                                                                 const TWaveFormatEx* format);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiSetInputFormat(QuillornEffect effect,
                                                               const TWaveFormatEx* format);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiSetParameter(QuillornEffect effect, int32_t index,
                                                             float value);
    QUILLORN_EXPORT float QUILLORN_CALL DelphiGetParameter(QuillornEffect effect, int32_t index);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiGetParamsDirty(QuillornEffect effect);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiSetParamsDirty(QuillornEffect effect, int32_t flag);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiStartTransform(QuillornEffect effect);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiStopTransform(QuillornEffect effect);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiTransformInPlace(QuillornEffect effect, void* data,
                                                                 int32_t frames);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiGetEditorSize(int32_t* width, int32_t* height);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiCreateEditor(int32_t unused, QuillornWindow parent,
                                                             QuillornWindow* window,
                                                             QuillornEditor* editor);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiConnectEditor(QuillornEffect effect,
                                                              QuillornEditor editor);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiFocusEditor(QuillornEffect effect);
    QUILLORN_EXPORT int32_t QUILLORN_CALL DelphiDestroyEditor(QuillornEffect effect);
}

// The interface version DelphiDDXSDKVersion reports.
constexpr int32_t QuillornInterfaceVersion = 400;
