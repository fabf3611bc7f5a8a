#include "editor/tQuillornEditForm.h"

#include "QuillornProduct.h"

namespace quillorn
{

tQuillornEditForm::tQuillornEditForm()
    : TForm(product::EditorClientWidth, product::EditorClientHeight)
{
}

tQuillornEditForm::~tQuillornEditForm() = default;

TForm* tQuillornEditForm::CreateInstance()
{
    return new tQuillornEditForm();
}

} // namespace quillorn
