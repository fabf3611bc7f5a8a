/*
 * Stands in for the editor at the TEditorLink interface and keeps a record the tests can inspect.
 * Calls from the link arrive at the setters, which log them, store the value in the mirror and
 * push the parameter back; Edit goes the other way and starts from the controls. The status calls
 * are only logged. Calls holds the order of everything received, and Mirror the latest value of
 * each parameter.
 */
#pragma once
// An editor stand-in for the link tests: a bare form that is a TEditorLink.
// Each setter stores the value in the mirror, logs the call (setter name,
// value, calling thread) and ends with PushParam, as the editor's setters do.
// Like the editor, selecting ring modulation also sets the level to 1.0
// through the level's own setter, so that a nested push can be seen.

#include "link/TEditorLink.h"
#include "params/ParamTable.h"
#include "platform/core/ThreadIdentity.h"
#include "platform/ui/TForm.h"

#include <string>
#include <vector>

namespace quillorn::testing
{

// One received call. Index stays -1 and Value may stay empty for calls that concern no parameter;
// Text is filled by ShowStatus alone.
struct TEditorCall
{
    std::string What; // setter name, or "ShowStatus", "RestoreStatus", "ShowAccumulation"
    int32_t Index = -1;
    TParamValue Value;
    std::string Text;
    TThreadId Thread = NoThreadId;
};

class TFakeEditor final : public TForm, public TEditorLink
{
public:
    TFakeEditor() : TForm(829, 387) {}

    void SetTracking(float v) override
    {
        Set("SetTracking", piFollowThrsh, TParamValue::OfReal(v));
    }
    void SetTuning(float v) override { Set("SetTuning", piTuning, TParamValue::OfReal(v)); }
    void SetMiddleA(float v) override { Set("SetMiddleA", piMiddleA, TParamValue::OfReal(v)); }
    void SetScale(TNoteSet v) override { Set("SetScale", piScaleStr, TParamValue::OfNotes(v)); }
    void SetOsc1Wave(int32_t v) override
    {
        Set("SetOsc1Wave", piOsc1Wave, TParamValue::OfInteger(v));
    }
    void SetOsc1Octave(int32_t v) override
    {
        Set("SetOsc1Octave", piOsc1Oct, TParamValue::OfInteger(v));
    }
    void SetOsc2Wave(int32_t v) override
    {
        Set("SetOsc2Wave", piOsc2Wave, TParamValue::OfInteger(v));
    }
    void SetOsc2Octave(int32_t v) override
    {
        Set("SetOsc2Octave", piOsc2Oct, TParamValue::OfInteger(v));
    }
    void SetOsc2Detune(float v) override
    {
        Set("SetOsc2Detune", piOsc2Det, TParamValue::OfReal(v));
    }
    void SetOsc2Level(float v) override { Set("SetOsc2Level", piOsc2Vol, TParamValue::OfReal(v)); }
    void SetFmtDrive(float v) override { Set("SetFmtDrive", piMorphShift, TParamValue::OfReal(v)); }
    void SetFmtPosition(float v) override
    {
        Set("SetFmtPosition", piMorphDrive, TParamValue::OfReal(v));
    }
    void SetFmtWidth(float v) override { Set("SetFmtWidth", piMorphPos, TParamValue::OfReal(v)); }
    void SetFmtShift(float v) override { Set("SetFmtShift", piMorphWidth, TParamValue::OfReal(v)); }
    void SetFmtBlend(float v) override { Set("SetFmtBlend", piVcdrBlend, TParamValue::OfReal(v)); }
    void SetPoles(int32_t v) override { Set("SetPoles", piFilePoles, TParamValue::OfInteger(v)); }
    void SetCutoff(float v) override { Set("SetCutoff", piFiltAmt, TParamValue::OfReal(v)); }
    void SetResonance(float v) override { Set("SetResonance", piFiltRes, TParamValue::OfReal(v)); }
    void SetFiltFollow(float v) override
    {
        Set("SetFiltFollow", piFiltFollow, TParamValue::OfReal(v));
    }
    void SetFiltAttack(float v) override
    {
        Set("SetFiltAttack", piFiltSmear, TParamValue::OfReal(v));
    }
    void SetPitchTrack(float v) override
    {
        Set("SetPitchTrack", piFiltPTrack, TParamValue::OfReal(v));
    }
    void SetEnvFollow(float v) override
    {
        Set("SetEnvFollow", piAmpFollow, TParamValue::OfReal(v));
    }
    void SetEnvAttack(float v) override { Set("SetEnvAttack", piAmpSmear, TParamValue::OfReal(v)); }
    void SetOscComb(uint8_t v) override
    {
        // Written out instead of using Set, because the level's setter has to run between storing
        // the mode and pushing it. For 2 the log reads SetOscComb, SetOsc2Level, but the pushes
        // come in the order piOsc2Vol, piOscCombMode.
        Log("SetOscComb", piOscCombMode, TParamValue::OfByte(v));
        Mirror[static_cast<size_t>(piOscCombMode)] = TParamValue::OfByte(v);
        // The mode is already in the mirror here, so whoever reads it during the nested push finds
        // the new one.
        if (v == 2)
            SetOsc2Level(1.0f);
        PushParam(piOscCombMode);
    }
    void SetZeroCrossings(bool v) override
    {
        Set("SetZeroCrossings", piZeroCrossing, TParamValue::OfFlag(v));
    }
    void SetEnvGain(float v) override { Set("SetEnvGain", piAmpGain, TParamValue::OfReal(v)); }

    TParamValue MirrorValue(int32_t index) const override
    {
        // The index is not checked; it must be that of a parameter, not the -1 used in the log.
        return Mirror[static_cast<size_t>(index)];
    }

    // The three status calls touch neither the mirror nor PushParam, so they cannot cause a
    // parameter change.
    void ShowStatus(const std::string& text) override { Log("ShowStatus", -1, {}, text); }
    void RestoreStatus() override { Log("RestoreStatus", -1, {}); }
    void ShowAccumulation(bool on) override
    {
        Log("ShowAccumulation", -1, TParamValue::OfFlag(on));
    }

    // An edit on the controls: the mirror takes the value and is pushed.
    void Edit(int32_t index, TParamValue value)
    {
        // Not logged, so that Calls holds only what came in through the interface and a test can
        // tell an echo from its own edit.
        Mirror[static_cast<size_t>(index)] = value;
        PushParam(index);
    }

    TParamValues Mirror{};
    std::vector<TEditorCall> Calls;

private:
    void Log(const char* what, int32_t index, TParamValue value, std::string text = {})
    {
        // The thread is taken at the moment of the call, so Log must run directly in the setter
        // for the entry to show who called it.
        Calls.push_back({what, index, value, std::move(text), CurrentThreadId()});
    }
    void Set(const char* what, int32_t index, TParamValue value)
    {
        // Logged before the push, so that calls nested within it appear after this one.
        Log(what, index, value);
        // Stored before the push, so that MirrorValue gives the new value while the push is
        // running.
        Mirror[static_cast<size_t>(index)] = value;
        PushParam(index);
    }
};

} // namespace quillorn::testing
