#pragma once
// The library's 23 exported functions, listed once. QUILLORN_EXPORT_LIST(X)
// calls X(Name, StackBytes, Result, Parameters) for each, in the order of the
// interface; the exported name is "Delphi" followed by Name. StackBytes is
// the size of the arguments on the 32-bit Windows stack, the decoration of a
// standard-call name (checked against Parameters in QuillornExports.h).
//
// The declarations in QuillornExports.h, the host programs' look-up table,
// the linker's export lists (module definition and version script) and the
// test of the built library's export table are all made from this list; the
// build reads it line by line, so keep one entry per line.

// clang-format off
#define QUILLORN_EXPORT_LIST(X) \
    X(DDXSDKVersion,    0,  int32_t,        ()) \
    X(EffectCLSID,      4,  int32_t,        (void* guid)) \
    X(PropertiesCLSID,  4,  int32_t,        (void* guid)) \
    X(EffectName,       8,  int32_t,        (char* buffer, int32_t maxLength)) \
    X(EffectDesc,       8,  int32_t,        (char* buffer, int32_t maxLength)) \
    X(EffectHelpFile,   8,  int32_t,        (char* buffer, int32_t maxLength)) \
    X(PropertiesName,   8,  int32_t,        (char* buffer, int32_t maxLength)) \
    X(CreateEffect,     0,  QuillornEffect, ()) \
    X(FreeEffect,       4,  int32_t,        (QuillornEffect effect)) \
    X(CheckInputFormat, 8,  int32_t,        (QuillornEffect effect, const TWaveFormatEx* format)) \
    X(SetInputFormat,   8,  int32_t,        (QuillornEffect effect, const TWaveFormatEx* format)) \
    X(SetParameter,     12, int32_t,        (QuillornEffect effect, int32_t index, float value)) \
    X(GetParameter,     8,  float,          (QuillornEffect effect, int32_t index)) \
    X(GetParamsDirty,   4,  int32_t,        (QuillornEffect effect)) \
    X(SetParamsDirty,   8,  int32_t,        (QuillornEffect effect, int32_t flag)) \
    X(StartTransform,   4,  int32_t,        (QuillornEffect effect)) \
    X(StopTransform,    4,  int32_t,        (QuillornEffect effect)) \
    X(TransformInPlace, 12, int32_t,        (QuillornEffect effect, void* data, int32_t frames)) \
    X(GetEditorSize,    8,  int32_t,        (int32_t* width, int32_t* height)) \
    X(CreateEditor,     16, int32_t,        (int32_t unused, QuillornWindow parent, QuillornWindow* window, QuillornEditor* editor)) \
    X(ConnectEditor,    8,  int32_t,        (QuillornEffect effect, QuillornEditor editor)) \
    X(FocusEditor,      4,  int32_t,        (QuillornEffect effect)) \
    X(DestroyEditor,    4,  int32_t,        (QuillornEffect effect))
// clang-format on
