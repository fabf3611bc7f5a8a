#include "host/LibraryEntry.h"

#include "editor/tQuillornEditForm.h"
#include "engine/QuillornModule.h"
#include "host/FormEditorWindow.h"
#include "host/LibraryState.h"
#include "params/FactoryPresets.h"
#include "platform/core/ScopedFloatMode.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quillorn
{

void LoadLibraryModules() noexcept
{
    // The mode holds while our initialisation runs and is given back to the
    // loading process afterwards: a plug-in must not change its host's mode.
    ScopedFloatMode mode;
    try
    {
        BuildFactoryPresets();
        RegisterQuillornModule(&tQuillornEditForm::CreateInstance);
        RegisterEditorWindow(FormEditorWindow());
    }
    catch (...)
    {
    }
}

void UnloadLibraryModules() noexcept
{
    UnloadLibraryState();
    ReleaseFactoryPresets();
}

} // namespace quillorn

#if defined(_WIN32)

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        quillorn::LoadLibraryModules();
    else if (reason == DLL_PROCESS_DETACH)
        quillorn::UnloadLibraryModules();
    return TRUE;
}

#else

__attribute__((constructor)) static void QuillornLibraryLoad()
{
    quillorn::LoadLibraryModules();
}

__attribute__((destructor)) static void QuillornLibraryUnload()
{
    quillorn::UnloadLibraryModules();
}

#endif
