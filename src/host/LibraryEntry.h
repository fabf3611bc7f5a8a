#pragma once
// The library's one initialisation point and its counterpart at unload.

namespace quillorn
{

// Initialises the library's modules in their fixed order: the interface
// (floating-point mode), the factory presets, then the effect's registration.
void LoadLibraryModules() noexcept;

// Destroys a never-handed-out measured editor and releases the registration.
void UnloadLibraryModules() noexcept;

} // namespace quillorn
