#include "TSampleForm.h"

#include "platform/ui/TBevel.h"
#include "platform/ui/TImage.h"

namespace quillorn
{

void TMouseProbe::Paint(TCanvas& canvas)
{
    canvas.Brush().Colour = RGB(40, 40, 120);
    canvas.FillRect(ClientRect());
}

void TMouseProbe::MouseDown(TMouseButton button, int x, int y)
{
    Events.push_back("down " + std::to_string(button) + " " + std::to_string(x) + "," +
                     std::to_string(y));
}

void TMouseProbe::MouseMove(int, int)
{
    ++Moves;
}

void TMouseProbe::MouseUp(TMouseButton button, int x, int y)
{
    Events.push_back("up " + std::to_string(button) + " " + std::to_string(x) + "," +
                     std::to_string(y));
}

namespace
{
TBitmap Picture()
{
    TBitmap picture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixel(x, y, RGB(x * 6, y * 8, 255 - x * 3));
    picture.Canvas().Pen().Colour = clBlack;
    picture.Canvas().Brush().Colour = clWhite;
    picture.Canvas().RoundRect(8, 5, 32, 25, 10, 10);
    return picture;
}

TLabel& AddLabel(TForm& form, const char* name, const char* text, int left, int top, TColour colour,
                 bool bold)
{
    auto& label = form.AddControl<TLabel>();
    label.SetName(name);
    label.SetLeft(left);
    label.SetTop(top);
    label.Font().SetColour(colour);
    label.Font().SetBold(bold);
    label.SetCaption(text);
    return label;
}
} // namespace

TSampleForm::TSampleForm() : TForm(Width, Height)
{
    SetName("SampleForm");
    SetCaption("Quillorn form");
    SetColour(RGB(227, 227, 227));
    auto& bevel = AddControl<TBevel>();
    bevel.SetBounds(6, 0, 9, Height);
    auto& image = AddControl<TImage>();
    image.SetBounds(18, 8, 40, 30);
    image.SetPicture(Picture());
    auto& stretched = AddControl<TImage>();
    stretched.SetBounds(64, 8, 60, 30);
    stretched.SetStretch(true);
    stretched.SetTransparent(true);
    stretched.SetPicture(Picture());
    Title = &AddLabel(*this, "Title", "Quillorn: voice to synth", 18, 46, RGB(0, 0, 128), true);
    Left = &AddLabel(*this, "Left", "Left target", 18, 70, clBlack, false);
    Left->SetColour(RGB(255, 255, 200));
    Right = &AddLabel(*this, "Right", "Right target", 130, 70, clWhite, false);
    Right->SetColour(RGB(0, 110, 0));
    for (TLabel* target : {Left, Right})
        target->OnClick = [this](TControl* sender) { Clicks.push_back(sender->Name()); };
    Probe = &AddControl<TMouseProbe>();
    Probe->SetBounds(18, 92, 60, 20);
    OnTimer = [this] { ++Ticks; };
}

} // namespace quillorn
