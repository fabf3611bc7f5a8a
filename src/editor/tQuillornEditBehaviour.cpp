// tQuillornEditForm: the mirror, the setters with their rules, the presets,
// the handlers and the window events.

#include "editor/tQuillornEditForm.h"

#include "QuillornProduct.h"
#include "controls/ControlRounding.h"
#include "link/TEffectLink.h"
#include "params/FactoryPresets.h"
#include "params/SettingsText.h"
#include "params/tParams.h"
#include "platform/ErrorReport.h"
#include "platform/ScopedFloatMode.h"
#include "platform/ui/Dialogs.h"

#include <memory>

namespace quillorn
{

namespace
{

// Controls that depend on a value are usable only above it.
constexpr double EnableThreshold = 0.0001;
// The level above which FM of a sawtooth is held back, and where it is held.
constexpr double LevelClampThreshold = 0.999;
constexpr float ClampedLevel = 0.97f;

// The mode bytes equal the button positions in FModeGroup (mix 0, FM 1, ring modulation 2):
// SetOscComb lights by the byte and butOsc2ModeChange takes the byte from the position.
constexpr uint8_t ModeFM = 1;
constexpr uint8_t ModeRingMod = 2;
constexpr int32_t WaveSawtooth = 0;

// Octave -2..2 on a knob that runs 0..1 in five steps.
float KnobOfOctave(int32_t octave)
{
    return static_cast<float>(octave) * 0.25f + 0.5f;
}

int32_t OctaveOfKnob(float value)
{
    return RoundToNearest((static_cast<double>(value) - 0.5) * 4.0);
}

// A mode beyond the table gives an empty text instead of a read past its end.
const char* OscCombText(uint8_t mode)
{
    return mode < OscCombNames.size() ? OscCombNames[mode] : "";
}

// Holds the loading flag up for a scope and lowers it however the scope ends.
class TLoadingFlag
{
public:
    explicit TLoadingFlag(bool& flag) : FFlag(flag) { FFlag = true; }
    // Lowers the flag to false, not to the value it had before, so two of these must not be nested
    // on one flag.
    ~TLoadingFlag() { FFlag = false; }
    TLoadingFlag(const TLoadingFlag&) = delete;
    TLoadingFlag& operator=(const TLoadingFlag&) = delete;

private:
    bool& FFlag;
};

} // namespace

// The mirror and the LCD.

TParamValue tQuillornEditForm::MirrorValue(int32_t index) const
{
    // An index outside the mirror gets a default value; the cast below would turn a negative one
    // into a huge position.
    if (index < 0 || index >= ParamCount)
        return {};
    return FMirror[static_cast<size_t>(index)];
}

void tQuillornEditForm::ShowStatus(const std::string& text)
{
    labLCD->SetCaption(text);
}

void tQuillornEditForm::RestoreStatus()
{
    // FPresetName keeps the last loaded name after a preset is dropped, so the index decides
    // whether the name may be shown.
    labLCD->SetCaption(FPresetIndex != 0 ? FPresetName : std::string());
}

void tQuillornEditForm::ShowAccumulation(bool on)
{
    labBufferAccMode->SetVisible(on);
}

// The steps the setters share: compare with the mirror and let a real change
// drop the preset, store, show.

void tQuillornEditForm::StoreReal(int32_t index, TRubberKnob& knob, float value)
{
    TParamValue& mirror = FMirror[static_cast<size_t>(index)];
    // Compared before the mirror is overwritten, and exactly: the smallest difference counts as a
    // change and drops the preset.
    DropPresetIfChanged(mirror.Real == value);
    mirror = TParamValue::OfReal(value);
    knob.SetValue(value);
}

void tQuillornEditForm::StoreTyped(int32_t index, TParamValue value)
{
    TParamValue& mirror = FMirror[static_cast<size_t>(index)];
    DropPresetIfChanged(SameValue(ValueFormOf(index), mirror, value));
    mirror = value;
}

void tQuillornEditForm::StoreOctave(int32_t index, TRubberKnob& knob, int32_t octave)
{
    StoreTyped(index, TParamValue::OfInteger(octave));
    knob.SetValue(KnobOfOctave(octave));
}

void tQuillornEditForm::EnableAbove(float value, std::initializer_list<TControl*> controls)
{
    // The comparison is strict and done in double: the float nearest 0.0001 widens to slightly
    // less than the threshold and still disables the controls.
    const bool enabled = static_cast<double>(value) > EnableThreshold;
    for (TControl* control : controls)
        control->SetEnabled(enabled);
}

void tQuillornEditForm::DropPresetIfChanged(bool unchanged)
{
    // While a settings text is loading, its values may differ from the mirror, and without the
    // flag the first such setter would clear the preset just selected. SelectPreset(0) changes no
    // parameter; it puts out the preset lights and empties the LCD.
    if (!unchanged && !FLoading)
        SelectPreset(0);
}

// Judges the given level against the mode and wave already in the mirror, so a setter of either
// must store it before asking. With FM and a sawtooth, 1.0 needs the clamp and 0.99 does not.
bool tQuillornEditForm::LevelClampNeeded(float level) const
{
    return static_cast<double>(level) > LevelClampThreshold &&
           FMirror[piOscCombMode].Byte() == ModeFM && FMirror[piOsc1Wave].Typed == WaveSawtooth;
}

// The setters, in host index order.

void tQuillornEditForm::SetTracking(float value)
{
    StoreReal(piFollowThrsh, *rkThresh, value);
    // PushParam is given only the index, so the setters put the new value in the mirror before
    // they call it.
    PushParam(piFollowThrsh);
}

void tQuillornEditForm::SetTuning(float value)
{
    StoreReal(piTuning, *rkTune, value);
    // Turned down to zero, tuning also disables the middle A knob and the twelve scale buttons.
    EnableAbove(value, {rkMiddleA});
    for (TRubberLEDButton* button : FScaleButtons)
        EnableAbove(value, {button});
    PushParam(piTuning);
}

void tQuillornEditForm::SetMiddleA(float value)
{
    StoreReal(piMiddleA, *rkMiddleA, value);
    PushParam(piMiddleA);
}

void tQuillornEditForm::SetScale(TNoteSet notes)
{
    StoreTyped(piScaleStr, TParamValue::OfNotes(notes));
    // Bit 0 is A and bit 3 is C, in the order of FScaleButtons: notes = 9 lights A and C and puts
    // the other ten out.
    for (int bit = 0; bit < NoteCount; ++bit)
        FScaleButtons[static_cast<size_t>(bit)]->SetButtonState((notes >> bit & 1) != 0 ? rlbUpOn
                                                                                        : rlbUpOff);
    PushParam(piScaleStr);
}

void tQuillornEditForm::SetOsc1Wave(int32_t wave)
{
    StoreTyped(piOsc1Wave, TParamValue::OfInteger(wave));
    LightOne(FOsc1WaveGroup, wave);
    // The wave is already stored, so the test sees it. Under FM at level 1.0, choosing the
    // sawtooth pushes level 0.97 first and the wave afterwards, so the effect is not sent that
    // wave with the full level still set.
    if (LevelClampNeeded(FMirror[piOsc2Vol].Real))
        SetOsc2Level(ClampedLevel);
    PushParam(piOsc1Wave);
}

void tQuillornEditForm::SetOsc1Octave(int32_t octave)
{
    StoreOctave(piOsc1Oct, *rkOsc1Octave, octave);
    PushParam(piOsc1Oct);
}

void tQuillornEditForm::SetOsc2Wave(int32_t wave)
{
    StoreTyped(piOsc2Wave, TParamValue::OfInteger(wave));
    LightOne(FOsc2WaveGroup, wave);
    PushParam(piOsc2Wave);
}

void tQuillornEditForm::SetOsc2Octave(int32_t octave)
{
    StoreOctave(piOsc2Oct, *rkOsc2Octave, octave);
    PushParam(piOsc2Oct);
}

void tQuillornEditForm::SetOsc2Detune(float value)
{
    StoreReal(piOsc2Det, *rkOsc2Detune, value);
    PushParam(piOsc2Det);
}

void tQuillornEditForm::SetOsc2Level(float value)
{
    // The preset is dropped for the value asked for; the value kept may be
    // the clamped one.
    TParamValue& mirror = FMirror[piOsc2Vol];
    DropPresetIfChanged(mirror.Real == value);
    // With FM, a sawtooth and 0.97 in the mirror, a request for 1.0 counts as a change in the test
    // above and drops the preset, although 0.97 is stored again.
    if (LevelClampNeeded(value))
        value = ClampedLevel;
    mirror = TParamValue::OfReal(value);
    rkOsc2Level->SetValue(value);
    // The level knob itself is not in the list; disabled at zero, it could not be turned up again.
    EnableAbove(value,
                {butOsc2Sawtooth, butOsc2Square, butOsc2Triangle, rkOsc2Octave, rkOsc2Detune});
    PushParam(piOsc2Vol);
}

// The index names do not follow the knob names: drive is stored under piMorphShift, position under
// piMorphDrive, width under piMorphPos and shift under piMorphWidth. ApplySettingsText reads the
// same pairs, so the two places have to change together.
void tQuillornEditForm::SetFmtDrive(float value)
{
    StoreReal(piMorphShift, *rkDrive, value);
    PushParam(piMorphShift);
}

void tQuillornEditForm::SetFmtPosition(float value)
{
    StoreReal(piMorphDrive, *rkPosition, value);
    PushParam(piMorphDrive);
}

void tQuillornEditForm::SetFmtWidth(float value)
{
    StoreReal(piMorphPos, *rkWidth, value);
    PushParam(piMorphPos);
}

void tQuillornEditForm::SetFmtShift(float value)
{
    StoreReal(piMorphWidth, *rkShift, value);
    PushParam(piMorphWidth);
}

void tQuillornEditForm::SetFmtBlend(float value)
{
    StoreReal(piVcdrBlend, *rkBlend, value);
    EnableAbove(value, {rkDrive, rkPosition, rkWidth, rkShift});
    PushParam(piVcdrBlend);
}

void tQuillornEditForm::SetPoles(int32_t poles)
{
    StoreTyped(piFilePoles, TParamValue::OfInteger(poles));
    // The value counts pole pairs from 1: 1 lights but2Pole, 2 lights but4Pole and 3 lights
    // but6Pole.
    LightOne(FPoleGroup, poles - 1);
    PushParam(piFilePoles);
}

void tQuillornEditForm::SetCutoff(float value)
{
    StoreReal(piFiltAmt, *rkCutoff, value);
    PushParam(piFiltAmt);
}

void tQuillornEditForm::SetResonance(float value)
{
    StoreReal(piFiltRes, *rkResonance, value);
    PushParam(piFiltRes);
}

void tQuillornEditForm::SetFiltFollow(float value)
{
    StoreReal(piFiltFollow, *rkFiltFollow, value);
    EnableAbove(value, {rkFiltAttack});
    PushParam(piFiltFollow);
}

void tQuillornEditForm::SetFiltAttack(float value)
{
    StoreReal(piFiltSmear, *rkFiltAttack, value);
    PushParam(piFiltSmear);
}

void tQuillornEditForm::SetPitchTrack(float value)
{
    StoreReal(piFiltPTrack, *rkPitchTrack, value);
    PushParam(piFiltPTrack);
}

void tQuillornEditForm::SetEnvFollow(float value)
{
    StoreReal(piAmpFollow, *rkEnvFollow, value);
    EnableAbove(value, {rkEnvAttack});
    PushParam(piAmpFollow);
}

void tQuillornEditForm::SetEnvAttack(float value)
{
    StoreReal(piAmpSmear, *rkEnvAttack, value);
    PushParam(piAmpSmear);
}

void tQuillornEditForm::SetOscComb(uint8_t mode)
{
    StoreTyped(piOscCombMode, TParamValue::OfByte(mode));
    LightOne(FModeGroup, mode);
    labOsc2ModeDisp->SetCaption(OscCombText(mode));
    // In ring modulation the level is fixed at 1.0 below, so its knob is locked.
    rkOsc2Level->SetEnabled(mode != ModeRingMod);
    // The level goes to the effect before the mode does.
    if (LevelClampNeeded(FMirror[piOsc2Vol].Real))
        SetOsc2Level(ClampedLevel);
    // The mode stored above is no longer FM, so this 1.0 passes unclamped. It stays when ring
    // modulation is left: changing to FM with a sawtooth then turns it into 0.97 through the test
    // above.
    if (mode == ModeRingMod)
        SetOsc2Level(1.0f);
    PushParam(piOscCombMode);
}

void tQuillornEditForm::SetZeroCrossings(bool on)
{
    StoreTyped(piZeroCrossing, TParamValue::OfFlag(on));
    butTrackZC->SetButtonState(on ? rlbUpOn : rlbUpOff);
    butTrackFFT->SetButtonState(on ? rlbUpOff : rlbUpOn);
    labTrackDisp->SetCaption(TrackingNames[on ? 1 : 0]);
    PushParam(piZeroCrossing);
}

void tQuillornEditForm::SetEnvGain(float value)
{
    StoreReal(piAmpGain, *rkGain, value);
    PushParam(piAmpGain);
}

// Presets and settings texts.

void tQuillornEditForm::SelectPreset(int32_t index)
{
    // Index 0 means no preset, and 1 to 10 name the buttons. LightOne gets index - 1, and the -1
    // that 0 produces matches no button, so the whole group goes dark.
    FPresetIndex = index;
    LightOne(FPresetGroup, index - 1);
    if (index == 0)
        labLCD->SetCaption("");
    else
        ApplySettingsText(FactoryPresetText(index));
}

void tQuillornEditForm::ApplySettingsText(const std::string& text)
{
    // Held until return or exception, so the setters below cannot drop the preset being loaded.
    const TLoadingFlag loading(FLoading);
    const auto settings = std::make_unique<tParams>();
    settings->LoadFromText(text);
    FPresetName = settings->PresetName();
    labLCD->SetCaption(FPresetName);
    // With an effect, the values go to its parameters and the setters below are skipped;
    // NativePaint and NativeTimer call UpdateFromEffect to bring the form up to date.
    if (TEffectLink* effect = Effect())
    {
        for (int32_t index = 0; index < ParamCount; ++index)
            effect->SetParameter(index, settings->Items(index).Value());
        return;
    }
    const TParamValues v = ParamValuesOf(*settings);
    SetTuning(v[piTuning].Real);
    SetMiddleA(v[piMiddleA].Real);
    SetScale(v[piScaleStr].Notes());
    SetOsc1Wave(v[piOsc1Wave].Typed);
    SetOsc1Octave(v[piOsc1Oct].Typed);
    SetOsc2Wave(v[piOsc2Wave].Typed);
    SetOsc2Octave(v[piOsc2Oct].Typed);
    SetOsc2Detune(v[piOsc2Det].Real);
    SetOsc2Level(v[piOsc2Vol].Real);
    // Placed after the wave and the level: its clamp test reads both from the mirror, and for ring
    // modulation its 1.0 has to be the last level set.
    SetOscComb(v[piOscCombMode].Byte());
    SetTracking(v[piFollowThrsh].Real);
    SetZeroCrossings(v[piZeroCrossing].Flag());
    SetFmtDrive(v[piMorphShift].Real);
    SetFmtPosition(v[piMorphDrive].Real);
    SetFmtWidth(v[piMorphPos].Real);
    SetFmtShift(v[piMorphWidth].Real);
    SetFmtBlend(v[piVcdrBlend].Real);
    SetPoles(v[piFilePoles].Typed);
    SetCutoff(v[piFiltAmt].Real);
    SetResonance(v[piFiltRes].Real);
    SetFiltFollow(v[piFiltFollow].Real);
    SetFiltAttack(v[piFiltSmear].Real);
    SetPitchTrack(v[piFiltPTrack].Real);
    SetEnvFollow(v[piAmpFollow].Real);
    SetEnvAttack(v[piAmpSmear].Real);
    SetEnvGain(v[piAmpGain].Real);
}

// Button groups.

int tQuillornEditForm::IndexInGroup(const TControl* pressed, TButtonGroup group)
{
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i] == pressed)
            return static_cast<int>(i);
    // rbPresetChange and butPoleChange add 1 to the position, so a control outside the group gives
    // 0 there.
    return -1;
}

