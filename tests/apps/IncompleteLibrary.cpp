// A plug-in library that lacks one of the 23 exports (DelphiDestroyEditor),
// for the programs' tests of a host refusing it. Every function does nothing.

#include "host/QuillornExports.h"

// Default visibility keeps each function in the library's dynamic symbol table even when the build
// hides symbols, so a host can look it up by name.
#define STUB __attribute__((visibility("default")))

// C linkage leaves the names unmangled; with C++ linkage a lookup by plain name would find none of
// them, not just miss the one left out.
extern "C"
{
    STUB int32_t DelphiDDXSDKVersion()
    {
        // The one answer here that is not zero.
        return 400;
    }
    STUB int32_t DelphiEffectCLSID(void*)
    {
        return 0;
    }
    STUB int32_t DelphiPropertiesCLSID(void*)
    {
        return 0;
    }
    STUB int32_t DelphiEffectName(char* b, int32_t)
    {
        // The assignment both ends the string at its first byte and yields the 0 that is returned.
        // The length is not looked at, so the buffer must hold at least one byte.
        return b[0] = 0;
    }
    STUB int32_t DelphiEffectDesc(char* b, int32_t)
    {
        return b[0] = 0;
    }
    STUB int32_t DelphiEffectHelpFile(char* b, int32_t)
    {
        return b[0] = 0;
    }
    STUB int32_t DelphiPropertiesName(char* b, int32_t)
    {
        return b[0] = 0;
    }
    STUB QuillornEffect DelphiCreateEffect()
    {
        return 0;
    }
    STUB int32_t DelphiFreeEffect(QuillornEffect)
    {
        return 0;
    }
    STUB int32_t DelphiCheckInputFormat(QuillornEffect, const TWaveFormatEx*)
    {
        return 0;
    }
    STUB int32_t DelphiSetInputFormat(QuillornEffect, const TWaveFormatEx*)
    {
        return 0;
    }
    STUB int32_t DelphiSetParameter(QuillornEffect, int32_t, float)
    {
        return 0;
    }
    STUB float DelphiGetParameter(QuillornEffect, int32_t)
    {
        return 0.0f;
    }
    STUB int32_t DelphiGetParamsDirty(QuillornEffect)
    {
        return 0;
    }
    STUB int32_t DelphiSetParamsDirty(QuillornEffect, int32_t)
    {
        return 0;
    }
    STUB int32_t DelphiStartTransform(QuillornEffect)
    {
        return 0;
    }
    STUB int32_t DelphiStopTransform(QuillornEffect)
    {
        return 0;
    }
    STUB int32_t DelphiTransformInPlace(QuillornEffect, void*, int32_t)
    {
        return 0;
    }
    STUB int32_t DelphiGetEditorSize(int32_t*, int32_t*)
    {
        // Neither size is written, so the caller's two variables keep what they held.
        return 0;
    }
    STUB int32_t DelphiCreateEditor(int32_t, QuillornWindow, QuillornWindow*, QuillornEditor*)
    {
        // Both output handles stay unwritten as well.
        return 0;
    }
    STUB int32_t DelphiConnectEditor(QuillornEffect, QuillornEditor)
    {
        return 0;
    }
    // The last of the 22 exports; adding DelphiDestroyEditor would complete the set and leave the
    // refusal untested.
    STUB int32_t DelphiFocusEditor(QuillornEffect)
    {
        return 0;
    }
}
