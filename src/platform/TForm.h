#pragma once
// A borderless form with a fixed client area that can be re-parented into a
// host's window. It owns its child controls (painted in creation order) and
// its native window, which is created the first time Handle is asked for.
// Thread: [ui].

#include "platform/NativeWindow.h"
#include "platform/TControl.h"

#include <memory>
#include <vector>

namespace quillorn
{

class TForm
{
public:
    TForm(int clientWidth, int clientHeight);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    WindowHandle ParentWindow() const { return FParentWindow; }
    void SetParentWindow(WindowHandle parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    void MoveTo(int left, int top);

    // The native window, created on first use.
    WindowHandle Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    // Direct child controls in creation (and painting) order.
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return FControls; }
    template <class T, class... Args> T& AddControl(Args&&... args)
    {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *control;
        FControls.push_back(std::move(control));
        return ref;
    }

    // Number of forms alive in the process (for diagnostics and tests).
    static int LiveCount();

private:
    int FClientWidth;
    int FClientHeight;
    bool FVisible = false;
    bool FEnabled = true;
    int FLeft = 0;
    int FTop = 0;
    WindowHandle FParentWindow = nullptr;
    WindowHandle FHandle = nullptr;
    std::vector<std::unique_ptr<TControl>> FControls;
};

} // namespace quillorn