// Rewrites every button of the group, so a position outside it, such as -1, leaves none lit.
void tQuillornEditForm::LightOne(TButtonGroup group, int position)
{
    for (size_t i = 0; i < group.size(); ++i)
        group[i]->SetButtonState(static_cast<int>(i) == position ? rlbUpOn : rlbUpOff);
}

// Serves the LED events, which only change lights: the pressed button keeps its state, and the
// mirror and the effect are left to the matching change handler.
void tQuillornEditForm::UnlightOthers(const TControl* pressed, TButtonGroup group)
{
    for (TRubberLEDButton* button : group)
        if (button != pressed)
            button->SetButtonState(rlbUpOff);
}

// Handlers.

void tQuillornEditForm::FormCreate()
{
    for (TRubberLEDButton* button : FButtons)
    {
        button->SetDisabledOn(iDisabledOn);
        button->SetDisabledOff(iDisabledOff);
    }

    // Faceplate presentation: the faceplate shows every static element.
    for (TControl* component : FComponents)
    {
        if (auto* label = dynamic_cast<TLabel*>(component))
        {
            // These five have text that is set at run time, so they stay as live labels above the
            // faceplate.
            if (label != labVersion && label != labVersionShd && label != labLCD &&
                label != labOsc2ModeDisp && label != labTrackDisp)
                label->SetVisible(false);
        }
        else if (auto* image = dynamic_cast<TImage*>(component))
        {
            if (image != IFacePlate && image != LogoImage)
                image->SetVisible(false);
        }
        else if (dynamic_cast<TBevel*>(component) != nullptr ||
                 dynamic_cast<TPaintedPanel*>(component) != nullptr ||
                 dynamic_cast<TBrushedMetal*>(component) != nullptr)
        {
            component->SetVisible(false);
        }
    }
    for (TRubberKnob* knob : FKnobs)
        knob->Labels().Clear();
    LogoImage->SetVisible(false);

    labVersionShd->SetCaption(product::EditorVersion);
    labVersion->SetCaption(product::EditorVersion);

    SelectPreset(1);

    MoveTo(0, 0);

    // At 96 pixels per inch this picks MS Sans Serif, at 120 Arial.
    const char* fontName = PixelsPerInch() <= 100 ? "MS Sans Serif" : "Arial";
    for (TRubberKnob* knob : FKnobs)
    {
        knob->Font().SetName(fontName);
        knob->Font().SetHeight(TFont::DefaultHeight);
    }
    for (TLabel* label : FLabels)
    {
        // Keeps the small font that CreateComponents gave it, as its box is only 20 x 10 pixels.
        if (label == labBufferAccMode)
            continue;
        label->Font().SetName(fontName);
        label->Font().SetHeight(TFont::DefaultHeight);
    }
}

