#pragma once
// The editor window: a fixed-size borderless form that the host embeds in its
// own window. Thread: [ui].

#include "platform/ui/TForm.h"

namespace quillorn
{

class tQuillornEditForm : public TForm
{
public:
    tQuillornEditForm();
    ~tQuillornEditForm() override;

    // The class reference registered for the editor.
    static TForm* CreateInstance();
};

} // namespace quillorn
