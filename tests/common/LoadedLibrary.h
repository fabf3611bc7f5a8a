#pragma once
// The built plug-in library, loaded by path as a host loads it: from the
// QUILLORN_LIBRARY environment variable, or next to the test executable.

#include "QuillornLibrary.h"
#include "common/WaveFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillorn::testing
{

inline std::string LibraryPath()
{
    if (const char* path = std::getenv("QUILLORN_LIBRARY"); path != nullptr && *path != '\0')
        return path;
    return TQuillornLibrary::ExecutableFolder() + TQuillornLibrary::DefaultFileName();
}

// Loaded once per test process.
inline const TQuillornExports& Api()
{
    static TQuillornLibrary library;
    if (!library.Loaded() && !library.Load(LibraryPath()))
        ADD_FAILURE() << library.Error();
    return library.Exports();
}

} // namespace quillorn::testing