// Knobs reach the effect when released, and any release drops the preset.
void tQuillornEditForm::KnobReleased(TRubberKnob& knob, void (tQuillornEditForm::*setter)(float))
{
    (this->*setter)(knob.Value());
    // Needed even after the setter, which drops the preset only for a changed value: a knob let go
    // where it started ends up here too.
    SelectPreset(0);
}

void tQuillornEditForm::rkTuneChange(TControl*)
{
    KnobReleased(*rkTune, &tQuillornEditForm::SetTuning);
}

void tQuillornEditForm::rkMiddleAChange(TControl*)
{
    KnobReleased(*rkMiddleA, &tQuillornEditForm::SetMiddleA);
}

void tQuillornEditForm::rkOsc1OctaveChange(TControl*)
{
    // The octave knobs cannot use KnobReleased, whose setter takes a float, so they convert the
    // position first.
    SetOsc1Octave(OctaveOfKnob(rkOsc1Octave->Value()));
    SelectPreset(0);
}

void tQuillornEditForm::rkOsc2OctaveChange(TControl*)
{
    SetOsc2Octave(OctaveOfKnob(rkOsc2Octave->Value()));
    SelectPreset(0);
}

void tQuillornEditForm::rkOsc2DetuneChange(TControl*)
{
    KnobReleased(*rkOsc2Detune, &tQuillornEditForm::SetOsc2Detune);
}

