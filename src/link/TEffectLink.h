#pragma once
// TEffectLink: an effect as its editor sees it. The effect object of the
// plug-in library implements it; so can a stand-in for an effect that the
// editor reaches only through a plug-in format's messages (an LV2 UI writing
// ports and receiving port events), or a program's engine.
//
// Who calls what, on which thread:
// - The editor calls ParamFromEditor (through its PushParam), SetParameter
//   (to apply a whole settings text while connected) and UpdateEditor
//   (through its UpdateFromEffect), on its user-interface thread.
// - Reference is taken by the editor when the effect connects it (SetEffect),
//   on the user-interface thread; it empties when the effect is destroyed.
// An implementation may be called on other threads for its own reasons (a
// host sets parameters from its audio thread), but it calls its editor only on
// the editor's thread: what happens elsewhere it records, and UpdateEditor
// shows it.

#include <cstdint>
#include <memory>

namespace quillorn
{

class TEditorLink;

class TEffectLink
{
public:
    TEffectLink(const TEffectLink&) = delete;
    TEffectLink& operator=(const TEffectLink&) = delete;

    // [ui] Takes parameter index (0..25) from the editor's mirror into the
    // effect, unless the effect is showing values in an editor just now.
    virtual void ParamFromEditor(TEditorLink* editor, int32_t index) = 0;

    // [any] Sets a normalised parameter value as a host does; the connected
    // editor is shown the new value.
    virtual int32_t SetParameter(int32_t index, float value) = 0;

    // [ui] Shows in editor, if it is the connected one, the parameters that
    // changed on other threads since the last call and the latest status.
    virtual void UpdateEditor(TEditorLink& editor) = 0;

    // [ui] A reference to this effect that empties when it is destroyed.
    std::weak_ptr<TEffectLink> Reference() const noexcept { return FSelf; }

protected:
    TEffectLink();
    virtual ~TEffectLink();

private:
    // Points at this effect and owns only a token of its own, so that the
    // editors' weak references expire with the effect.
    std::shared_ptr<TEffectLink> FSelf;
};

} // namespace quillorn
