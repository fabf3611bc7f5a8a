#pragma once
// A borderless form with a fixed client area: the window that holds the
// windowless controls. It owns the controls made with AddControl (destroyed in
// reverse creation order with the form) and paints every control that is on it
// (SetParent) in the order they came onto it, later ones over earlier ones,
// onto its surface, an off-screen bitmap of the client area that tests can read
// and that the native window shows.
//
// Painting: Invalidate marks an area; Update paints the marked area now (the
// background colour, then each visible control that meets it) and presents it
// on the native window; the native window's paint events also update. Mouse:
// a button-down goes to the topmost visible, enabled control under the pointer,
// which then keeps the mouse (moves and the button-ups go to it, even when it
// is hidden or disabled meanwhile) until the last button is released; a left
// button released over the control that got it down is a click (Click comes
// before that MouseUp). Handlers may destroy controls but not the form.
//
// The native window is made when first needed (Handle, SetVisible(true)), as a
// child of ParentWindow, or on the screen for a TopLevel form, or headless
// (TNativeWindow.h); setting another parent window makes a new native window.
// Every form has its own random generator, seeded with TRandom::DefaultSeed.
//
// Thread: [ui] only, including destruction.

#include "platform/ui/TBitmap.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TColour.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TFont.h"
#include "platform/ui/TNativeWindow.h"
#include "platform/ui/TRandom.h"
#include "platform/ui/TRect.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillorn
{

class TForm : public TNativeWindowEvents
{
public:
    TForm(int clientWidth, int clientHeight);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string_view name) { FName = name; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string_view caption) { FCaption = caption; }

    int ClientWidth() const { return FSurface.Width(); }
    int ClientHeight() const { return FSurface.Height(); }
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

    // The background, painted under the controls.
    TColour Colour() const { return FColour; }
    void SetColour(TColour colour);
    // The controls with ParentFont follow it.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    WindowHandle ParentWindow() const { return FParentWindow; }
    void SetParentWindow(WindowHandle parent);
    bool TopLevel() const { return FTopLevel; }
    void SetTopLevel(bool topLevel);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    void MoveTo(int left, int top);

    // Offers text to other programs through the native window's clipboard
    // (TNativeWindow::OfferText), once the window is made.
    void OfferText(std::string_view text);

    // The native window's handle; the window is made on first use.
    WindowHandle Handle();
    bool HandleAllocated() const { return FWindow != nullptr; }
    // nullptr until made.
    TNativeWindow* NativeWindow() const { return FWindow.get(); }

    // The controls on the form, in painting order (later ones on top).
    const std::vector<TControl*>& Controls() const { return FControls; }
    // Makes a control owned by the form and puts it on top of the others.
    template <class T, class... Args> T& AddControl(Args&&... args)
    {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *control;
        FOwned.push_back(std::move(control));
        ref.SetParent(this);
        return ref;
    }
    // The topmost visible, enabled control at the point, or nullptr.
    TControl* ControlAtPos(int x, int y) const;
    // The control that has the mouse between a button-down and the last
    // button-up, or nullptr.
    TControl* MouseCaptureControl() const { return FCapture; }

    void Invalidate();
    void Invalidate(const TRect& area);
    // Paints what was invalidated and presents what changed.
    void Update();
    void Repaint(); // Invalidate everything, then Update
    const TBitmap& Surface() const { return FSurface; }

    // The screen's pixels per inch.
    int PixelsPerInch() const;
    TRandom& Random() { return FRandom; }

    // A recurring notification on the user-interface thread, every interval
    // milliseconds (0 stops it); delivered by the native window, so a
    // headless form gets it only through NativeTimer.
    void SetTimerInterval(int milliseconds);
    int TimerInterval() const { return FTimerInterval; }
    std::function<void()> OnTimer;

    bool Focused() const { return FFocused; }

    // Number of forms alive in the process (for diagnostics and tests).
    static int LiveCount();

    // The native window's events; tests call them to drive the form.
    void NativePaint(const TRect& area) override;
    void NativeMouseDown(TMouseButton button, int x, int y) override;
    void NativeMouseMove(int x, int y) override;
    void NativeMouseUp(TMouseButton button, int x, int y) override;
    void NativeFocus(bool focused) override;
    void NativeTimer() override;

protected:
    // The area of the surface to paint, before the controls; fills it with
    // Colour.
    virtual void PaintBackground(TCanvas& canvas, const TRect& area);

private:
    friend class TControl;
    friend class TGraphicControl;
    void InsertControl(TControl& control);
    void RemoveControl(TControl& control);
    // Something was drawn on the surface outside Update.
    void SurfaceChanged(const TRect& area);
    void PaintArea(const TRect& area);
    void Present(const TRect& area);
    void MakeNativeWindow();
    void ReleaseCapture();

    std::string FName;
    std::string FCaption;
    TColour FColour = clBtnFace;
    TFont FFont;
    bool FVisible = false;
    bool FEnabled = true;
    bool FTopLevel = false;
    bool FFocused = false;
    int FLeft = 0;
    int FTop = 0;
    int FTimerInterval = 0;
    WindowHandle FParentWindow = nullptr;
    std::unique_ptr<TNativeWindow> FWindow;
    TBitmap FSurface;
    TCanvas FPaintCanvas;
    TRect FInvalid;
    TRect FUnpresented;
    bool FPainting = false;
    std::vector<TControl*> FControls;
    std::vector<std::unique_ptr<TControl>> FOwned;
    TControl* FCapture = nullptr;
    TControl* FDispatchTarget = nullptr;
    int FButtonsDown = 0;
    bool FClickPending = false;
    TRandom FRandom;
};

} // namespace quillorn