void tQuillornEditForm::rkOsc2LevelChange(TControl*)
{
    KnobReleased(*rkOsc2Level, &tQuillornEditForm::SetOsc2Level);
}

void tQuillornEditForm::rkThreshChange(TControl*)
{
    KnobReleased(*rkThresh, &tQuillornEditForm::SetTracking);
}

void tQuillornEditForm::rkDriveChange(TControl*)
{
    KnobReleased(*rkDrive, &tQuillornEditForm::SetFmtDrive);
}

void tQuillornEditForm::rkPositionChange(TControl*)
{
    KnobReleased(*rkPosition, &tQuillornEditForm::SetFmtPosition);
}

void tQuillornEditForm::rkWidthChange(TControl*)
{
    KnobReleased(*rkWidth, &tQuillornEditForm::SetFmtWidth);
}

void tQuillornEditForm::rkShiftChange(TControl*)
{
    KnobReleased(*rkShift, &tQuillornEditForm::SetFmtShift);
}

void tQuillornEditForm::rkBlendChange(TControl*)
{
    KnobReleased(*rkBlend, &tQuillornEditForm::SetFmtBlend);
}

void tQuillornEditForm::rkCutoffChange(TControl*)
{
    KnobReleased(*rkCutoff, &tQuillornEditForm::SetCutoff);
}

