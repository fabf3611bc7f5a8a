#pragma once
// Base of the windowless controls that sit on a form. A control has a
// rectangle in its form's client coordinates, is painted by the form onto the
// form's surface (Paint gets a canvas in the control's own coordinates,
// clipped to the control), and receives the mouse events that the form routes
// to it, in its own coordinates. Invalidate asks the form to repaint the
// control's area at its next update; Repaint paints it at once.
//
// Font: with ParentFont (the default) the control uses a copy of its form's
// font and follows it; changing the control's Font clears ParentFont.
// EnabledChanged and FontChanged are called after the state really changed;
// by default they invalidate.
//
// A control belongs to the form that created it through TForm::AddControl (or
// to another control that holds it as a member), and is shown on the form set
// by SetParent, which adds it on top of the form's other controls. Destroying
// a control takes it off its form. Thread: [ui].

#include "platform/ui/TCanvas.h"
#include "platform/ui/TFont.h"
#include "platform/ui/TMouseButton.h"
#include "platform/ui/TRect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillorn
{

class TControl;
class TForm;

// A notification from a control; sender is nullptr when there is none.
using TNotifyEvent = std::function<void(TControl* sender)>;

// Component-state flags.
enum TComponentState : std::int32_t
{
    csLoading = 1,    // being set up: changes need not redraw
    csDestroying = 2, // being destroyed: changes must not redraw
};

enum TAlign : std::int32_t
{
    alNone,  // keeps its own bounds
    alClient // covers its form's whole client area
};

class TControl
{
public:
    TControl();
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string_view name) { FName = name; }

    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }
    // In the form's client coordinates.
    TRect BoundsRect() const { return FBounds; }
    // In the control's own coordinates: (0, 0, Width, Height).
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    // Invalidates the old and the new area. Negative sizes count as 0.
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool parentFont);

    TForm* Parent() const { return FParent; }
    // Takes the control off its old form and puts it on top of the new one's
    // controls (nullptr: on no form).
    virtual void SetParent(TForm* parent);

    virtual void Invalidate();
    void Repaint();

    std::int32_t ComponentState() const { return FState; }
    bool Loading() const { return (FState & csLoading) != 0; }
    bool Destroying() const { return (FState & csDestroying) != 0; }
    void SetLoading(bool loading);
    // Set by the owner before destruction begins; never cleared.
    void MarkDestroying() { FState |= csDestroying; }

    // Fired by Click: by the form when the left button goes down and up again
    // over the control.
    TNotifyEvent OnClick;

    // Paints the control; the canvas's origin is the control's top-left
    // corner, its font a copy of the control's font.
    virtual void Paint(TCanvas& canvas);

    // Mouse events in control coordinates, delivered by the form.
    virtual void MouseDown(TMouseButton button, int x, int y);
    virtual void MouseMove(int x, int y);
    virtual void MouseUp(TMouseButton button, int x, int y);
    virtual void Click();

protected:
    virtual void EnabledChanged();
    virtual void FontChanged();

private:
    friend class TForm;
    // Called by the form when its font changed or the control came onto it.
    void TakeParentFont();
    void ApplyAlign();

    std::string FName;
    TRect FBounds;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TFont FFont;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    TForm* FParent = nullptr;
    std::int32_t FState = 0;
};

} // namespace quillorn
