#pragma once
// The editor window of `quillorn live`: the plug-in's editor (the same form,
// faceplate and behaviour) as a top-level X11 window titled "Quillorn" on the
// main thread, connected to the effect as the plug-in connects its editor
// (ConnectEditor: the editor link both ways). Knob and button edits reach
// the effect's parameters at once, and so the sound at its next block; what
// the audio thread reports (the LCD's status, the re-blocking mark) the
// editor's timer shows, delivered by Pump. Without a reachable X display
// there is no window: OnScreen() is false and the editor is gone again.
// Thread: the main thread, for everything; the effect's audio thread may run
// meanwhile.

#include <cstdint>
#include <memory>
#include <string>

namespace quillorn
{

class tQuillorn;
class tQuillornEditForm;

class TLiveWindow
{
public:
    // Makes the editor, connects it to effect and shows it. preset 1..10
    // lights that factory preset (the effect holds its values already); 0
    // leaves none lit.
    TLiveWindow(tQuillorn& effect, int32_t preset);
    // Disconnects the editor from the effect and closes the window.
    ~TLiveWindow();
    TLiveWindow(const TLiveWindow&) = delete;
    TLiveWindow& operator=(const TLiveWindow&) = delete;

    bool OnScreen() const noexcept { return FEditor != nullptr; }
    // Delivers the window's events (edits, paints, the editor's timer);
    // false once the user has closed the window.
    bool Pump();

    // What the LCD shows, and whether its re-blocking mark is lit.
    std::string LcdText() const;
    bool AccumulationShown() const;

private:
    void Disconnect() noexcept;

    tQuillorn& FEffect;
    std::unique_ptr<tQuillornEditForm> FEditor;
};

} // namespace quillorn
