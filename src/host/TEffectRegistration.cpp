/*
 * Holds the single registration record that the rest of the library reads through Registration.
 * RegisterEffect and RegisterEditorWindow fill separate parts of it and may come in either order.
 * CheckRegistered looks only at the flag that RegisterEffect sets.
 */
#include "host/TEffectRegistration.h"

#include "platform/core/MessageBox.h"

#include <cstdlib>
#include <new>

namespace quillorn
{

namespace
{
// Built in static storage and never destroyed by the runtime: the library's
// unload releases the texts itself, and the order of static destructors
// against the unload is not defined.
TEffectRegistration& Record()
{
    alignas(TEffectRegistration) static unsigned char storage[sizeof(TEffectRegistration)];
    // The language runs this initialiser once, on the first call, even if several threads arrive
    // together.
    static TEffectRegistration* const record = new (storage) TEffectRegistration();
    return *record;
}
} // namespace

void RegisterEffect(const char* effectName, const char* effectDesc, const char* helpFile,
                    const char* propertiesName, const char* effectClsid,
                    const char* propertiesClsid, TEffectClass effectClass, TEditorClass editorClass)
{
    TEffectRegistration& r = Record();
    // The texts are copied into the record's strings, so the caller's buffers may go afterwards.
    // None of the six pointers may be null, because std::string cannot be assigned from a null
    // pointer.
    r.EffectName = effectName;
    r.EffectDesc = effectDesc;
    r.EffectHelpFile = helpFile;
    r.PropertiesName = propertiesName;
    r.EffectCLSID = effectClsid;
    r.PropertiesCLSID = propertiesClsid;
    r.EffectClass = effectClass;
    r.EditorClass = editorClass;
    r.Registered = true;
}

void RegisterEditorWindow(const TEditorWindowOperations& operations) noexcept
{
    Record().EditorWindow = operations;
}

const TEffectRegistration& Registration() noexcept
{
    return Record();
}

void ReleaseRegistrationTexts() noexcept
{
    TEffectRegistration& r = Record();
    for (std::string* text : {&r.EffectName, &r.EffectDesc, &r.EffectHelpFile, &r.PropertiesName,
                              &r.EffectCLSID, &r.PropertiesCLSID})
    {
        text->clear();
        // Clearing alone keeps the capacity; this asks the string to give its memory back as well.
        text->shrink_to_fit();
    }
}

void CheckRegistered() noexcept
{
    if (Record().Registered)
        return;
    ShowMessageBox("You have not called RegisterEffect");
    std::exit(1);
}

} // namespace quillorn
