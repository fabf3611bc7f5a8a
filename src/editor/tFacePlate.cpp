/*
 * Builds the still picture that lies behind the live controls. Picture composes it on the first
 * call from a temporary design form and afterwards returns the same bitmap, while Compose strips
 * the knobs down to their scales, fills the ground and paints each visible part in list order, so
 * later parts cover earlier ones.
 */
#include "editor/tFacePlate.h"

#include "editor/tQuillornEditForm.h"
#include "platform/ScopedFloatMode.h"

namespace quillorn
{

const TBitmap& tFacePlate::Picture()
{
    static const TBitmap picture = []
    {
        const ScopedFloatMode mode;
        const auto designForm = tQuillornEditForm::CreateDesignForm();
        return Compose(*designForm);
    }();
    return picture;
}

TBitmap tFacePlate::Compose(tQuillornEditForm& designForm)
{
    designForm.Random().Seed(Seed);
    // The live knobs draw their own bodies and glints over the faceplate.
    for (TRubberKnob* knob : designForm.Knobs())
    {
        knob->SetMainImage(nullptr);
        knob->SetShimmer1(nullptr);
        knob->SetShimmer2(nullptr);
        knob->SetShimmer3(nullptr);
        knob->SetShimmer4(nullptr);
    }

    TBitmap plate(designForm.ClientWidth(), designForm.ClientHeight());
    TCanvas canvas(&plate);
    canvas.Brush().Colour = designForm.Colour();
    canvas.FillRect(designForm.ClientRect());
    for (TControl* part : designForm.FacePlateParts())
    {
        if (!part->Visible())
            continue;
        const TRect area = part->BoundsRect().Intersect(designForm.ClientRect());
        if (area.IsEmpty())
            continue;
        canvas.SetOrigin({part->Left(), part->Top()});
        // The clip is in the part's own coordinates: a part of 9 x 391 at 16, -1 on a form 387
        // high keeps its rows 1 to 387.
        canvas.SetClipRect(area.Offset(-part->Left(), -part->Top()));
        canvas.Pen() = TPen{};
        canvas.Brush() = TBrush{};
        canvas.Font() = part->Font();
        part->Paint(canvas);
    }
    return plate;
}

} // namespace quillorn
