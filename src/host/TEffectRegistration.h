#pragma once
// The process-wide registration record: which effect class and which editor
// class the library serves, and the texts hosts see. Filled once while the
// library loads, read-only afterwards.

#include <string>

namespace quillorn
{

class TDelphiDirectXPluginBase;
class TEditorLink;
class TForm;

// Class references: parameterless factories.
using TEffectClass = TDelphiDirectXPluginBase* (*)();
using TEditorClass = TForm* (*)();

// What the plug-in base does with a connected editor window, which it holds
// without knowing windows: given by the layer that knows both the windows and
// the editor link (the library registers those of the form library,
// FormEditorWindow). Both are [ui].
struct TEditorWindowOperations
{
    // The window as an editor link, or nullptr when it is none (a bare form).
    TEditorLink* (*LinkOf)(TForm* editor) noexcept = nullptr;
    // Asks each direct child control of the window, in child order, to
    // repaint itself.
    void (*InvalidateControls)(TForm* editor) = nullptr;
};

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
    // Empty until RegisterEditorWindow: an editor is then connected as a
    // window that is no link and has no controls to repaint.
    TEditorWindowOperations EditorWindow;
};

void RegisterEffect(const char* effectName, const char* effectDesc, const char* helpFile,
                    const char* propertiesName, const char* effectClsid,
                    const char* propertiesClsid, TEffectClass effectClass,
                    TEditorClass editorClass);

// Stores the editor window operations in the record (beside RegisterEffect,
// while the library loads; a test that connects editors calls it first).
void RegisterEditorWindow(const TEditorWindowOperations& operations) noexcept;

const TEffectRegistration& Registration() noexcept;

// Releases the registration texts (library unload). Registered stays true.
void ReleaseRegistrationTexts() noexcept;

// The register check: returns if registered; otherwise shows "You have not
// called RegisterEffect" and ends the process with exit code 1.
void CheckRegistered() noexcept;

} // namespace quillorn
