#pragma once
// The process-wide registration record: which effect class and which editor
// class the library serves, and the texts hosts see. Filled once while the
// library loads, read-only afterwards.

#include <string>

namespace quillorn
{

class TDelphiDirectXPluginBase;
class TForm;

// Class references: parameterless factories.
using TEffectClass = TDelphiDirectXPluginBase* (*)();
using TEditorClass = TForm* (*)();

struct TEffectRegistration
{
    std::string EffectName;
    std::string EffectDesc;
    std::string EffectHelpFile;
    std::string PropertiesName;
    std::string EffectCLSID;     // registry form, 38 characters
    std::string PropertiesCLSID; // registry form, 38 characters
    TEffectClass EffectClass = nullptr;
    TEditorClass EditorClass = nullptr;
    bool Registered = false;
};

void RegisterEffect(const char* effectName, const char* effectDesc, const char* helpFile,
                    const char* propertiesName, const char* effectClsid,
                    const char* propertiesClsid, TEffectClass effectClass,
                    TEditorClass editorClass);

const TEffectRegistration& Registration() noexcept;

// Releases the registration texts (library unload). Registered stays true.
void ReleaseRegistrationTexts() noexcept;

// The register check: returns if registered; otherwise shows "You have not
// called RegisterEffect" and ends the process with exit code 1.
void CheckRegistered() noexcept;

} // namespace quillorn
