#include "platform/ui/TForm.h"

#include "platform/ErrorReport.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <atomic>

namespace quillorn
{

namespace
{

std::atomic<int> LiveForms{0};

int ButtonBit(TMouseButton button)
{
    return 1 << static_cast<int>(button);
}

// No exception leaves a window callback: it is reported and the event dropped.
template <class F> void Guarded(F&& body) noexcept
{
    try
    {
        body();
    }
    catch (...)
    {
        ReportError("An event handler of the editor window failed");
    }
}

} // namespace

TForm::TForm(int clientWidth, int clientHeight)
    : FSurface(std::max(clientWidth, 0), std::max(clientHeight, 0)), FPaintCanvas(&FSurface)
{
    FFont.OnChange = [this]
    {
        for (TControl* control : std::vector<TControl*>(FControls))
            control->TakeParentFont();
    };
    FInvalid = ClientRect();
    InstallModalBoxes();
    LiveForms.fetch_add(1, std::memory_order_relaxed);
}

TForm::~TForm()
{
    for (TControl* control : FControls)
        control->MarkDestroying();
    FCapture = nullptr;
    FWindow.reset();
    while (!FOwned.empty())
    {
        std::unique_ptr<TControl> last = std::move(FOwned.back());
        FOwned.pop_back();
        last.reset();
    }
    for (TControl* control : std::vector<TControl*>(FControls))
        control->SetParent(nullptr);
    LiveForms.fetch_sub(1, std::memory_order_relaxed);
}

void TForm::SetColour(TColour colour)
{
    if (FColour == colour)
        return;
    FColour = colour;
    Invalidate();
}

void TForm::SetVisible(bool visible)
{
    FVisible = visible;
    if (visible && FWindow == nullptr)
        MakeNativeWindow();
    else if (FWindow != nullptr)
        FWindow->SetVisible(visible);
}

void TForm::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    if (!enabled)
        ReleaseCapture();
    if (FWindow != nullptr)
        FWindow->SetEnabled(enabled);
}

void TForm::SetParentWindow(WindowHandle parent)
{
    if (parent == FParentWindow)
        return;
    FParentWindow = parent;
    if (FWindow != nullptr)
        MakeNativeWindow();
}

void TForm::SetTopLevel(bool topLevel)
{
    if (topLevel == FTopLevel)
        return;
    FTopLevel = topLevel;
    if (FWindow != nullptr && FParentWindow == nullptr)
        MakeNativeWindow();
}

void TForm::MoveTo(int left, int top)
{
    FLeft = left;
    FTop = top;
    if (FWindow != nullptr)
        FWindow->MoveTo(left, top);
}

WindowHandle TForm::Handle()
{
    if (FWindow == nullptr)
        MakeNativeWindow();
    return FWindow->Handle();
}

void TForm::MakeNativeWindow()
{
    ReleaseCapture();
    FWindow.reset();
    TNativeWindowOptions options;
    options.ClientWidth = ClientWidth();
    options.ClientHeight = ClientHeight();
    options.Left = FLeft;
    options.Top = FTop;
    options.Parent = FParentWindow;
    options.TopLevel = FTopLevel && FParentWindow == nullptr;
    options.Caption = FCaption;
    FWindow = CreateNativeWindow(options, *this);
    FWindow->SetEnabled(FEnabled);
    if (FTimerInterval > 0)
        FWindow->SetTimer(FTimerInterval);
    Invalidate();
    if (FVisible)
        FWindow->SetVisible(true);
}

void TForm::InsertControl(TControl& control)
{
    FControls.push_back(&control);
}

void TForm::RemoveControl(TControl& control)
{
    const auto it = std::find(FControls.begin(), FControls.end(), &control);
    if (it == FControls.end())
        return;
    FControls.erase(it);
    if (FCapture == &control)
        ReleaseCapture();
    if (FDispatchTarget == &control)
        FDispatchTarget = nullptr;
    if (control.Visible())
        Invalidate(control.BoundsRect());
}

TControl* TForm::ControlAtPos(int x, int y) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if ((*it)->Visible() && (*it)->Enabled() && (*it)->BoundsRect().Contains(x, y))
            return *it;
    return nullptr;
}

void TForm::Invalidate()
{
    Invalidate(ClientRect());
}

void TForm::Invalidate(const TRect& area)
{
    const TRect a = area.Intersect(ClientRect());
    if (a.IsEmpty())
        return;
    FInvalid = FInvalid.Union(a);
    if (FWindow != nullptr)
        FWindow->Invalidate(a);
}

void TForm::SurfaceChanged(const TRect& area)
{
    const TRect a = area.Intersect(ClientRect());
    if (a.IsEmpty())
        return;
    FUnpresented = FUnpresented.Union(a);
    if (FWindow != nullptr)
        FWindow->Invalidate(a);
}

void TForm::Update()
{
    if (FPainting)
        return;
    const TRect area = FInvalid;
    FInvalid = {};
    if (!area.IsEmpty())
        PaintArea(area);
    Present(area.Union(FUnpresented));
    FUnpresented = {};
}

