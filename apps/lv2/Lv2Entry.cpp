// The plug-in's one export, lv2_descriptor, and the C entry points behind it.
// No exception leaves an entry point: a failed instantiation gives a null
// handle, and the others raise nothing.

#include "Lv2PortLayout.h"
#include "TLv2Plugin.h"
#include "params/FactoryPresets.h"

#include <lv2/core/lv2.h>

#include <new>

namespace
{

using quillorn::lv2::TLv2Plugin;

TLv2Plugin* PluginOf(LV2_Handle handle)
{
    return static_cast<TLv2Plugin*>(handle);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features)
{
    try
    {
        return new TLv2Plugin(rate, features);
    }
    catch (...)
    {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data)
{
    PluginOf(handle)->ConnectPort(port, data);
}

void Activate(LV2_Handle handle)
{
    try
    {
        PluginOf(handle)->Activate();
    }
    catch (...)
    {
    }
}

void Run(LV2_Handle handle, uint32_t frames)
{
    PluginOf(handle)->Run(frames);
}

void Deactivate(LV2_Handle handle)
{
    try
    {
        PluginOf(handle)->Deactivate();
    }
    catch (...)
    {
    }
}

void Cleanup(LV2_Handle handle)
{
    delete PluginOf(handle);
}

const void* ExtensionData(const char*)
{
    return nullptr;
}

const LV2_Descriptor Descriptor = {quillorn::lv2::PluginUri,
                                   Instantiate,
                                   ConnectPort,
                                   Activate,
                                   Run,
                                   Deactivate,
                                   Cleanup,
                                   ExtensionData};

// The factory settings texts, built when the first effect is made, are
// released when the host unloads the plug-in.
__attribute__((destructor)) void Lv2Unload()
{
    quillorn::ReleaseFactoryPresets();
}

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &Descriptor : nullptr;
}
