// tQuillornEditForm: the components as designed, in creation order, and the
// form's construction.

#include "editor/tQuillornEditForm.h"

#include "QuillornProduct.h"
#include "controls/TArtwork.h"
#include "editor/tFacePlate.h"

#include <cstdlib>
#include <cstring>

namespace quillorn
{

namespace
{

// Colours of the design.
constexpr TColour CaptionShadow = 5263440; // RGB 80, 80, 80
// A TColour keeps red in the low byte, green in the middle and blue above them: 57344 is 224 x
// 256, so only green is set.
constexpr TColour LcdGreen = 57344;        // RGB 0, 224, 0
constexpr TColour KnobColour = 16514043;   // RGB 251, 251, 251
constexpr TColour KnobHilight = 16314616;  // RGB 248, 240, 248
constexpr TColour PanelFill1 = 45824;      // RGB 0, 179, 0
constexpr TColour PanelFill2 = 27648;      // RGB 0, 108, 0
constexpr TColour PanelBorder2 = 14737632; // RGB 224, 224, 224

// The single-precision value nearest 1/7.
constexpr float KnobWedge = 0.142857149243355f;

// The whole numbers first..last, the first written as firstText if given.
TStringList NumberLabels(int first, int last, const char* firstText)
{
    // With 0, 10 and "Off" the list reads Off, 1, 2 and so on up to 10; with a null text it starts
    // with 0.
    TStringList list;
    for (int i = first; i <= last; ++i)
        list.Add(i == first && firstText != nullptr ? std::string(firstText) : std::to_string(i));
    return list;
}

bool DeveloperModeFromEnvironment()
{
    const char* value = std::getenv("QUILLORN_DEVELOPER_MODE");
    // The null test must come first, since std::strcmp may not be given a null pointer. Only the
    // exact text 1 turns the mode on; an empty value or "true" leaves it off.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace

// Builds the bare components only: no faceplate picture, no FormCreate, no timer. CreateDesignForm
// depends on this, because the full constructor calls tFacePlate::Picture, and a design form made
// that way would re-enter Picture while its static bitmap was still being initialised.
tQuillornEditForm::tQuillornEditForm(TDesignOnly)
    : TForm(product::EditorClientWidth, product::EditorClientHeight)
{
    SetName("QuillornEditForm");
    SetCaption(product::EffectName);
    CreateComponents();
}

tQuillornEditForm::tQuillornEditForm() : tQuillornEditForm(TDesignOnly{})
{
    FDeveloperMode = DeveloperModeFromEnvironment();
    // Picture composes from a separate design form, so the hiding of labels and panels in
    // FormCreate below does not affect the bitmap.
    IFacePlate->SetPicture(tFacePlate::Picture());
    FormCreate();
    // Started last, once the components exist and the first preset has been selected.
    SetTimerInterval(EditorUpdateInterval);
}

tQuillornEditForm::~tQuillornEditForm() = default;

TForm* tQuillornEditForm::CreateInstance()
{
    return new tQuillornEditForm();
}

std::unique_ptr<tQuillornEditForm> tQuillornEditForm::CreateDesignForm()
{
    return std::unique_ptr<tQuillornEditForm>(new tQuillornEditForm(TDesignOnly{}));
}

// Creates a control, places it and lists it in FComponents, which FormCreate walks to hide the
// static ones. Controls made with AddControl alone, such as the settings box, are not in that
// list.
template <class T>
T& tQuillornEditForm::Add(const char* name, int left, int top, int width, int height)
{
    T& control = AddControl<T>();
    control.SetName(name);
    control.SetBounds(left, top, width, height);
    FComponents.push_back(&control);
    return control;
}

TImage& tQuillornEditForm::AddPicture(const char* name, const char* artwork, int left, int top,
                                      int width, int height, bool stretch)
{
    TImage& image = Add<TImage>(name, left, top, width, height);
    // An artwork name that is not found leaves an image without a picture, but still placed and
    // returned, so callers need no null test.
    if (const TArtImage* art = TArtwork::Instance().Find(artwork))
    {
        TBitmap picture(art->Width, art->Height);
        // Pixels are stored row by row: in a picture 24 wide, x = 3 and y = 2 read element 2 x 24
        // + 3 = 51.
        for (int y = 0; y < art->Height; ++y)
            for (int x = 0; x < art->Width; ++x)
                picture.ScanLine(y)[x] = art->Pixels[y * art->Width + x];
        picture.SetTransparentColour(TArtwork::TransparentColour);
        image.SetPicture(picture);
        image.SetTransparent(art->Transparent);
    }
    image.SetStretch(stretch);
    return image;
}

// Gives the nine panels one look and appends them to the faceplate parts. Parts are painted in
// list order, so a panel has to be added before the captions and holes that lie on it.
TPaintedPanel& tQuillornEditForm::AddPanel(const char* name, int left, int top, int width,
                                           int height)
{
    TPaintedPanel& panel = Add<TPaintedPanel>(name, left, top, width, height);
    panel.SetFill1(PanelFill1);
    panel.SetFill2(PanelFill2);
    panel.SetBorder1(clGray);
    panel.SetBorder2(PanelBorder2);
    panel.SetRounding(10);
    panel.SetTexture(4);
    panel.SetShadeInParent(true);
    FFacePlateParts.push_back(&panel);
    return panel;
}

void tQuillornEditForm::AddCaption(const char* name, const char* text, int left, int top, int width,
                                   bool bold)
{
    // The shadow lies one pixel down and to the right; under "Scale" it is
    // only one pixel lower.
    const bool scale = std::strcmp(text, "Scale") == 0;
    const std::string shadowName = std::string(name) + "Shd";
    // Twin 0 is the shadow, made first so that the white text is painted over it. "Presets" at
    // 626, 12 gets its shadow at 627, 13; "Scale" at 92, 253 gets it at 92, 254.
    for (int twin = 0; twin < 2; ++twin)
    {
        const bool shadow = twin == 0;
        TLabel& label =
            Add<TLabel>(shadow ? shadowName.c_str() : name, shadow && !scale ? left + 1 : left,
                        shadow ? top + 1 : top, width, 13);
        label.SetAutoSize(false);
        label.SetTransparent(true);
        label.Font().SetBold(bold);
        label.Font().SetColour(shadow ? CaptionShadow : clWhite);
        label.SetCaption(text);
        // Both labels go in as a pair, shadow before text; CreateHeader finds the last pair by
        // this order.
        FLabels.push_back(&label);
        FFacePlateParts.push_back(&label);
    }
}

// Applies the settings the knobs have in common and hooks the handler up. The shimmer and dot
// images are read from their fields here, so CreateSourceImages must have run.
TRubberKnob& tQuillornEditForm::AddKnob(const char* name, int left, int top, int width, int height,
                                        TImage* mainImage, TImage* disabledImage, int ticks,
                                        const TStringList& labels, bool quantise,
                                        void (tQuillornEditForm::*handler)(TControl*))
{
    TRubberKnob& knob = Add<TRubberKnob>(name, left, top, width, height);
    knob.Font().SetName(TFont::DefaultName);
    knob.Font().SetHeight(TFont::DefaultHeight);
    knob.Font().SetBold(false);
    knob.SetDiameter(42);
    knob.SetWedge(KnobWedge);
    knob.SetTextRadius(33);
    knob.SetTickRadius(24);
    knob.SetDotRadius(9);
    // The range is 0 to 1 for each knob; KnobOfOctave and OctaveOfKnob count on it.
    knob.SetMin(0.0f);
    knob.SetMax(1.0f);
    knob.SetColour(KnobColour);
    knob.SetHilight(KnobHilight);
    knob.SetShadow(CaptionShadow);
    knob.SetDoHilight(false);
    knob.SetDoShadow(true);
    knob.SetTransColour(clWhite);
    knob.SetMainImage(mainImage);
    knob.SetDisabledImage(disabledImage);
    knob.SetTicks(ticks);
    knob.SetLabels(&labels);
    // Set for the two octave knobs, whose five ticks lie 0.25 apart, one for each octave from -2
    // to 2.
    knob.SetQuantise(quantise);
    knob.SetShimmer1(IShimmer1);
    knob.SetShimmer2(IShimmer2);
    knob.SetShimmer3(IShimmer3);
    knob.SetShimmer4(IShimmer4);
    knob.SetDotImage(InnerDot);
    // The handler is a pointer to a member function, so it is captured together with this and
    // called through it.
    knob.OnChange = [this, handler](TControl* sender) { (this->*handler)(sender); };
    FKnobs.push_back(&knob);
    // The knob joins both lists: FormCreate clears its labels as a live control, while on a design
    // form Compose paints its ticks into the faceplate.
    FFacePlateParts.push_back(&knob);
    return knob;
}

TRubberLEDButton& tQuillornEditForm::AddButton(const char* name, int left, int top,
                                               int upOffVariant,
                                               void (tQuillornEditForm::*change)(TControl*),
                                               void (tQuillornEditForm::*ledChange)(TControl*))
{
    TRubberLEDButton& button = Add<TRubberLEDButton>(name, left, top, 24, 34);
    TImage* const upOff[] = {iUpOff1, IUpOff2, IUpOff3, IUpOff4};
    // Variants count from 1 to 4 and the array from 0; another number would read outside it.
    button.SetUpOff(upOff[upOffVariant - 1]);
    button.SetDownOff(iDownOff);
    button.SetUpOn(iUpOn);
    button.SetDownOn(iDownOn);
    button.SetButtonState(rlbUpOff);
    button.SetQuickChange(true);
    button.OnChange = [this, change](TControl* sender) { (this->*change)(sender); };
    // Buttons without an LED handler do not put their neighbours out: the scale buttons may be lit
    // together, and for the mode buttons SetOscComb lights the chosen one and darkens the rest.
    if (ledChange != nullptr)
        button.OnLEDChange = [this, ledChange](TControl* sender) { (this->*ledChange)(sender); };
    // FormCreate goes through this list to add the two disabled pictures, which are not set here.
    FButtons.push_back(&button);
    return button;
}

// Makes a label whose text changes while the editor runs, so unlike AddCaption it adds nothing to
// FFacePlateParts. The text given here is only the one it starts with.
TLabel& tQuillornEditForm::AddDisplay(const char* name, int left, int top, int width, int height,
                                      const char* text, bool bold)
{
    TLabel& label = Add<TLabel>(name, left, top, width, height);
    label.SetAutoSize(false);
    label.SetTransparent(true);
    label.Font().SetBold(bold);
    label.Font().SetColour(LcdGreen);
    label.SetCaption(text);
    // The displays grow with their text, from the left edge.
    label.SetAutoSize(true);
    // A click on one of the three displays reaches labLCDClick, which returns at once outside
    // developer mode.
    label.OnClick = [this](TControl* sender) { labLCDClick(sender); };
    FLabels.push_back(&label);
    return label;
}

// The order matters twice: later controls lie on top of earlier ones, so the faceplate comes
// first, and later steps use fields that earlier ones fill, such as the source images.
void tQuillornEditForm::CreateComponents()
{
    IFacePlate = &Add<TImage>("IFacePlate", 0, 0, ClientWidth(), ClientHeight());
    IFacePlate->SetAlign(alClient);
    CreateGround();
    CreateSourceImages();
    CreateHeader();
    CreateTuning();
    CreateOscillator1();
    CreateOscillator2();
    CreateTracking();
    CreateMorphing();
    CreateFilter();
    CreateEnvelope();

    // Stays hidden until ShowAccumulation turns it on. It is built without AddCaption, which would
    // give it a shadow and paint it into the faceplate.
    labBufferAccMode = &Add<TLabel>("labBufferAccMode", 773, 35, 20, 10);
    labBufferAccMode->SetAutoSize(false);
    labBufferAccMode->SetTransparent(true);
    labBufferAccMode->Font().SetName("Small Fonts");
    labBufferAccMode->Font().SetHeight(-8);
    labBufferAccMode->Font().SetColour(clRed);
    labBufferAccMode->SetCaption("BAM");
    labBufferAccMode->SetVisible(false);
    labBufferAccMode->OnClick = [this](TControl* sender) { labLCDClick(sender); };
    FLabels.push_back(labBufferAccMode);

    // Last, because the groups copy the button pointers as they stand at this moment.
    BindGroups();
}

// Lays down the bottom layers of the faceplate in painting order: metal, screws, grooves and then
// the panels. Moving the metal later would cover whatever was added before it.
void tQuillornEditForm::CreateGround()
{
    BrushedMetal = &Add<TBrushedMetal>("BrushedMetal", 0, 0, 829, 387);
    BrushedMetal->SetLight(15523820);
    BrushedMetal->SetMedLight(14935011);
    BrushedMetal->SetMedDark(14408667);
    BrushedMetal->SetDark(13816530);
    BrushedMetal->SetShading(4);
    BrushedMetal->SetQuantise(10);
    FFacePlateParts.push_back(BrushedMetal);

    ImageScrew1 = &AddPicture("ImageScrew1", "ImageScrew1", 2, 4, 14, 13, false);
    ImageScrew2 = &AddPicture("ImageScrew2", "ImageScrew2", 815, 4, 14, 13, false);
    ImageScrew3 = &AddPicture("ImageScrew3", "ImageScrew3", 2, 370, 14, 13, false);
    ImageScrew4 = &AddPicture("ImageScrew4", "ImageScrew4", 815, 370, 13, 13, false);
    // The grooves run from row -1 to row 389 and so pass both edges of the 387-pixel form; Compose
    // cuts off what lies outside.
    Bevel1 = &Add<TBevel>("Bevel1", 16, -1, 9, 391);
    Bevel2 = &Add<TBevel>("Bevel2", 811, -1, 9, 391);
    // The casts give the brace list one element type; with images and bevels mixed, none could be
    // deduced.
    for (TControl* part : {static_cast<TControl*>(ImageScrew1), static_cast<TControl*>(ImageScrew2),
                           static_cast<TControl*>(ImageScrew3), static_cast<TControl*>(ImageScrew4),
                           static_cast<TControl*>(Bevel1), static_cast<TControl*>(Bevel2)})
        FFacePlateParts.push_back(part);

    // Neighbouring panels are 4 pixels apart: panLogo ends at 22 + 352 = 374 and panPresets begins
    // at 378. The right-hand ones end at 807, as 378 + 429 and 558 + 249 show.
    panLogo = &AddPanel("panLogo", 22, 4, 352, 54);
    panPresets = &AddPanel("panPresets", 378, 4, 429, 54);
    panTuning = &AddPanel("panTuning", 22, 62, 174, 212);
    panOsc1 = &AddPanel("panOsc1", 200, 62, 174, 104);
    panOsc2 = &AddPanel("panOsc2", 378, 62, 429, 104);
    panTracking = &AddPanel("panTracking", 200, 170, 174, 104);
    panMorphing = &AddPanel("panMorphing", 378, 170, 429, 104);
    panFilter = &AddPanel("panFilter", 22, 278, 532, 104);
    panEnvelope = &AddPanel("panEnvelope", 558, 278, 249, 104);
}

void tQuillornEditForm::CreateSourceImages()
{
    // Out of sight beyond the client area, and never shown: the knobs and
    // buttons draw from their pictures.
    int top = 0;
    // The lambda captures top by reference, so each call stacks its image below the one before:
    // iUpOn at 0, iUpOff1 at 34, and iKnobLight at 9 x 34 = 306. The name also serves as the
    // artwork name.
    const auto source = [&](const char* name, int width, int height)
    {
        TImage& image = AddPicture(name, name, 900, top, width, height, false);
        image.SetVisible(false);
        top += height;
        return &image;
    };
    iUpOn = source("iUpOn", 24, 34);
    iUpOff1 = source("iUpOff1", 24, 34);
    IUpOff2 = source("IUpOff2", 24, 34);
    IUpOff3 = source("IUpOff3", 24, 34);
    IUpOff4 = source("IUpOff4", 24, 34);
    iDownOn = source("iDownOn", 24, 34);
    iDownOff = source("iDownOff", 24, 34);
    iDisabledOn = source("iDisabledOn", 24, 34);
    iDisabledOff = source("iDisabledOff", 24, 34);
    // Three shades of knob follow, each with a disabled twin of the same size; AddKnob takes one
    // of each as a pair.
    iKnobLight = source("iKnobLight", 43, 43);
    iKnob = source("iKnob", 43, 43);
    iKnobDark = source("iKnobDark", 43, 43);
    // The string has to match the artwork's name letter for letter; a mismatch would leave the
    // image without a picture.
    iKnobLighDis = source("iKnobLighDis", 43, 43);
    iKnobDis = source("iKnobDis", 43, 43);
    iKnobDarkDis = source("iKnobDarkDis", 43, 43);
    InnerDot = source("InnerDot", 6, 6);
    IShimmer1 = source("IShimmer1", 28, 28);
    IShimmer2 = source("IShimmer2", 28, 28);
    IShimmer3 = source("IShimmer3", 28, 28);
    IShimmer4 = source("IShimmer4", 28, 28);

    LogoImage = &AddPicture("LogoImage", "LogoImage", 30, 6, 126, 34, false);
    LogoImage->OnClick = [this](TControl* sender) { LogoImageClick(sender); };
    // Part of the faceplate, unlike the source images above, and hidden in the live editor by
    // FormCreate.
    FFacePlateParts.push_back(LogoImage);
}

void tQuillornEditForm::CreateHeader()
{
    AddCaption("labSynthesiser", "Voice-controlled Synthesiser", 32, 38, 162);
    AddCaption("labNotice", product::EditorNotice, 188, 9, 179, false);
    AddCaption("labWebAddress", product::EditorWebAddress, 246, 25, 121, false);
    // Right-aligns the last two labels, the shadow and the text of labWebAddress, at 246 + 121 =
    // 367. A caption added in between would be aligned instead, so this has to follow directly.
    for (TLabel* label : {FLabels[FLabels.size() - 2], FLabels.back()})
        label->SetAlignment(taRightJustify);

    // The version labels are not made by AddCaption because their pointers are kept: FormCreate
    // fills in the captions, and the pair stays out of FFacePlateParts.
    for (int twin = 0; twin < 2; ++twin)
    {
        const bool shadow = twin == 0;
        TLabel& label = Add<TLabel>(shadow ? "labVersionShd" : "labVersion", shadow ? 164 : 163,
                                    shadow ? 26 : 25, 22, 13);
        label.SetAutoSize(false);
        label.SetTransparent(true);
        label.SetAlignment(taCenter);
        label.Font().SetColour(shadow ? CaptionShadow : clWhite);
        FLabels.push_back(&label);
        (shadow ? labVersionShd : labVersion) = &label;
    }
    AddCaption("labPresets", "Presets", 626, 12, 43);

    iPresetsHole = &AddPicture("iPresetsHole", "iPresetsHole", 388, 11, 234, 40, true);
    FFacePlateParts.push_back(iPresetsHole);
    // The positions are listed one by one because the spacing is uneven: 413 to 436 is 23 pixels,
    // 436 to 458 only 22.
    const struct
    {
        const char* Name;
        int Left;
        int Variant;
        // A pointer to member, so that the loop can store each new button in its own named field.
        TRubberLEDButton* tQuillornEditForm::*Field;
    } presets[] = {
        {"butPreset1", 390, 1, &tQuillornEditForm::butPreset1},
        {"butPreset2", 413, 2, &tQuillornEditForm::butPreset2},
        {"butPreset3", 436, 3, &tQuillornEditForm::butPreset3},
        {"butPreset4", 458, 4, &tQuillornEditForm::butPreset4},
        {"butPreset5", 481, 1, &tQuillornEditForm::butPreset5},
        {"butPreset6", 504, 2, &tQuillornEditForm::butPreset6},
        {"butPreset7", 527, 3, &tQuillornEditForm::butPreset7},
        {"butPreset8", 550, 1, &tQuillornEditForm::butPreset8},
        {"butPreset9", 573, 1, &tQuillornEditForm::butPreset9},
        {"butPreset10", 596, 1, &tQuillornEditForm::butPreset10},
    };
    for (const auto& p : presets)
        this->*p.Field =
            &AddButton(p.Name, p.Left, 14, p.Variant, &tQuillornEditForm::rbPresetChange,
                       &tQuillornEditForm::rbPresetLEDChange);

    iLCDHole = &AddPicture("iLCDHole", "iLCDHole", 626, 32, 172, 19, true);
    FFacePlateParts.push_back(iLCDHole);
    // The text is a placeholder; SelectPreset(1) in FormCreate puts the preset's name here.
    labLCD = &AddDisplay("labLCD", 631, 35, 93, 13, "Buffer too small!", true);
}

void tQuillornEditForm::CreateTuning()
{
    AddCaption("labAutoTune", "Auto tune", 31, 67, 56);
    AddCaption("labQuantize", "Quantize", 38, 145, 51);
    AddCaption("labA", "A", 147, 145, 9);
    AddCaption("labScale", "Scale", 92, 253, 33);
    rkTune = &AddKnob("rkTune", 22, 64, 84, 84, iKnobLight, iKnobLighDis, 11,
                      TStringList{"Off", "Strict"}, false, &tQuillornEditForm::rkTuneChange);
    // Nine ticks over the labels 436 to 444 leave eight gaps, so one tick is a step of 1.
    rkMiddleA =
        &AddKnob("rkMiddleA", 109, 64, 84, 84, iKnobLight, iKnobLighDis, 9,
                 TStringList{"436", "440", "444"}, false, &tQuillornEditForm::rkMiddleAChange);

    iScaleHole = &AddPicture("iScaleHole", "iScaleHole", 26, 175, 166, 75, false);
    FFacePlateParts.push_back(iScaleHole);
    // Listed by position: the seven lower keys first, then the five upper ones. This order does
    // not set the note bits; BindGroups arranges the same buttons from A upwards.
    const struct
    {
        const char* Name;
        int Left;
        int Top;
        int Variant;
        TRubberLEDButton* tQuillornEditForm::*Field;
    } scale[] = {
        {"butScaleC", 28, 213, 1, &tQuillornEditForm::butScaleC},
        {"butScaleD", 51, 213, 3, &tQuillornEditForm::butScaleD},
        {"butScaleE", 74, 213, 4, &tQuillornEditForm::butScaleE},
        {"butScaleF", 97, 213, 2, &tQuillornEditForm::butScaleF},
        {"butScaleG", 120, 213, 4, &tQuillornEditForm::butScaleG},
        {"butScaleA", 143, 213, 2, &tQuillornEditForm::butScaleA},
        {"butScaleB", 166, 213, 4, &tQuillornEditForm::butScaleB},
        {"butScaleCSharp", 40, 178, 2, &tQuillornEditForm::butScaleCSharp},
        {"butScaleEFlat", 63, 178, 1, &tQuillornEditForm::butScaleEFlat},
        {"butScaleFSharp", 109, 178, 3, &tQuillornEditForm::butScaleFSharp},
        {"butScaleAFlat", 132, 178, 1, &tQuillornEditForm::butScaleAFlat},
        {"butScaleBFlat", 155, 178, 3, &tQuillornEditForm::butScaleBFlat},
    };
    for (const auto& b : scale)
        this->*b.Field = &AddButton(b.Name, b.Left, b.Top, b.Variant,
                                    &tQuillornEditForm::butScaleChange, nullptr);
}

void tQuillornEditForm::CreateOscillator1()
{
    AddCaption("labOsc1", "Oscillator 1", 210, 67, 65);
    AddCaption("labOsc1Waveform", "Waveform", 218, 145, 58);
    AddCaption("labOsc1Octave", "Octave", 310, 145, 42);
    iOsc1WaveHole = &AddPicture("iOsc1WaveHole", "iOsc1WaveHole", 210, 86, 73, 40, false);
    iOsc1Waves = &AddPicture("iOsc1Waves", "iOsc1Waves", 211, 130, 72, 13, true);
    FFacePlateParts.push_back(iOsc1WaveHole);
    FFacePlateParts.push_back(iOsc1Waves);
    const auto change = &tQuillornEditForm::butOsc1WaveChange;
    const auto led = &tQuillornEditForm::butOsc1WaveLEDChange;
    butOsc1Sawtooth = &AddButton("butOsc1Sawtooth", 212, 89, 1, change, led);
    butOsc1Square = &AddButton("butOsc1Square", 235, 89, 2, change, led);
    butOsc1Triangle = &AddButton("butOsc1Triangle", 258, 89, 3, change, led);
    rkOsc1Octave = &AddKnob("rkOsc1Octave", 289, 64, 84, 84, iKnobLight, iKnobLighDis, 5,
                            TStringList{"-2", "-1", "0", "1", "2"}, true,
                            &tQuillornEditForm::rkOsc1OctaveChange);
}

void tQuillornEditForm::CreateOscillator2()
{
    AddCaption("labOsc2", "Oscillator 2", 388, 67, 65);
    AddCaption("labOsc2Waveform", "Waveform", 396, 145, 58);
    AddCaption("labOsc2Octave", "Octave", 488, 145, 42);
    AddCaption("labDetune", "Detune", 575, 145, 42);
    AddCaption("labLevel", "Level", 667, 145, 32);
    AddCaption("labMode", "Mode", 749, 145, 32);
    iOsc2WaveHole = &AddPicture("iOsc2WaveHole", "iOsc2WaveHole", 388, 86, 73, 40, false);
    iOsc2Waves = &AddPicture("iOsc2Waves", "iOsc2Waves", 389, 130, 72, 13, true);
    FFacePlateParts.push_back(iOsc2WaveHole);
    FFacePlateParts.push_back(iOsc2Waves);
    const auto change = &tQuillornEditForm::butOsc2WaveChange;
    const auto led = &tQuillornEditForm::butOsc2WaveLEDChange;
    butOsc2Sawtooth = &AddButton("butOsc2Sawtooth", 390, 89, 1, change, led);
    butOsc2Square = &AddButton("butOsc2Square", 413, 89, 2, change, led);
    butOsc2Triangle = &AddButton("butOsc2Triangle", 436, 89, 3, change, led);
    rkOsc2Octave = &AddKnob("rkOsc2Octave", 467, 64, 84, 84, iKnob, iKnobDis, 5,
                            TStringList{"-2", "-1", "0", "1", "2"}, true,
                            &tQuillornEditForm::rkOsc2OctaveChange);
    TStringList detune;
    // Steps of 2 from -10 to 10 give 11 labels, one for each of the knob's 11 ticks.
    for (int i = -10; i <= 10; i += 2)
        detune.Add(std::to_string(i));
    rkOsc2Detune = &AddKnob("rkOsc2Detune", 555, 64, 84, 84, iKnob, iKnobDis, 11, detune, false,
                            &tQuillornEditForm::rkOsc2DetuneChange);
    // "Off" stands in place of 0, since SetOsc2Level disables the other oscillator 2 knobs and its
    // wave buttons at that end.
    rkOsc2Level =
        &AddKnob("rkOsc2Level", 641, 64, 84, 84, iKnob, iKnobDis, 11, NumberLabels(0, 10, "Off"),
                 false, &tQuillornEditForm::rkOsc2LevelChange);

    iOscCombModHole = &AddPicture("iOscCombModHole", "iOscCombModHole", 728, 86, 73, 40, false);
    FFacePlateParts.push_back(iOscCombModHole);
    const auto mode = &tQuillornEditForm::butOsc2ModeChange;
    butOsc2Mix = &AddButton("butOsc2Mix", 730, 89, 1, mode, nullptr);
    butOsc2FM = &AddButton("butOsc2FM", 753, 89, 1, mode, nullptr);
    butOsc2RingMod = &AddButton("butOsc2RingMod", 776, 89, 1, mode, nullptr);
    iOsc2ModeHole = &AddPicture("iOsc2ModeHole", "iOsc2ModeHole", 737, 128, 57, 17, true);
    FFacePlateParts.push_back(iOsc2ModeHole);
    labOsc2ModeDisp = &AddDisplay("labOsc2ModeDisp", 741, 130, 39, 13, "FM 1<-2", false);
}

void tQuillornEditForm::CreateTracking()
{
    AddCaption("labTracking", "Tracking", 210, 175, 51);
    AddCaption("labThreshold", "Threshold", 215, 253, 57);
    AddCaption("labAlgorithm", "Algorithm", 304, 253, 53);
    rkThresh = &AddKnob("rkThresh", 201, 172, 84, 84, iKnob, iKnobDis, 11,
                        TStringList{"Clean", "Noisy"}, false, &tQuillornEditForm::rkThreshChange);
    iTrackAlgHole = &AddPicture("iTrackAlgHole", "iTrackAlgHole", 305, 194, 50, 40, false);
    FFacePlateParts.push_back(iTrackAlgHole);
    const auto change = &tQuillornEditForm::butTrackChange;
    const auto led = &tQuillornEditForm::butTrackLEDChange;
    butTrackFFT = &AddButton("butTrackFFT", 307, 197, 1, change, led);
    // SetZeroCrossings lights one of the two by its flag, not by position, and butTrackChange
    // reads only this second button.
    butTrackZC = &AddButton("butTrackZC", 330, 197, 2, change, led);
    iTrackDispHole = &AddPicture("iTrackDispHole", "iTrackDispHole", 291, 236, 79, 17, true);
    FFacePlateParts.push_back(iTrackDispHole);
    labTrackDisp = &AddDisplay("labTrackDisp", 295, 238, 69, 13, "Zero crossings", false);
}

void tQuillornEditForm::CreateMorphing()
{
    AddCaption("labMorphing", "Morphing filter", 388, 175, 82);
    AddCaption("labDrive", "Drive", 405, 253, 31);
    AddCaption("labFrequencies", "Frequencies", 474, 253, 70);
    AddCaption("labWidth", "Width", 580, 253, 34);
    AddCaption("labShift", "Enharmonic shift", 636, 253, 95);
    AddCaption("labBlend", "Blend", 745, 253, 33);
    rkDrive = &AddKnob("rkDrive", 379, 172, 84, 85, iKnob, iKnobDis, 11, TStringList{"Min", "Max"},
                       false, &tQuillornEditForm::rkDriveChange);
    rkPosition = &AddKnob("rkPosition", 467, 172, 84, 84, iKnob, iKnobDis, 11,
                          TStringList{"Mid", "High-mid", "High"}, false,
                          &tQuillornEditForm::rkPositionChange);
    rkWidth = &AddKnob("rkWidth", 555, 172, 86, 85, iKnob, iKnobDis, 11,
                       TStringList{"Min", "Med", "Max"}, false, &tQuillornEditForm::rkWidthChange);
    rkShift = &AddKnob("rkShift", 641, 172, 84, 85, iKnobDark, iKnobDarkDis, 11,
                       TStringList{"Down", "None", "Up"}, false, &tQuillornEditForm::rkShiftChange);
    // Turned to Off, this knob makes SetFmtBlend disable the other four of the panel.
    rkBlend = &AddKnob("rkBlend", 721, 172, 84, 85, iKnobDark, iKnobDarkDis, 11,
                       TStringList{"Off", "50%", "100%"}, false, &tQuillornEditForm::rkBlendChange);
}

void tQuillornEditForm::CreateFilter()
{
    AddCaption("labFilter", "Filter", 31, 283, 29);
    // Each digit starts 8 pixels right of its button's left edge: 41 against 33, 64 against 56 and
    // 87 against 79. Moving a button means moving its digit too.
    AddCaption("labPole2", "2", 41, 346, 6, false);
    AddCaption("labPole4", "4", 64, 346, 6, false);
    AddCaption("labPole6", "6", 87, 346, 6, false);
    AddCaption("labPoles", "Poles", 52, 361, 32);
    AddCaption("labCutoff", "Cutoff", 134, 361, 35);
    AddCaption("labResonance", "Resonance", 211, 361, 65);
    AddCaption("labFiltFollow", "Env follow", 302, 361, 60);
    AddCaption("labFiltAttack", "Env attack", 391, 361, 63);
    AddCaption("labPitchTrack", "Pitch track", 478, 361, 63);
    iPolesHole = &AddPicture("iPolesHole", "iPolesHole", 31, 302, 73, 40, false);
    FFacePlateParts.push_back(iPolesHole);
    const auto change = &tQuillornEditForm::butPoleChange;
    const auto led = &tQuillornEditForm::butPoleLEDChange;
    but2Pole = &AddButton("but2Pole", 33, 305, 1, change, led);
    but4Pole = &AddButton("but4Pole", 56, 305, 2, change, led);
    but6Pole = &AddButton("but6Pole", 79, 305, 3, change, led);
    // The scale starts with a plain 0, not Off: SetCutoff and SetResonance disable no other
    // control at zero.
    rkCutoff = &AddKnob("rkCutoff", 109, 280, 84, 84, iKnob, iKnobDis, 11,
                        NumberLabels(0, 10, nullptr), false, &tQuillornEditForm::rkCutoffChange);
    rkResonance =
        &AddKnob("rkResonance", 201, 280, 84, 84, iKnob, iKnobDis, 11, NumberLabels(0, 10, nullptr),
                 false, &tQuillornEditForm::rkResonanceChange);
    // Off marks the end at which SetFiltFollow disables rkFiltAttack.
    rkFiltFollow =
        &AddKnob("rkFiltFollow", 289, 280, 84, 84, iKnob, iKnobDis, 11, NumberLabels(0, 10, "Off"),
                 false, &tQuillornEditForm::rkFiltFollowChange);
    rkFiltAttack =
        &AddKnob("rkFiltAttack", 379, 280, 86, 87, iKnobDark, iKnobDarkDis, 11,
                 TStringList{"Fast", "Med", "Slow"}, false, &tQuillornEditForm::rkFiltAttackChange);
    rkPitchTrack =
        &AddKnob("rkPitchTrack", 467, 280, 86, 87, iKnobDark, iKnobDarkDis, 11,
                 NumberLabels(0, 10, nullptr), false, &tQuillornEditForm::rkPitchTrackChange);
}

void tQuillornEditForm::CreateEnvelope()
{
    AddCaption("labEnvelope", "Envelope", 568, 283, 54);
    AddCaption("labEnvFollow", "Follow", 580, 361, 37);
    AddCaption("labEnvAttack", "Attack", 664, 361, 38);
    AddCaption("labGain", "Gain", 748, 361, 27);
    // Likewise, rkEnvAttack is usable only while this knob is above Off.
    rkEnvFollow =
        &AddKnob("rkEnvFollow", 555, 280, 86, 87, iKnobDark, iKnobDarkDis, 11,
                 TStringList{"Off", "100%"}, false, &tQuillornEditForm::rkEnvFollowChange);
    rkEnvAttack =
        &AddKnob("rkEnvAttack", 641, 280, 84, 87, iKnobDark, iKnobDarkDis, 11,
                 TStringList{"Fast", "Med", "Slow"}, false, &tQuillornEditForm::rkEnvAttackChange);
    // Nine ticks from -20 to +20 leave eight gaps of 5 dB.
    rkGain = &AddKnob("rkGain", 720, 280, 84, 87, iKnobDark, iKnobDarkDis, 9,
                      TStringList{"-20", "0db", "+20"}, false, &tQuillornEditForm::rkGainChange);
}

// Groups the buttons in an order that carries meaning: handlers turn a position into a value and
// LightOne turns the value back into a position, so reordering a list changes what its buttons do.
void tQuillornEditForm::BindGroups()
{
    FPresetGroup = {butPreset1, butPreset2, butPreset3, butPreset4, butPreset5,
                    butPreset6, butPreset7, butPreset8, butPreset9, butPreset10};
    // Sawtooth has to stay at position 0, the value of WaveSawtooth that the level clamp looks
    // for.
    FOsc1WaveGroup = {butOsc1Sawtooth, butOsc1Square, butOsc1Triangle};
    FOsc2WaveGroup = {butOsc2Sawtooth, butOsc2Square, butOsc2Triangle};
    FModeGroup = {butOsc2Mix, butOsc2FM, butOsc2RingMod};
    FTrackGroup = {butTrackFFT, butTrackZC};
    FPoleGroup = {but2Pole, but4Pole, but6Pole};
    // Note bits from A: A, Bb, B, C, C#, D, Eb, E, F, F#, G, Ab.
    FScaleButtons = {butScaleA,      butScaleBFlat,  butScaleB,     butScaleC,
                     butScaleCSharp, butScaleD,      butScaleEFlat, butScaleE,
                     butScaleF,      butScaleFSharp, butScaleG,     butScaleAFlat};
}

} // namespace quillorn
