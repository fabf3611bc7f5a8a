/*
 * Passes the host interface the product's names and class ids, tQuillorn's creation function and
 * the editor class the caller supplies.
 */
#include "engine/QuillornModule.h"

#include "QuillornProduct.h"
#include "engine/tQuillorn.h"

namespace quillorn
{

void RegisterQuillornModule(TEditorClass editorClass)
{
    RegisterEffect(product::EffectName, product::EffectDesc, product::EffectHelpFile,
                   product::PropertiesName, product::EffectCLSID, product::PropertiesCLSID,
                   &tQuillorn::CreateInstance, editorClass);
}

} // namespace quillorn
