/*
 * Keeps one displayed state, from which Paint picks a picture, and a separate LED flag that
 * carries lit or dark between mouse events. The mouse handlers flip the flag, then pass the
 * matching state to SetButtonState, which stores both.
 */
#include "controls/TRubberLEDButton.h"

namespace quillorn
{

TRubberLEDButton::TRubberLEDButton()
{
    SetBounds(0, 0, 40, 40);
}

void TRubberLEDButton::SetUpOff(TImage* image)
{
    FUpOff = image;
    Invalidate();
}

void TRubberLEDButton::SetDownOff(TImage* image)
{
    FDownOff = image;
    Invalidate();
}

void TRubberLEDButton::SetUpOn(TImage* image)
{
    FUpOn = image;
    Invalidate();
}

void TRubberLEDButton::SetDownOn(TImage* image)
{
    FDownOn = image;
    Invalidate();
}

void TRubberLEDButton::SetButtonState(TRubberLEDButtonState state)
{
    FButtonState = state;
    // Keeps the flag in step with an assigned state, so after rlbUpOn the next click turns the LED
    // off.
    FLED = state == rlbUpOn || state == rlbDownOn;
    Repaint();
}

void TRubberLEDButton::EnabledChanged()
{
    Repaint();
}

const TImage* TRubberLEDButton::StatePicture() const
{
    switch (FButtonState)
    {
    case rlbUpOff:
        return !Enabled() && FDisabledOff != nullptr ? FDisabledOff : FUpOff;
    case rlbDownOff:
        return FDownOff;
    case rlbUpOn:
        return !Enabled() && FDisabledOn != nullptr ? FDisabledOn : FUpOn;
    case rlbDownOn:
        return FDownOn;
    }
    // Reached only by a value outside the four states; Paint then draws nothing.
    return nullptr;
}

void TRubberLEDButton::Paint(TCanvas& canvas)
{
    if (const TImage* picture = StatePicture())
        canvas.Draw(0, 0, picture->Picture());
}

void TRubberLEDButton::ToggleLED()
{
    // Flipped before the notification, while FButtonState is still old: on a quick press from
    // rlbUpOff, the handler still reads rlbUpOff.
    FLED = !FLED;
    if (OnLEDChange)
        OnLEDChange(this);
}

// The state after each event follows the LED flag as it is after the
// notification, so a handler that assigns ButtonState decides the LED.
void TRubberLEDButton::MouseDown(TMouseButton, int, int)
{
    if (FQuickChange)
        ToggleLED();
    SetButtonState(FLED ? rlbDownOn : rlbDownOff);
}

void TRubberLEDButton::MouseUp(TMouseButton, int, int)
{
    if (!FQuickChange)
        ToggleLED();
    SetButtonState(FLED ? rlbUpOn : rlbUpOff);
    // Comes last, so the handler reads the released state and any state it assigns stays.
    if (OnChange)
        OnChange(this);
}

} // namespace quillorn
