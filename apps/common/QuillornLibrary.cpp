/*
 * Loads a shared library at run time and fills a table of function pointers from its exports. Load
 * works on local variables and takes over the handle and the table only once every name has been
 * found, so the object holds either a complete library or none. The pointers in Exports() can be
 * called only between a successful Load and the next Load, Unload or destruction.
 */
#include "QuillornLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace quillorn
{

namespace
{

void* OpenLibrary(const std::string& path, std::string& error)
{
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr)
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
    }
    return handle;
#endif
}

void* FindSymbol(void* handle, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

void CloseLibrary(void* handle)
{
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

// Keeps only the first missing name, so that a caller can resolve a whole list and test missing
// once at the end. F is deduced from the target, which gives the untyped address its function
// type.
template <class F> bool Resolve(void* handle, const char* name, F& target, std::string& missing)
{
    target = reinterpret_cast<F>(FindSymbol(handle, name));
    if (target == nullptr && missing.empty())
        missing = name;
    return target != nullptr;
}

} // namespace

TQuillornLibrary::~TQuillornLibrary()
{
    Unload();
}

bool TQuillornLibrary::Load(const std::string& path)
{
    // The earlier library goes first, so a failed Load also ends the previous one, and pointers
    // copied from its table must no longer be called.
    Unload();
    FError.clear();
    void* handle = OpenLibrary(path, FError);
    if (handle == nullptr)
        return false;

    TQuillornExports e;
    std::string missing;
// Makes one Resolve call per listed export. All of them run even after a miss, and the outcome is
// read from missing.
#define QUILLORN_RESOLVE_EXPORT(Name, StackBytes, Result, Parameters)                              \
    Resolve(handle, "Delphi" #Name, e.Name, missing);
    QUILLORN_EXPORT_LIST(QUILLORN_RESOLVE_EXPORT)
#undef QUILLORN_RESOLVE_EXPORT
    if (!missing.empty())
    {
        FError = path + " lacks the export " + missing;
        CloseLibrary(handle);
        return false;
    }
    FHandle = handle;
    FExports = e;
    return true;
}

void TQuillornLibrary::Unload()
{
    if (FHandle != nullptr)
        CloseLibrary(FHandle);
    // Clearing the handle keeps a second Unload, or the destructor after an Unload, from closing
    // the library twice.
    FHandle = nullptr;
    FExports = TQuillornExports{};
}

const char* TQuillornLibrary::DefaultFileName()
{
#if defined(_WIN32)
    return "Quillorn.dll";
#else
    return "libquillorn.so";
#endif
}

std::string TQuillornLibrary::ExecutableFolder()
{
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    const size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
#else
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    std::string s(path, static_cast<size_t>(n));
    const size_t slash = s.find_last_of('/');
    // For "/opt/q/host" the last slash is at 6, and the first 7 characters give "/opt/q/".
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
#endif
}

} // namespace quillorn