void tQuillornEditForm::rkResonanceChange(TControl*)
{
    KnobReleased(*rkResonance, &tQuillornEditForm::SetResonance);
}

void tQuillornEditForm::rkFiltFollowChange(TControl*)
{
    KnobReleased(*rkFiltFollow, &tQuillornEditForm::SetFiltFollow);
}

void tQuillornEditForm::rkFiltAttackChange(TControl*)
{
    KnobReleased(*rkFiltAttack, &tQuillornEditForm::SetFiltAttack);
}

void tQuillornEditForm::rkPitchTrackChange(TControl*)
{
    KnobReleased(*rkPitchTrack, &tQuillornEditForm::SetPitchTrack);
}

void tQuillornEditForm::rkEnvFollowChange(TControl*)
{
    KnobReleased(*rkEnvFollow, &tQuillornEditForm::SetEnvFollow);
}

void tQuillornEditForm::rkEnvAttackChange(TControl*)
{
    KnobReleased(*rkEnvAttack, &tQuillornEditForm::SetEnvAttack);
}

void tQuillornEditForm::rkGainChange(TControl*)
{
    KnobReleased(*rkGain, &tQuillornEditForm::SetEnvGain);
}

void tQuillornEditForm::rbPresetChange(TControl* sender)
{
    SelectPreset(IndexInGroup(sender, FPresetGroup) + 1);
}

