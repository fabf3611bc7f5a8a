#pragma once
// Loads the plug-in library by path, as a host does, and looks up its 23
// exported functions by name. Thread: [ui] for loading and unloading.

#include "host/QuillornExports.h"

#include <string>

namespace quillorn
{

struct TQuillornExports
{
    decltype(&::DelphiDDXSDKVersion) DDXSDKVersion = nullptr;
    decltype(&::DelphiEffectCLSID) EffectCLSID = nullptr;
    decltype(&::DelphiPropertiesCLSID) PropertiesCLSID = nullptr;
    decltype(&::DelphiEffectName) EffectName = nullptr;
    decltype(&::DelphiEffectDesc) EffectDesc = nullptr;
    decltype(&::DelphiEffectHelpFile) EffectHelpFile = nullptr;
    decltype(&::DelphiPropertiesName) PropertiesName = nullptr;
    decltype(&::DelphiCreateEffect) CreateEffect = nullptr;
    decltype(&::DelphiFreeEffect) FreeEffect = nullptr;
    decltype(&::DelphiCheckInputFormat) CheckInputFormat = nullptr;
    decltype(&::DelphiSetInputFormat) SetInputFormat = nullptr;
    decltype(&::DelphiSetParameter) SetParameter = nullptr;
    decltype(&::DelphiGetParameter) GetParameter = nullptr;
    decltype(&::DelphiGetParamsDirty) GetParamsDirty = nullptr;
    decltype(&::DelphiSetParamsDirty) SetParamsDirty = nullptr;
    decltype(&::DelphiStartTransform) StartTransform = nullptr;
    decltype(&::DelphiStopTransform) StopTransform = nullptr;
    decltype(&::DelphiTransformInPlace) TransformInPlace = nullptr;
    decltype(&::DelphiGetEditorSize) GetEditorSize = nullptr;
    decltype(&::DelphiCreateEditor) CreateEditor = nullptr;
    decltype(&::DelphiConnectEditor) ConnectEditor = nullptr;
    decltype(&::DelphiFocusEditor) FocusEditor = nullptr;
    decltype(&::DelphiDestroyEditor) DestroyEditor = nullptr;
};

class TQuillornLibrary
{
public:
    TQuillornLibrary() = default;
    ~TQuillornLibrary();
    TQuillornLibrary(const TQuillornLibrary&) = delete;
    TQuillornLibrary& operator=(const TQuillornLibrary&) = delete;

    // Loads the library and resolves every export. On failure returns false,
    // leaves nothing loaded and puts a one-line reason in Error().
    bool Load(const std::string& path);
    void Unload();
    bool Loaded() const { return FHandle != nullptr; }

    const TQuillornExports& Exports() const { return FExports; }
    const std::string& Error() const { return FError; }

    // The library's file name on this platform ("libquillorn.so", "Quillorn.dll").
    static const char* DefaultFileName();
    // The folder of the running executable, with a trailing separator.
    static std::string ExecutableFolder();

private:
    void* FHandle = nullptr;
    TQuillornExports FExports;
    std::string FError;
};

} // namespace quillorn
