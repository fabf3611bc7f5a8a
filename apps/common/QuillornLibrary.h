#pragma once
// Loads the plug-in library by path, as a host does, and looks up its 23
// exported functions by name. Thread: [ui] for loading and unloading.

#include "host/QuillornExports.h"

#include <string>

namespace quillorn
{

// One function pointer per export, named as the export without "Delphi".
struct TQuillornExports
{
#define QUILLORN_EXPORT_POINTER(Name, StackBytes, Result, Parameters)                              \
    decltype(&::Delphi##Name) Name = nullptr;
    QUILLORN_EXPORT_LIST(QUILLORN_EXPORT_POINTER)
#undef QUILLORN_EXPORT_POINTER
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
