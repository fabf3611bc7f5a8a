#pragma once
// One instance of the Quillorn LV2 UI: the real editor, a child window of the
// host's window (ui:parent), connected to a TLv2UiEffect that talks to the
// plug-in through the host's ports only.
//
// Thread: [ui], the host's UI thread, for everything, construction and
// destruction included. There is no thread of ours: the window is made here
// (the host takes it from instantiate), and its events, timer and paints are
// delivered in Idle, which the host calls regularly (ui:idleInterface); port
// events are shown on the editor at once and painted at the next Idle.

#include "TLv2UiEffect.h"
#include "platform/ui/TNativeWindow.h"

#include <cstdint>
#include <memory>

namespace quillorn
{
class tQuillornEditForm;
}

namespace quillorn::lv2
{

class TLv2Ui
{
public:
    // The editor as a child of parent (an X window; headless where there is
    // no display), its edits going to writer. The copy-and-store box of the
    // developer mode is drawn inside the editor: a modal box would run a loop
    // of its own inside the host's idle call.
    TLv2Ui(WindowHandle parent, TLv2UiEffect::TPortWriter writer);
    ~TLv2Ui();
    TLv2Ui(const TLv2Ui&) = delete;
    TLv2Ui& operator=(const TLv2Ui&) = delete;

    // The editor's window, for the host (the X window's XID).
    WindowHandle Widget() const { return FWidget; }
    // The editor's size in pixels, for the host's ui:resize.
    int Width() const;
    int Height() const;

    // A port event with the float protocol (size 4); anything else is ignored.
    void PortEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    // Shows what the ports reported and delivers the window's events, timer
    // and paints. 0: the UI goes on.
    int Idle();

    tQuillornEditForm& Editor() { return *FEditor; }
    TLv2UiEffect& Effect() { return FEffect; }

private:
    TLv2UiEffect FEffect;
    std::unique_ptr<tQuillornEditForm> FEditor;
    WindowHandle FWidget = nullptr;
};

} // namespace quillorn::lv2
