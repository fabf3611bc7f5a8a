// Paints the editor for every factory preset and writes each as a PNG
// (editor-preset-N.png in the folder named by QUILLORN_EDITOR_PICTURES, or the
// working folder), so that it can be looked at; also the faceplate alone and
// the copy-and-store box drawn inside the editor (editor-settings-box.png).
#include "PngFile.h"
#include "editor/tFacePlate.h"
#include "editor/tQuillornEditForm.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillorn
{
namespace
{

std::string PictureFolder()
{
    const char* folder = std::getenv("QUILLORN_EDITOR_PICTURES");
    return folder != nullptr ? std::string(folder) + "/" : std::string();
}

TEST(EditorPicture, EveryFactoryPresetIsWritten)
{
    BuildFactoryPresets();
    ASSERT_TRUE(WritePng(tFacePlate::Picture(), PictureFolder() + "editor-faceplate.png"));
    tQuillornEditForm editor;
    for (int preset = 1; preset <= FactoryPresetCount; ++preset)
    {
        editor.SelectPreset(preset);
        editor.Repaint();
        const std::string path =
            PictureFolder() + "editor-preset-" + std::to_string(preset) + ".png";
        ASSERT_TRUE(WritePng(editor.Surface(), path));
    }
    editor.SetDeveloperMode(true);
    editor.SetBoxesInWindow(true);
    editor.labLCDClick(editor.labLCD);
    editor.Repaint();
    ASSERT_TRUE(WritePng(editor.Surface(), PictureFolder() + "editor-settings-box.png"));
}

} // namespace
} // namespace quillorn