void tQuillornEditForm::rbPresetLEDChange(TControl* sender)
{
    UnlightOthers(sender, FPresetGroup);
}

void tQuillornEditForm::butScaleChange(TControl*)
{
    // The set is rebuilt from the lights of all twelve buttons, because a press reports one button
    // and not the resulting scale.
    TNoteSet notes = 0;
    for (int bit = 0; bit < NoteCount; ++bit)
        if (FScaleButtons[static_cast<size_t>(bit)]->ButtonState() == rlbUpOn)
            notes = static_cast<TNoteSet>(notes | 1u << bit);
    SetScale(notes);
    SelectPreset(0);
}

void tQuillornEditForm::butOsc1WaveChange(TControl* sender)
{
    SetOsc1Wave(IndexInGroup(sender, FOsc1WaveGroup));
    SelectPreset(0);
}

void tQuillornEditForm::butOsc1WaveLEDChange(TControl* sender)
{
    UnlightOthers(sender, FOsc1WaveGroup);
}

void tQuillornEditForm::butOsc2WaveChange(TControl* sender)
{
    SetOsc2Wave(IndexInGroup(sender, FOsc2WaveGroup));
    SelectPreset(0);
}

void tQuillornEditForm::butOsc2WaveLEDChange(TControl* sender)
{
    UnlightOthers(sender, FOsc2WaveGroup);
}

