#pragma once
// The built plug-in library, loaded by path as a host loads it: from the
// QUILLORN_LIBRARY environment variable, or next to the test executable.

#include "QuillornLibrary.h"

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

inline TWaveFormatEx WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    TWaveFormatEx f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

} // namespace quillorn::testing
