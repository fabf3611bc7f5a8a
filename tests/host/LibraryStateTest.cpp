// The editor-size cache and the library's unload, driven in-process with an
// editor class that counts its instances.

#include "host/LibraryState.h"
#include "host/QuillornExports.h"
#include "host/TDelphiDirectXPluginBase.h"
#include "host/TEffectRegistration.h"
#include "platform/core/ErrorReport.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

int EditorsCreated = 0;

class TTestEffect : public TDelphiDirectXPluginBase
{
public:
    int32_t TransformInPlace(void*, int32_t) override { return 0; }
};

TForm* NewTestEditor()
{
    ++EditorsCreated;
    return new TForm(300, 200);
}

TDelphiDirectXPluginBase* NewTestEffect()
{
    return new TTestEffect();
}

void Register()
{
    RegisterEffect("Name", "Desc", "Help", "Props", "{00000000-0000-0000-0000-000000000001}",
                   "{00000000-0000-0000-0000-000000000002}", &NewTestEffect, &NewTestEditor);
}

// Each case runs in a fresh process (one ctest per case), so the process-wide
// cache starts unmeasured in every one.
TEST(LibraryState, UnloadDestroysAMeasuredEditorThatWasNeverHandedOut)
{
    Register();
    int32_t w = 0, h = 0;
    const int before = TForm::LiveCount();
    DelphiGetEditorSize(&w, &h);
    EXPECT_EQ(TForm::LiveCount(), before + 1);
    EXPECT_FALSE(EditorSizeCache().MeasuredEditor->Visible());
    UnloadLibraryState();
    EXPECT_EQ(TForm::LiveCount(), before);
    EXPECT_EQ(EditorSizeCache().MeasuredEditor, nullptr);
}

TEST(LibraryState, UnloadLeavesAHandedOutEditorToTheHost)
{
    Register();
    int32_t w = 0, h = 0;
    DelphiGetEditorSize(&w, &h);
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    DelphiCreateEditor(0, reinterpret_cast<QuillornWindow>(0x42), &window, &editor);
    const int alive = TForm::LiveCount();
    UnloadLibraryState();
    EXPECT_EQ(TForm::LiveCount(), alive);
    delete reinterpret_cast<TForm*>(editor);
}

TEST(LibraryState, CreateEditorWithoutMeasuringLeavesTheCacheUnset)
{
    Register();
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    DelphiCreateEditor(0, nullptr, &window, &editor);
    EXPECT_EQ(EditorsCreated, 1);
    EXPECT_EQ(EditorSizeCache().EditorWidth, -1);
    EXPECT_EQ(EditorSizeCache().EditorHeight, -1);
    EXPECT_EQ(EditorSizeCache().MeasuredEditor, nullptr);
    delete reinterpret_cast<TForm*>(editor);
}

TEST(LibraryState, NoExceptionLeavesAnExport)
{
    // An editor class that throws: the export reports success and nothing escapes.
    RegisterEffect("N", "D", "H", "P", "{00000000-0000-0000-0000-000000000001}",
                   "{00000000-0000-0000-0000-000000000002}", &NewTestEffect,
                   []() -> TForm* { throw 42; });
    int32_t w = 5, h = 6;
    EXPECT_EQ(DelphiGetEditorSize(&w, &h), 0);
    QuillornWindow window = nullptr;
    QuillornEditor editor = 0;
    EXPECT_EQ(DelphiCreateEditor(0, nullptr, &window, &editor), 0);
    EXPECT_EQ(editor, 0);
}

TEST(LibraryState, ReportsAreShownByUserInterfaceCallsNotByStopTransform)
{
    Register();
    const QuillornEffect fx = DelphiCreateEffect();
    auto pending = [] { return DrainErrors(nullptr, nullptr); };
    pending();
    // StopTransform comes on the streaming thread: the report stays.
    ReportError("error 1");
    EXPECT_EQ(DelphiStopTransform(fx), 0);
    EXPECT_EQ(pending(), 1);
    // FocusEditor and FreeEffect come on the user-interface thread: shown.
    ReportError("error 2");
    EXPECT_EQ(DelphiFocusEditor(fx), 0);
    EXPECT_EQ(pending(), 0);
    ReportError("error 3");
    EXPECT_EQ(DelphiFreeEffect(fx), 0);
    EXPECT_EQ(pending(), 0);
}

} // namespace
} // namespace quillorn
