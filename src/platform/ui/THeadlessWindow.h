#pragma once
// The off-screen native window: it keeps its state and shows nothing; the
// form's surface holds the pixels. Every back end falls back on it when it
// cannot make a real window, and on its modal boxes, which write to standard
// error and answer as the default button would. Thread: [ui].

#include "platform/ui/TNativeWindow.h"

#include <string>
#include <string_view>

namespace quillorn
{

class THeadlessWindow : public TNativeWindow
{
public:
    explicit THeadlessWindow(const TNativeWindowOptions& options);

    WindowHandle Handle() const override { return FHandle; }
    bool IsOnScreen() const override { return false; }
    void SetVisible(bool visible) override { FVisible = visible; }
    void SetEnabled(bool enabled) override { FEnabled = enabled; }
    void MoveTo(int left, int top) override;
    void Invalidate(const TRect&) override {}
    void Present(const TBitmap&, const TRect& area) override
    {
        FPresented = FPresented.Union(area);
    }
    void SetMouseCapture(bool captured) override { FCaptured = captured; }
    void SetTimer(int milliseconds) override { FTimer = milliseconds; }
    void OfferText(std::string_view text) override { FOffered = text; }

    WindowHandle Parent() const { return FParent; }
    bool Visible() const { return FVisible; }
    bool Enabled() const { return FEnabled; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    bool Captured() const { return FCaptured; }
    int Timer() const { return FTimer; }
    // The union of all areas presented so far.
    TRect Presented() const { return FPresented; }
    // The text last offered to other programs.
    const std::string& OfferedText() const { return FOffered; }

    static void ShowMessage(std::string_view text);
    static bool InputQuery(std::string_view caption, std::string_view prompt, std::string& text);
    // What NativeScreenPixelsPerInch reports headless (96 unless set, for
    // tests of high-density screens).
    static int ScreenPixelsPerInch();
    static void SetScreenPixelsPerInch(int pixelsPerInch);

private:
    WindowHandle FHandle;
    WindowHandle FParent;
    bool FVisible = false;
    bool FEnabled = true;
    int FLeft;
    int FTop;
    bool FCaptured = false;
    int FTimer = 0;
    TRect FPresented;
    std::string FOffered;
};

} // namespace quillorn