void tQuillornEditForm::butOsc2ModeChange(TControl* sender)
{
    SetOscComb(static_cast<uint8_t>(IndexInGroup(sender, FModeGroup)));
    SelectPreset(0);
}

void tQuillornEditForm::butTrackChange(TControl*)
{
    // Only the zero-crossing button is read, so a press on butTrackFFT takes effect only if
    // butTrackLEDChange has put that light out first.
    SetZeroCrossings(butTrackZC->ButtonState() == rlbUpOn);
    SelectPreset(0);
}

void tQuillornEditForm::butTrackLEDChange(TControl* sender)
{
    UnlightOthers(sender, FTrackGroup);
}

void tQuillornEditForm::butPoleChange(TControl* sender)
{
    SetPoles(IndexInGroup(sender, FPoleGroup) + 1);
    SelectPreset(0);
}

void tQuillornEditForm::butPoleLEDChange(TControl* sender)
{
    UnlightOthers(sender, FPoleGroup);
}

void tQuillornEditForm::labLCDClick(TControl*)
{
    if (!FDeveloperMode)
        return;
    // Shown to be copied; whatever comes back is not applied.
    std::string text = FormatSettingsText(FMirror);
    if (!FBoxesInWindow)
    {
        InputQuery("Current settings", "Copy and store", text);
        return;
    }
    if (FSettingsBox == nullptr)
    {
        // Made on top of every other control, in the labels' font.
        FSettingsBox = &AddControl<tSettingsBox>();
        FSettingsBox->SetFont(labLCD->Font());
        FSettingsBox->Font().SetColour(clWindowText);
        FSettingsBox->Font().SetBold(false);
    }
    FSettingsBox->Open("Current settings", "Copy and store", text);
    OfferText(text);
}

// The logo's OnClick, set in CreateSourceImages, calls this handler, so it has to exist though it
// does nothing.
void tQuillornEditForm::LogoImageClick(TControl*) {}

// Window events.

void tQuillornEditForm::ShowRecordedChanges() noexcept
{
    // An exception leaving a noexcept function would end the process, so a failure is caught and
    // reported here and the paint or timer tick goes on.
    try
    {
        UpdateFromEffect();
    }
    catch (...)
    {
        ReportError("The editor could not show the effect's values");
    }
}

void tQuillornEditForm::NativePaint(const TRect& area)
{
    // The float mode has to cover the base class call as well, because the controls paint inside
    // it.
    const ScopedFloatMode mode;
    // Runs before the base class paints, so this paint already shows the newest values.
    ShowRecordedChanges();
    TForm::NativePaint(area);
}

void tQuillornEditForm::NativeMouseDown(TMouseButton button, int x, int y)
{
    const ScopedFloatMode mode;
    TForm::NativeMouseDown(button, x, y);
}

void tQuillornEditForm::NativeMouseMove(int x, int y)
{
    const ScopedFloatMode mode;
    TForm::NativeMouseMove(x, y);
}

void tQuillornEditForm::NativeMouseUp(TMouseButton button, int x, int y)
{
    const ScopedFloatMode mode;
    TForm::NativeMouseUp(button, x, y);
}

void tQuillornEditForm::NativeTimer()
{
    const ScopedFloatMode mode;
    ShowRecordedChanges();
    TForm::NativeTimer();
}

} // namespace quillorn
