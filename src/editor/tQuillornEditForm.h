#pragma once
// The editor window: a fixed-size (829 x 387) borderless form that the host
// embeds in its own window. Its face is one pre-composed bitmap, the
// faceplate (tFacePlate), drawn from the hidden design-time components that
// this form also holds (brushed-metal ground, green panels, captions, holes,
// screws, logo); over it sit the live controls: 20 knobs, 36 LED buttons, the
// two version labels and the three displays, and the re-blocking mark.
//
// The editor keeps its own copy of the 26 parameter values, the mirror (real
// parameters as their normalised value, the others as their typed value) and
// shows it on the controls. A gesture becomes a setter call: compare with the
// mirror (a real change clears the preset selection, except while a settings
// text is applied), store, show, the setter's own rules, then PushParam hands
// the value to the connected effect. The effect calls the same setters to
// show its values (TEditorLink).
//
// Thread: [ui]. Everything here runs on the editor's user-interface thread:
// the host's thread on Win32 and headless, the library's editor thread for
// an X11 window. UpdateFromEffect shows what the effect recorded on other
// threads; the form's timer (every EditorUpdateInterval ms) and its paints
// call it.

#include "controls/PlugInControls.h"
#include "editor/tSettingsBox.h"
#include "link/TEditorLink.h"
#include "params/ParamValue.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillorn
{

// The members of a button group, in their order.
using TButtonGroup = std::span<TRubberLEDButton* const>;

class tQuillornEditForm : public TForm, public TEditorLink
{
public:
    // The interval of the timer that shows what the effect recorded on other
    // threads, in milliseconds.
    static constexpr int EditorUpdateInterval = 15;

    tQuillornEditForm();
    ~tQuillornEditForm() override;

    // The class reference registered for the editor.
    static TForm* CreateInstance();

    // A form with the components as designed and nothing more: all visible,
    // knobs with their tick labels, no faceplate and no FormCreate. The
    // faceplate is composed from one.
    static std::unique_ptr<tQuillornEditForm> CreateDesignForm();

    // The components that the faceplate depicts, in creation order.
    const std::vector<TControl*>& FacePlateParts() const { return FFacePlateParts; }
    // Every component of the form, in creation order (the knobs' dots, which
    // the knobs own, are not among them).
    const std::vector<TControl*>& Components() const { return FComponents; }

    // TEditorLink: the setters, one per host index in index order.
    void SetTracking(float value) override;
    void SetTuning(float value) override;
    void SetMiddleA(float value) override;
    void SetScale(TNoteSet notes) override;
    void SetOsc1Wave(int32_t wave) override;
    void SetOsc1Octave(int32_t octave) override;
    void SetOsc2Wave(int32_t wave) override;
    void SetOsc2Octave(int32_t octave) override;
    void SetOsc2Detune(float value) override;
    void SetOsc2Level(float value) override;
    void SetFmtDrive(float value) override;
    void SetFmtPosition(float value) override;
    void SetFmtWidth(float value) override;
    void SetFmtShift(float value) override;
    void SetFmtBlend(float value) override;
    void SetPoles(int32_t poles) override;
    void SetCutoff(float value) override;
    void SetResonance(float value) override;
    void SetFiltFollow(float value) override;
    void SetFiltAttack(float value) override;
    void SetPitchTrack(float value) override;
    void SetEnvFollow(float value) override;
    void SetEnvAttack(float value) override;
    void SetOscComb(uint8_t mode) override;
    void SetZeroCrossings(bool on) override;
    void SetEnvGain(float value) override;

    TParamValue MirrorValue(int32_t index) const override;
    const TParamValues& Mirror() const { return FMirror; }

    // The LCD: a status text, the preset name (or nothing) back, and the
    // re-blocking mark.
    void ShowStatus(const std::string& text) override;
    void RestoreStatus() override;
    void ShowAccumulation(bool on) override;

    // Selects factory preset 1..10 and applies it, or none with 0.
    void SelectPreset(int32_t index);
    int32_t PresetIndex() const { return FPresetIndex; }
    const std::string& PresetName() const { return FPresetName; }
    // Reads a settings text and applies its 26 values: through the effect's
    // SetParameter when connected, through the setters otherwise. A text that
    // does not parse changes nothing and its EConvertError reaches the caller;
    // the loading flag is cleared however this ends.
    void ApplySettingsText(const std::string& text);
    bool Loading() const { return FLoading; }
    // Clears the preset selection when a value really changed outside a
    // settings text.
    void DropPresetIfChanged(bool unchanged);
    // True when level is above 0.999 while the combination mode is FM and
    // oscillator 1 plays a sawtooth.
    bool LevelClampNeeded(float level) const;

    // Position of pressed in group, from 0; -1 when it is no member.
    static int IndexInGroup(const TControl* pressed, TButtonGroup group);
    // Lights the member at position and puts out the others (all with a
    // position outside the group).
    static void LightOne(TButtonGroup group, int position);
    // Puts out every member other than pressed.
    static void UnlightOthers(const TControl* pressed, TButtonGroup group);

    TButtonGroup PresetGroup() const { return FPresetGroup; }
    TButtonGroup Osc1WaveGroup() const { return FOsc1WaveGroup; }
    TButtonGroup Osc2WaveGroup() const { return FOsc2WaveGroup; }
    TButtonGroup ModeGroup() const { return FModeGroup; }
    TButtonGroup TrackGroup() const { return FTrackGroup; }
    TButtonGroup PoleGroup() const { return FPoleGroup; }
    // The scale buttons by note bit (bit 0 is A).
    TButtonGroup ScaleButtons() const { return FScaleButtons; }
    std::span<TRubberKnob* const> Knobs() const { return FKnobs; }
    std::span<TRubberLEDButton* const> Buttons() const { return FButtons; }

    // The copy-and-store box of the displays. Off unless the environment
    // variable QUILLORN_DEVELOPER_MODE is "1" when the editor is made.
    bool DeveloperMode() const { return FDeveloperMode; }
    void SetDeveloperMode(bool on) { FDeveloperMode = on; }
    // Off: the box is the back end's modal box. On (for hosts that call the
    // editor from inside their own event loop, where a box must not run a
    // loop of its own): it is drawn inside the editor window (tSettingsBox)
    // and its text is offered to other programs to paste.
    bool BoxesInWindow() const { return FBoxesInWindow; }
    void SetBoxesInWindow(bool on) { FBoxesInWindow = on; }
    // The in-window box, nullptr until first opened.
    tSettingsBox* SettingsBox() const { return FSettingsBox; }

    // Window events: the library's floating-point mode for each, and what the
    // effect recorded elsewhere is shown before a paint and at every tick.
    void NativePaint(const TRect& area) override;
    void NativeMouseDown(TMouseButton button, int x, int y) override;
    void NativeMouseMove(int x, int y) override;
    void NativeMouseUp(TMouseButton button, int x, int y) override;
    void NativeTimer() override;

    // Event handlers, bound as designed.
    void FormCreate();
    void rkTuneChange(TControl* sender);
    void rkMiddleAChange(TControl* sender);
    void rkOsc1OctaveChange(TControl* sender);
    void rkOsc2OctaveChange(TControl* sender);
    void rkOsc2DetuneChange(TControl* sender);
    void rkOsc2LevelChange(TControl* sender);
    void rkThreshChange(TControl* sender);
    void rkDriveChange(TControl* sender);
    void rkPositionChange(TControl* sender);
    void rkWidthChange(TControl* sender);
    void rkShiftChange(TControl* sender);
    void rkBlendChange(TControl* sender);
    void rkCutoffChange(TControl* sender);
    void rkResonanceChange(TControl* sender);
    void rkFiltFollowChange(TControl* sender);
    void rkFiltAttackChange(TControl* sender);
    void rkPitchTrackChange(TControl* sender);
    void rkEnvFollowChange(TControl* sender);
    void rkEnvAttackChange(TControl* sender);
    void rkGainChange(TControl* sender);
    void rbPresetChange(TControl* sender);
    void rbPresetLEDChange(TControl* sender);
    void butScaleChange(TControl* sender);
    void butOsc1WaveChange(TControl* sender);
    void butOsc1WaveLEDChange(TControl* sender);
    void butOsc2WaveChange(TControl* sender);
    void butOsc2WaveLEDChange(TControl* sender);
    void butOsc2ModeChange(TControl* sender);
    void butTrackChange(TControl* sender);
    void butTrackLEDChange(TControl* sender);
    void butPoleChange(TControl* sender);
    void butPoleLEDChange(TControl* sender);
    void labLCDClick(TControl* sender);
    void LogoImageClick(TControl* sender);

    // The components, owned by the form, in creation order.
    TImage* IFacePlate = nullptr;
    TBrushedMetal* BrushedMetal = nullptr;
    TImage* ImageScrew1 = nullptr;
    TImage* ImageScrew2 = nullptr;
    TImage* ImageScrew3 = nullptr;
    TImage* ImageScrew4 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TPaintedPanel* panLogo = nullptr;
    TPaintedPanel* panPresets = nullptr;
    TPaintedPanel* panTuning = nullptr;
    TPaintedPanel* panOsc1 = nullptr;
    TPaintedPanel* panOsc2 = nullptr;
    TPaintedPanel* panTracking = nullptr;
    TPaintedPanel* panMorphing = nullptr;
    TPaintedPanel* panFilter = nullptr;
    TPaintedPanel* panEnvelope = nullptr;

    TImage* iUpOn = nullptr;
    TImage* iUpOff1 = nullptr;
    TImage* IUpOff2 = nullptr;
    TImage* IUpOff3 = nullptr;
    TImage* IUpOff4 = nullptr;
    TImage* iDownOn = nullptr;
    TImage* iDownOff = nullptr;
    TImage* iDisabledOn = nullptr;
    TImage* iDisabledOff = nullptr;
    TImage* iKnobLight = nullptr;
    TImage* iKnob = nullptr;
    TImage* iKnobDark = nullptr;
    TImage* iKnobLighDis = nullptr;
    TImage* iKnobDis = nullptr;
    TImage* iKnobDarkDis = nullptr;
    TImage* InnerDot = nullptr;
    TImage* IShimmer1 = nullptr;
    TImage* IShimmer2 = nullptr;
    TImage* IShimmer3 = nullptr;
    TImage* IShimmer4 = nullptr;
    TImage* LogoImage = nullptr;

    TLabel* labVersionShd = nullptr;
    TLabel* labVersion = nullptr;

    TImage* iPresetsHole = nullptr;
    TRubberLEDButton* butPreset1 = nullptr;
    TRubberLEDButton* butPreset2 = nullptr;
    TRubberLEDButton* butPreset3 = nullptr;
    TRubberLEDButton* butPreset4 = nullptr;
    TRubberLEDButton* butPreset5 = nullptr;
    TRubberLEDButton* butPreset6 = nullptr;
    TRubberLEDButton* butPreset7 = nullptr;
    TRubberLEDButton* butPreset8 = nullptr;
    TRubberLEDButton* butPreset9 = nullptr;
    TRubberLEDButton* butPreset10 = nullptr;
    TImage* iLCDHole = nullptr;
    TLabel* labLCD = nullptr;

    TRubberKnob* rkTune = nullptr;
    TRubberKnob* rkMiddleA = nullptr;
    TImage* iScaleHole = nullptr;
    TRubberLEDButton* butScaleC = nullptr;
    TRubberLEDButton* butScaleD = nullptr;
    TRubberLEDButton* butScaleE = nullptr;
    TRubberLEDButton* butScaleF = nullptr;
    TRubberLEDButton* butScaleG = nullptr;
    TRubberLEDButton* butScaleA = nullptr;
    TRubberLEDButton* butScaleB = nullptr;
    TRubberLEDButton* butScaleCSharp = nullptr;
    TRubberLEDButton* butScaleEFlat = nullptr;
    TRubberLEDButton* butScaleFSharp = nullptr;
    TRubberLEDButton* butScaleAFlat = nullptr;
    TRubberLEDButton* butScaleBFlat = nullptr;

    TImage* iOsc1WaveHole = nullptr;
    TImage* iOsc1Waves = nullptr;
    TRubberLEDButton* butOsc1Sawtooth = nullptr;
    TRubberLEDButton* butOsc1Square = nullptr;
    TRubberLEDButton* butOsc1Triangle = nullptr;
    TRubberKnob* rkOsc1Octave = nullptr;

    TImage* iOsc2WaveHole = nullptr;
    TImage* iOsc2Waves = nullptr;
    TRubberLEDButton* butOsc2Sawtooth = nullptr;
    TRubberLEDButton* butOsc2Square = nullptr;
    TRubberLEDButton* butOsc2Triangle = nullptr;
    TRubberKnob* rkOsc2Octave = nullptr;
    TRubberKnob* rkOsc2Detune = nullptr;
    TRubberKnob* rkOsc2Level = nullptr;
    TImage* iOscCombModHole = nullptr;
    TRubberLEDButton* butOsc2Mix = nullptr;
    TRubberLEDButton* butOsc2FM = nullptr;
    TRubberLEDButton* butOsc2RingMod = nullptr;
    TImage* iOsc2ModeHole = nullptr;
    TLabel* labOsc2ModeDisp = nullptr;

    TRubberKnob* rkThresh = nullptr;
    TImage* iTrackAlgHole = nullptr;
    TRubberLEDButton* butTrackFFT = nullptr;
    TRubberLEDButton* butTrackZC = nullptr;
    TImage* iTrackDispHole = nullptr;
    TLabel* labTrackDisp = nullptr;

    TRubberKnob* rkDrive = nullptr;
    TRubberKnob* rkPosition = nullptr;
    TRubberKnob* rkWidth = nullptr;
    TRubberKnob* rkShift = nullptr;
    TRubberKnob* rkBlend = nullptr;

    TImage* iPolesHole = nullptr;
    TRubberLEDButton* but2Pole = nullptr;
    TRubberLEDButton* but4Pole = nullptr;
    TRubberLEDButton* but6Pole = nullptr;
    TRubberKnob* rkCutoff = nullptr;
    TRubberKnob* rkResonance = nullptr;
    TRubberKnob* rkFiltFollow = nullptr;
    TRubberKnob* rkFiltAttack = nullptr;
    TRubberKnob* rkPitchTrack = nullptr;

    TRubberKnob* rkEnvFollow = nullptr;
    TRubberKnob* rkEnvAttack = nullptr;
    TRubberKnob* rkGain = nullptr;

    TLabel* labBufferAccMode = nullptr;

private:
    struct TDesignOnly
    {
    };
    explicit tQuillornEditForm(TDesignOnly);

    // Building the layout, section by section in creation order.
    void CreateComponents();
    void CreateGround();
    void CreateSourceImages();
    void CreateHeader();
    void CreateTuning();
    void CreateOscillator1();
    void CreateOscillator2();
    void CreateTracking();
    void CreateMorphing();
    void CreateFilter();
    void CreateEnvelope();
    template <class T> T& Add(const char* name, int left, int top, int width, int height);
    TImage& AddPicture(const char* name, const char* artwork, int left, int top, int width,
                       int height, bool stretch);
    TPaintedPanel& AddPanel(const char* name, int left, int top, int width, int height);
    // A caption and its shadow twin, the shadow first.
    void AddCaption(const char* name, const char* text, int left, int top, int width,
                    bool bold = true);
    TRubberKnob& AddKnob(const char* name, int left, int top, int width, int height,
                         TImage* mainImage, TImage* disabledImage, int ticks,
                         const TStringList& labels, bool quantise,
                         void (tQuillornEditForm::*handler)(TControl*));
    TRubberLEDButton& AddButton(const char* name, int left, int top, int upOffVariant,
                                void (tQuillornEditForm::*change)(TControl*),
                                void (tQuillornEditForm::*ledChange)(TControl*));
    TLabel& AddDisplay(const char* name, int left, int top, int width, int height, const char* text,
                       bool bold);
    void BindGroups();

    // The steps the setters share.
    void StoreReal(int32_t index, TRubberKnob& knob, float value);
    void StoreTyped(int32_t index, TParamValue value);
    void StoreOctave(int32_t index, TRubberKnob& knob, int32_t octave);
    void EnableAbove(float value, std::initializer_list<TControl*> controls);
    void KnobReleased(TRubberKnob& knob, void (tQuillornEditForm::*setter)(float));
    void ShowRecordedChanges() noexcept;

    std::vector<TControl*> FComponents;
    std::vector<TControl*> FFacePlateParts;

    std::array<TRubberLEDButton*, 10> FPresetGroup{};
    std::array<TRubberLEDButton*, 3> FOsc1WaveGroup{};
    std::array<TRubberLEDButton*, 3> FOsc2WaveGroup{};
    std::array<TRubberLEDButton*, 3> FModeGroup{};
    std::array<TRubberLEDButton*, 2> FTrackGroup{};
    std::array<TRubberLEDButton*, 3> FPoleGroup{};
    std::array<TRubberLEDButton*, 12> FScaleButtons{};
    std::vector<TRubberKnob*> FKnobs;
    std::vector<TRubberLEDButton*> FButtons;
    std::vector<TLabel*> FLabels;

    TParamValues FMirror{};
    int32_t FPresetIndex = 0;
    std::string FPresetName;
    bool FLoading = false;
    bool FDeveloperMode = false;
    bool FBoxesInWindow = false;
    tSettingsBox* FSettingsBox = nullptr;
};

} // namespace quillorn