void TForm::Repaint()
{
    Invalidate();
    Update();
}

void TForm::PaintArea(const TRect& area)
{
    struct TPaintingFlag
    {
        bool& Flag;
        explicit TPaintingFlag(bool& flag) : Flag(flag) { Flag = true; }
        ~TPaintingFlag() { Flag = false; }
    } painting(FPainting);

    TCanvas& canvas = FPaintCanvas;
    canvas.SetOrigin({0, 0});
    canvas.SetClipRect(area);
    canvas.Pen() = TPen{};
    canvas.Brush() = TBrush{};
    canvas.Font() = FFont;
    PaintBackground(canvas, area);
    // By index: a misbehaving Paint may change the list.
    for (std::size_t i = 0; i < FControls.size(); ++i)
    {
        TControl& control = *FControls[i];
        const TRect part = control.BoundsRect().Intersect(area);
        if (!control.Visible() || part.IsEmpty())
            continue;
        canvas.SetOrigin({control.Left(), control.Top()});
        canvas.SetClipRect(part.Offset(-control.Left(), -control.Top()));
        canvas.Pen() = TPen{};
        canvas.Brush() = TBrush{};
        canvas.Font() = control.Font();
        control.Paint(canvas);
    }
}

void TForm::PaintBackground(TCanvas& canvas, const TRect& area)
{
    canvas.Brush().Colour = FColour;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(area);
}

void TForm::Present(const TRect& area)
{
    const TRect a = area.Intersect(ClientRect());
    if (FWindow != nullptr && !a.IsEmpty())
        FWindow->Present(FSurface, a);
}

int TForm::PixelsPerInch() const
{
    return NativeScreenPixelsPerInch();
}

void TForm::SetTimerInterval(int milliseconds)
{
    FTimerInterval = std::max(milliseconds, 0);
    if (FWindow != nullptr)
        FWindow->SetTimer(FTimerInterval);
}

void TForm::OfferText(std::string_view text)
{
    if (FWindow != nullptr)
        FWindow->OfferText(text);
}

int TForm::LiveCount()
{
    return LiveForms.load(std::memory_order_relaxed);
}

void TForm::ReleaseCapture()
{
    const bool captured = FButtonsDown != 0 || FCapture != nullptr;
    FCapture = nullptr;
    FButtonsDown = 0;
    FClickPending = false;
    if (captured && FWindow != nullptr)
        FWindow->SetMouseCapture(false);
}

void TForm::NativePaint(const TRect& area)
{
    Guarded(
        [&]
        {
            Update();
            Present(area);
        });
}

void TForm::NativeMouseDown(TMouseButton button, int x, int y)
{
    Guarded(
        [&]
        {
            if (!FEnabled)
                return;
            if (FButtonsDown == 0)
            {
                FCapture = ControlAtPos(x, y);
                if (FWindow != nullptr)
                    FWindow->SetMouseCapture(true);
            }
            FButtonsDown |= ButtonBit(button);
            if (button == mbLeft)
                FClickPending = true;
            if (FCapture != nullptr)
                FCapture->MouseDown(button, x - FCapture->Left(), y - FCapture->Top());
        });
}

void TForm::NativeMouseMove(int x, int y)
{
    Guarded(
        [&]
        {
            if (!FEnabled)
                return;
            TControl* target = FButtonsDown != 0 ? FCapture : ControlAtPos(x, y);
            if (target != nullptr)
                target->MouseMove(x - target->Left(), y - target->Top());
        });
}

void TForm::NativeMouseUp(TMouseButton button, int x, int y)
{
    Guarded(
        [&]
        {
            if (!FEnabled)
                return;
            // An up without its down (pressed before the window had the
            // mouse) goes to the control under the pointer, without a click.
            if ((FButtonsDown & ButtonBit(button)) == 0)
            {
                if (TControl* target = ControlAtPos(x, y))
                    target->MouseUp(button, x - target->Left(), y - target->Top());
                return;
            }
            TControl* target = FCapture;
            FButtonsDown &= ~ButtonBit(button);
            const bool click = button == mbLeft && FClickPending && target != nullptr &&
                               target->BoundsRect().Contains(x, y);
            if (button == mbLeft)
                FClickPending = false;
            if (FButtonsDown == 0)
                ReleaseCapture();
            if (target == nullptr)
                return;
            // Either call may destroy the control; RemoveControl clears this.
            FDispatchTarget = target;
            if (click)
                target->Click();
            if (FDispatchTarget != nullptr)
                FDispatchTarget->MouseUp(button, x - FDispatchTarget->Left(),
                                         y - FDispatchTarget->Top());
            FDispatchTarget = nullptr;
        });
}

void TForm::NativeFocus(bool focused)
{
    FFocused = focused;
}

void TForm::NativeTimer()
{
    Guarded(
        [&]
        {
            if (OnTimer)
                OnTimer();
        });
}

} // namespace quillorn
