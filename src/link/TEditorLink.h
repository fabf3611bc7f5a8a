#pragma once
// TEditorLink: an editor as the effect sees it. The editor window derives from
// it, whether it edits the effect inside the plug-in library, a plug-in in
// another process that it reaches through an LV2 UI's port writes, or the
// engine of the JACK program; what it edits is a TEffectLink.
//
// Who calls what, on which thread:
// - The effect calls the 26 setters, MirrorValue and the three status
//   operations, always on the editor's user-interface thread: at once when a
//   parameter is set on that thread, and from UpdateFromEffect for what was
//   set or reported on other threads (automation on the audio thread, the
//   streaming thread's status).
// - The effect calls SetEffect when the editor is connected to it. The
//   reference empties itself when the effect is destroyed.
// - The editor calls PushParam at the end of each setter, and
//   UpdateFromEffect from its idle or timer handler, on its user-interface
//   thread. Both may throw what the effect's side throws; an editor's handler
//   catches it.
// Nothing here may be called from an audio thread. The setters take the
// values in the form the editor mirrors them (ValueFormOf of their index):
// real parameters as the normalised value, the others as the typed value.

#include "params/NoteSet.h"
#include "params/ParamValue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillorn
{

class TEffectLink;

class TEditorLink
{
public:
    TEditorLink(const TEditorLink&) = delete;
    TEditorLink& operator=(const TEditorLink&) = delete;

    // The setters, one per host index 0..25 in this order: update the mirror
    // and the controls, then PushParam with the index. [ui]
    virtual void SetTracking(float value) = 0;
    virtual void SetTuning(float value) = 0;
    virtual void SetMiddleA(float value) = 0;
    virtual void SetScale(TNoteSet notes) = 0;
    virtual void SetOsc1Wave(int32_t wave) = 0;
    virtual void SetOsc1Octave(int32_t octave) = 0;
    virtual void SetOsc2Wave(int32_t wave) = 0;
    virtual void SetOsc2Octave(int32_t octave) = 0;
    virtual void SetOsc2Detune(float value) = 0;
    virtual void SetOsc2Level(float value) = 0;
    virtual void SetFmtDrive(float value) = 0;
    virtual void SetFmtPosition(float value) = 0;
    virtual void SetFmtWidth(float value) = 0;
    virtual void SetFmtShift(float value) = 0;
    virtual void SetFmtBlend(float value) = 0;
    virtual void SetPoles(int32_t poles) = 0;
    virtual void SetCutoff(float value) = 0;
    virtual void SetResonance(float value) = 0;
    virtual void SetFiltFollow(float value) = 0;
    virtual void SetFiltAttack(float value) = 0;
    virtual void SetPitchTrack(float value) = 0;
    virtual void SetEnvFollow(float value) = 0;
    virtual void SetEnvAttack(float value) = 0;
    virtual void SetOscComb(uint8_t mode) = 0;
    virtual void SetZeroCrossings(bool on) = 0;
    virtual void SetEnvGain(float value) = 0;

    // [ui] The mirror's value of parameter index 0..25.
    virtual TParamValue MirrorValue(int32_t index) const = 0;

    // Status from the effect's processing, for the LCD. [ui]
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void RestoreStatus() = 0;
    virtual void ShowAccumulation(bool on) = 0;

    // [ui] The effect this editor's edits go to from now on.
    void SetEffect(TEffectLink& effect) noexcept;
    // [ui] That effect, or nullptr before SetEffect and once it is destroyed.
    TEffectLink* Effect() const noexcept;

    // [ui] Hands parameter index to the effect (its ParamFromEditor); does
    // nothing without an effect.
    void PushParam(int32_t index);

    // [ui] Lets the effect show what arrived for this editor on other
    // threads (its UpdateEditor); does nothing without an effect.
    void UpdateFromEffect();

protected:
    TEditorLink() = default;
    virtual ~TEditorLink();

private:
    std::weak_ptr<TEffectLink> FEffect;
};

} // namespace quillorn
