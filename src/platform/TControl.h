#pragma once
// Base of the windowless controls that sit on a form. A control paints into
// its parent form's surface; Invalidate asks for a repaint. Thread: [ui].

namespace quillorn
{

class TControl
{
public:
    virtual ~TControl() = default;

    // [ui] Marks the control for repainting.
    virtual void Invalidate() { ++FInvalidations; }
    int InvalidationCount() const { return FInvalidations; }

private:
    int FInvalidations = 0;
};

} // namespace quillorn
