/*
 * Take builds an effect and an editor, feeds the settings through them and copies the repainted
 * surface out as bytes. The preset goes to the editor while the later writes go to the effect, so
 * the two must be connected before either is sent. The float mode is declared first and therefore
 * outlives both objects.
 */
#include "TEditorSnapshot.h"

#include "editor/tQuillornEditForm.h"
#include "engine/tQuillorn.h"
#include "params/FactoryPresets.h"
#include "platform/ScopedFloatMode.h"

namespace quillorn
{

TEditorPicture TEditorSnapshot::Take(int32_t preset, const std::vector<TParameterWrite>& writes,
                                     bool collecting)
{
    const ScopedFloatMode mode;
    BuildFactoryPresets();
    tQuillorn effect;
    TEditorPicture picture;
    {
        tQuillornEditForm editor;
        effect.ConnectEditor(&editor);
        if (preset > 0)
            editor.SelectPreset(preset);
        for (const TParameterWrite& w : writes)
            effect.SetParameter(w.Index, w.Value);
        if (collecting)
        {
            effect.ShowAccumulation(true);
            editor.UpdateFromEffect();
        }
        editor.Repaint();
        const TBitmap& surface = editor.Surface();
        picture.Width = surface.Width();
        picture.Height = surface.Height();
        picture.Rgb.reserve(static_cast<size_t>(picture.Width) *
                            static_cast<size_t>(picture.Height) * 3);
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
            {
                const TColour c = surface.Pixel(x, y);
                picture.Rgb.push_back(static_cast<uint8_t>(RedOf(c)));
                picture.Rgb.push_back(static_cast<uint8_t>(GreenOf(c)));
                picture.Rgb.push_back(static_cast<uint8_t>(BlueOf(c)));
            }
        // The editor dies at the end of this inner block but the effect only when the function
        // returns, so the link is cut while both exist.
        effect.ConnectEditor(nullptr);
    }
    return picture;
}

} // namespace quillorn
