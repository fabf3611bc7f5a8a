// The UI binary's one export, lv2ui_descriptor, and the C entry points behind
// it, all called on the host's UI thread. No exception leaves an entry point:
// a failed instantiation gives a null handle (the host then shows its own
// controls), and the others raise nothing.

#include "Lv2PortLayout.h"
#include "TLv2Ui.h"
#include "params/FactoryPresets.h"
#include "platform/ErrorReport.h"

#include <lv2/ui/ui.h>

#include <cstring>

namespace
{

using quillorn::lv2::TLv2Ui;

TLv2Ui* UiOf(LV2UI_Handle handle)
{
    return static_cast<TLv2Ui*>(handle);
}

const void* FeatureData(const LV2_Feature* const* features, const char* uri)
{
    if (features == nullptr)
        return nullptr;
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f)
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    try
    {
        if (pluginUri == nullptr || std::strcmp(pluginUri, quillorn::lv2::PluginUri) != 0 ||
            widget == nullptr)
            return nullptr;
        // The X window to embed the editor in, as its XID.
        void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
        if (parent == nullptr)
            return nullptr;
        auto writer = [write, controller](uint32_t port, float value)
        {
            if (write != nullptr)
                write(controller, port, sizeof value, 0, &value);
        };
        auto* ui = new TLv2Ui(parent, writer);
        *widget = ui->Widget();
        if (const auto* resize =
                static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
            resize != nullptr && resize->ui_resize != nullptr)
            resize->ui_resize(resize->handle, ui->Width(), ui->Height());
        return ui;
    }
    catch (...)
    {
        quillorn::ReportError("The Quillorn editor could not be made");
        return nullptr;
    }
}

void Cleanup(LV2UI_Handle handle)
{
    try
    {
        delete UiOf(handle);
    }
    catch (...)
    {
    }
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t protocol,
               const void* buffer)
{
    try
    {
        if (handle != nullptr)
            UiOf(handle)->PortEvent(port, size, protocol, buffer);
    }
    catch (...)
    {
        quillorn::ReportError("The Quillorn editor could not show a port's value");
    }
}

int Idle(LV2UI_Handle handle)
{
    try
    {
        return handle != nullptr ? UiOf(handle)->Idle() : 0;
    }
    catch (...)
    {
        quillorn::ReportError("The Quillorn editor could not deliver its window's events");
        return 0;
    }
}

const LV2UI_Idle_Interface IdleInterface = {Idle};

const void* ExtensionData(const char* uri)
{
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &IdleInterface;
    return nullptr;
}

const LV2UI_Descriptor Descriptor = {quillorn::lv2::UiUri, Instantiate, Cleanup, PortEvent,
                                     ExtensionData};

// The factory settings texts, built when the first editor is made, are
// released when the host unloads the UI.
__attribute__((destructor)) void Lv2UiUnload()
{
    quillorn::ReleaseFactoryPresets();
}

} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &Descriptor : nullptr;
}
