#pragma once
// The editor's push-button with an LED: a windowless control drawn entirely
// from up to six pictures (released or pressed, LED dark or lit, and disabled
// variants of the released ones). A press toggles the LED, at button-down with
// QuickChange, otherwise at button-up; OnLEDChange reports the toggle and
// OnChange the completed click. Grouping buttons like radio buttons is left to
// the handlers. Thread: [ui].

#include "platform/ui/TGraphicControl.h"
#include "platform/ui/TImage.h"

#include <cstdint>

namespace quillorn
{

enum TRubberLEDButtonState : std::int32_t
{
    rlbUpOff,
    rlbDownOff,
    rlbUpOn,
    rlbDownOn
};

class TRubberLEDButton : public TGraphicControl
{
public:
    TRubberLEDButton();

    // The pictures of the four states, and of the released states while
    // disabled (the enabled picture stands in for a missing one). Image
    // controls whose picture is drawn at (0, 0); nullptr draws nothing. The
    // button does not own them.
    TImage* UpOff() const { return FUpOff; }
    void SetUpOff(TImage* image);
    TImage* DownOff() const { return FDownOff; }
    void SetDownOff(TImage* image);
    TImage* UpOn() const { return FUpOn; }
    void SetUpOn(TImage* image);
    TImage* DownOn() const { return FDownOn; }
    void SetDownOn(TImage* image);
    TImage* DisabledOff() const { return FDisabledOff; }
    void SetDisabledOff(TImage* image) { FDisabledOff = image; }
    TImage* DisabledOn() const { return FDisabledOn; }
    void SetDisabledOn(TImage* image) { FDisabledOn = image; }

    TRubberLEDButtonState ButtonState() const { return FButtonState; }
    // Shows the state at once (the LED follows it); fires nothing.
    void SetButtonState(TRubberLEDButtonState state);
    // Toggle the LED at button-down instead of button-up.
    bool QuickChange() const { return FQuickChange; }
    void SetQuickChange(bool quickChange) { FQuickChange = quickChange; }

    // At the end of every click (button-up).
    TNotifyEvent OnChange;
    // Whenever the LED toggles through the mouse.
    TNotifyEvent OnLEDChange;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

protected:
    void EnabledChanged() override;

private:
    const TImage* StatePicture() const;
    void ToggleLED();

    TImage* FUpOff = nullptr;
    TImage* FDownOff = nullptr;
    TImage* FUpOn = nullptr;
    TImage* FDownOn = nullptr;
    TImage* FDisabledOff = nullptr;
    TImage* FDisabledOn = nullptr;
    TRubberLEDButtonState FButtonState = rlbUpOff;
    bool FQuickChange = true;
    bool FLED = false;
};

} // namespace quillorn
