/*
 * Builds the whole contact sheet in the form's constructor: a metal ground, then three bands for
 * knobs, LED keys and surface samples. The three Add methods each take the top left corner of
 * their band and place everything at fixed offsets from it, so a band moves as one. Picture copies
 * skin artwork into hidden image controls, and the knobs and keys get pointers to these, so the
 * images must live as long as the controls that use them. Caption and Panel give the bands their
 * common look.
 */
#include "TControlSheet.h"

#include "controls/TArtwork.h"

#include <array>
#include <initializer_list>
#include <string>

namespace quillorn
{

namespace
{

// Both sizes follow from the bands with a margin of 8: 8 + 744 + 8 = 760 across, and the samples
// end at 432 + 16 + 64 = 512, plus 8 = 520 down. A larger band needs a larger sheet.
constexpr int SheetWidth = 760;
constexpr int SheetHeight = 520;

// The editor's colours.
constexpr TColour CaptionShadow = 5263440;
constexpr TColour KnobText = 16514043;
constexpr TColour KnobHilight = 16314616;
constexpr TColour PanelFill1 = 45824;
constexpr TColour PanelFill2 = 27648;
constexpr TColour PanelBorder2 = 14737632;

// One row of knobs. Labels only refers to its strings' array, which lives as long as the table in
// AddKnobs that is initialised with it, so a copy of a set must not outlive that table.
struct TCapSet
{
    const char* Main;
    const char* Disabled;
    const char* Name;
    std::initializer_list<std::string_view> Labels;
    int Ticks;
};

} // namespace

TControlSheet::TControlSheet() : TForm(SheetWidth, SheetHeight)
{
    SetName("ControlSheet");
    // The ground is added before the bands because it fills the client area they are to appear on.
    TBrushedMetal& metal = AddControl<TBrushedMetal>();
    metal.SetAlign(alClient);
    metal.SetLight(15523820);
    metal.SetMedLight(14935011);
    metal.SetMedDark(14408667);
    metal.SetDark(13816530);
    // The tops leave 8 pixels between bands: 8 + 320 + 8 = 336 for the buttons and 336 + 88 + 8 =
    // 432 for the samples. A change of panel height in one Add method has to be carried over here.
    AddKnobs(8, 8);
    AddButtons(8, 336);
    AddSamples(8, 432);
}

// Makes a new image control at each call, also for a name already loaded, so callers keep the
// reference when several controls share a picture. An unknown name gives a hidden image with no
// picture set instead of an error.
TImage& TControlSheet::Picture(std::string_view name)
{
    TImage& image = AddControl<TImage>();
    image.SetVisible(false);
    const TArtImage* art = TArtwork::Instance().Find(name);
    if (art == nullptr)
        return image;
    TBitmap bitmap(art->Width, art->Height);
    // The artwork is stored row by row without padding: in a picture 10 wide, pixel (3, 2) is at 2
    // * 10 + 3 = 23.
    for (int y = 0; y < art->Height; ++y)
        for (int x = 0; x < art->Width; ++x)
            bitmap.SetPixel(x, y, art->Pixels[y * art->Width + x]);
    bitmap.SetTransparentColour(TArtwork::TransparentColour);
    image.SetPicture(bitmap);
    image.SetTransparent(art->Transparent);
    // The image keeps its natural size but ends at (0, 0), so it lies wholly outside the form's
    // visible area.
    image.SetBounds(-art->Width, -art->Height, art->Width, art->Height);
    return image;
}

void TControlSheet::Caption(int left, int top, std::string_view text, bool bold)
{
    // The shadow goes first so that the white text, added later, is the one on top. For a caption
    // at (18, 13) the shadow is at (19, 14).
    for (const bool shadow : {true, false})
    {
        TLabel& label = AddControl<TLabel>();
        label.SetTransparent(true);
        label.Font().SetBold(bold);
        label.Font().SetColour(shadow ? CaptionShadow : clWhite);
        label.SetCaption(text);
        label.SetLeft(shadow ? left + 1 : left);
        label.SetTop(shadow ? top + 1 : top);
    }
}

// Gives the look shared by the bands and returns the panel, so that a caller can change single
// properties afterwards, as AddSamples does.
TPaintedPanel& TControlSheet::Panel(int left, int top, int width, int height)
{
    TPaintedPanel& panel = AddControl<TPaintedPanel>();
    panel.SetBounds(left, top, width, height);
    panel.SetFill1(PanelFill1);
    panel.SetFill2(PanelFill2);
    panel.SetBorder1(clGray);
    panel.SetBorder2(PanelBorder2);
    panel.SetShadeInParent(true);
    return panel;
}

// Lays out three rows, one for each cap shade, and six columns: 0 to 2 enabled, 3 to 5 disabled,
// each half running through the values 0, 0.5 and 1.
void TControlSheet::AddKnobs(int left, int top)
{
    Panel(left, top, 744, 320);
    Caption(left + 10, top + 5, "Rubber knob: value 0, 0.5 and 1, enabled and disabled");
    const std::array<TCapSet, 3> sets{{
        {"iKnobLight", "iKnobLighDis", "light", {"Off", "Strict"}, 11},
        {"iKnob",
         "iKnobDis",
         "normal",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         11},
        {"iKnobDark", "iKnobDarkDis", "dark", {"-20", "0db", "+20"}, 9},
    }};
    // The dot and the four shimmer pictures are loaded once and shared by all 18 knobs; the cap
    // pictures are loaded once for each row.
    TImage& dot = Picture("InnerDot");
    std::array<TImage*, 4> shimmer{&Picture("IShimmer1"), &Picture("IShimmer2"),
                                   &Picture("IShimmer3"), &Picture("IShimmer4")};
    const float values[] = {0.0f, 0.5f, 1.0f};
    for (int column = 0; column < 6; ++column)
    {
        const bool enabled = column < 3;
        // The same formula places the knobs below, and both must change together or the headings
        // no longer stand over their columns. The disabled half is set 16 further right: with left
        // 8, column 2 starts at 264 and column 3 at 398.
        const int x = left + 20 + column * 118 + (enabled ? 0 : 16);
        Caption(x + 22, top + 24,
                std::string(enabled ? "" : "off ") + (column % 3 == 0   ? "0"
                                                      : column % 3 == 1 ? "0.5"
                                                                        : "1"),
                false);
    }
    for (std::size_t row = 0; row < sets.size(); ++row)
    {
        const TCapSet& set = sets[row];
        TImage& main = Picture(set.Main);
        TImage& disabled = Picture(set.Disabled);
        // Rows are 92 apart for knobs 84 high. With top 8 the last row starts at 232 and ends at
        // 316, inside the panel's bottom edge at 328.
        const int y = top + 40 + static_cast<int>(row) * 92;
        for (int column = 0; column < 6; ++column)
        {
            const bool enabled = column < 3;
            const int x = left + 20 + column * 118 + (enabled ? 0 : 16);
            TRubberKnob& knob = AddControl<TRubberKnob>();
            knob.SetBounds(x, y, 84, 84);
            knob.SetDiameter(42);
            knob.SetWedge(0.142857149243355f);
            knob.SetTextRadius(33);
            knob.SetTickRadius(24);
            knob.SetDotRadius(9);
            knob.SetColour(KnobText);
            knob.SetHilight(KnobHilight);
            knob.SetShadow(CaptionShadow);
            // The number of ticks is independent of the number of labels: the light set has 11
            // ticks but two labels.
            knob.SetTicks(set.Ticks);
            knob.Labels().Assign(set.Labels);
            knob.SetMainImage(&main);
            knob.SetDisabledImage(&disabled);
            knob.SetDotImage(&dot);
            knob.SetShimmer1(shimmer[0]);
            knob.SetShimmer2(shimmer[1]);
            knob.SetShimmer3(shimmer[2]);
            knob.SetShimmer4(shimmer[3]);
            knob.SetEnabled(enabled);
            // Column 4, for example, is disabled and takes values[1], which is 0.5.
            knob.SetValue(values[column % 3]);
        }
    }
}

void TControlSheet::AddButtons(int left, int top)
{
    Panel(left, top, 744, 88);
    Caption(left + 10, top + 5, "LED button: up off (4 keys), down off, up on, down on, disabled");
    TImage& hole = Picture("iPresetsHole");
    const std::array<const char*, 4> upOff{"iUpOff1", "IUpOff2", "IUpOff3", "IUpOff4"};
    TImage& downOff = Picture("iDownOff");
    TImage& upOn = Picture("iUpOn");
    TImage& downOn = Picture("iDownOn");
    TImage& disabledOff = Picture("iDisabledOff");
    TImage& disabledOn = Picture("iDisabledOn");
    struct TKey
    {
        // Index into upOff, 0 to 3.
        std::size_t Variant;
        TRubberLEDButtonState State;
        bool Enabled;
    };
    // The order matches the caption: the four released variants, then down off, up on and down on,
    // and last the disabled key unlit and lit.
    const TKey keys[] = {
        {0, rlbUpOff, true},  {1, rlbUpOff, true},   {2, rlbUpOff, true},
        {3, rlbUpOff, true},  {0, rlbDownOff, true}, {0, rlbUpOn, true},
        {0, rlbDownOn, true}, {0, rlbUpOff, false},  {0, rlbUpOn, false},
    };
    // A visible view of the hole picture, stretched behind the whole row of keys, so it is added
    // before them.
    TImage& holeView = AddControl<TImage>();
    holeView.SetPicture(hole.Picture());
    holeView.SetStretch(true);
    holeView.SetBounds(left + 20, top + 28, 216, 40);
    for (std::size_t i = 0; i < std::size(keys); ++i)
    {
        TRubberLEDButton& button = AddControl<TRubberLEDButton>();
        // Keys are 24 wide but 23 apart, so neighbours share one pixel column. With left 8 the
        // nine keys span 30 to 238, within the hole's 28 to 244.
        button.SetBounds(left + 22 + static_cast<int>(i) * 23, top + 31, 24, 34);
        button.SetUpOff(&Picture(upOff[keys[i].Variant]));
        button.SetDownOff(&downOff);
        button.SetUpOn(&upOn);
        button.SetDownOn(&downOn);
        button.SetDisabledOff(&disabledOff);
        button.SetDisabledOn(&disabledOn);
        button.SetButtonState(keys[i].State);
        button.SetEnabled(keys[i].Enabled);
    }
}

void TControlSheet::AddSamples(int left, int top)
{
    // Each sample with its caption above it.
    Caption(left + 4, top, "Brushed metal, editor tones", false);
    // Repeats the tones of the constructor's ground; a change to one must be made in the other for
    // the caption to stay true.
    TBrushedMetal& metal = AddControl<TBrushedMetal>();
    metal.SetBounds(left + 4, top + 16, 168, 64);
    metal.SetLight(15523820);
    metal.SetMedLight(14935011);
    metal.SetMedDark(14408667);
    metal.SetDark(13816530);
    Caption(left + 188, top, "Default tones", false);
    AddControl<TBrushedMetal>().SetBounds(left + 188, top + 16, 168, 64);
    Caption(left + 372, top, "Panel over the form", false);
    Panel(left + 372, top + 16, 116, 64);
    Caption(left + 500, top, "On its own", false);
    Panel(left + 500, top + 16, 116, 64).SetShadeInParent(false);
    Caption(left + 628, top, "Sunk", false);
    // Looks sunk because the two border colours that Panel sets are exchanged.
    TPaintedPanel& sunk = Panel(left + 628, top + 16, 116, 64);
    sunk.SetShadeInParent(false);
    sunk.SetBorder1(PanelBorder2);
    sunk.SetBorder2(clGray);
}

} // namespace quillorn
