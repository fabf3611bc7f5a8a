#pragma once
// Drives an editor as a user does: mouse buttons and moves through the form's
// own dispatch (TForm::NativeMouseDown/Move/Up), in form coordinates, onto the
// real controls.

#include "editor/tQuillornEditForm.h"

#include <cmath>
#include <numbers>

namespace quillorn::testing
{

inline TPoint CentreOf(const TControl& control)
{
    return {control.Left() + control.Width() / 2, control.Top() + control.Height() / 2};
}

// A left click in the middle of the control.
inline void Click(TForm& form, const TControl& control)
{
    const TPoint p = CentreOf(control);
    form.NativeMouseDown(mbLeft, p.X, p.Y);
    form.NativeMouseUp(mbLeft, p.X, p.Y);
}

// Where the pointer points a knob at value 0..1 (a scale with the knob's
// wedge), 30 pixels out from its centre.
inline TPoint KnobPoint(const TRubberKnob& knob, double value)
{
    const double wedge = knob.Wedge();
    const double turns = wedge / 2.0 - 0.25 + (1.0 - wedge) * (1.0 - value);
    const double a = 2.0 * std::numbers::pi * turns;
    const TPoint c = CentreOf(knob);
    return {c.X + static_cast<int>(std::lrint(std::cos(a) * 30.0)),
            c.Y - static_cast<int>(std::lrint(std::sin(a) * 30.0))};
}

// Presses the knob at its centre (which leaves the value as it is), drags to
// the point and releases there.
inline void Drag(TForm& form, const TRubberKnob& knob, TPoint to)
{
    const TPoint c = CentreOf(knob);
    form.NativeMouseDown(mbLeft, c.X, c.Y);
    form.NativeMouseMove(to.X, to.Y);
    form.NativeMouseUp(mbLeft, to.X, to.Y);
}

inline void TurnKnob(TForm& form, const TRubberKnob& knob, double value)
{
    Drag(form, knob, KnobPoint(knob, value));
}

// Turns the knob all the way up (the pointer just right of straight down) or
// down (just left of it).
inline void TurnKnobToTop(TForm& form, const TRubberKnob& knob)
{
    const TPoint c = CentreOf(knob);
    Drag(form, knob, {c.X + 2, c.Y + 25});
}

inline void TurnKnobToBottom(TForm& form, const TRubberKnob& knob)
{
    const TPoint c = CentreOf(knob);
    Drag(form, knob, {c.X - 2, c.Y + 25});
}

// A press and release at the knob's centre: the value does not move.
inline void ReleaseKnob(TForm& form, const TRubberKnob& knob)
{
    const TPoint c = CentreOf(knob);
    form.NativeMouseDown(mbLeft, c.X, c.Y);
    form.NativeMouseUp(mbLeft, c.X, c.Y);
}

inline bool Lit(const TRubberLEDButton* button)
{
    return button->ButtonState() == rlbUpOn;
}

} // namespace quillorn::testing
