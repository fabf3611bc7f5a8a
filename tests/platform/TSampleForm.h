#pragma once
// A small form with a few controls of every kind (labels with text, an image,
// a stretched image, a bevel) and two click targets, for the tests and the
// demonstration of real windows. Records which target was clicked and what
// mouse events the probe control got.

#include "platform/ui/TForm.h"
#include "platform/ui/TGraphicControl.h"
#include "platform/ui/TLabel.h"

#include <string>
#include <vector>

namespace quillorn
{

// A control that records its mouse events as text ("down 0 5,6").
class TMouseProbe : public TGraphicControl
{
public:
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

    std::vector<std::string> Events;
    int Moves = 0;
};

class TSampleForm : public TForm
{
public:
    static constexpr int Width = 240;
    static constexpr int Height = 120;

    TSampleForm();

    TLabel* Title = nullptr;
    TLabel* Left = nullptr;  // a click target
    TLabel* Right = nullptr; // the other one
    TMouseProbe* Probe = nullptr;
    std::vector<std::string> Clicks; // the names of the targets clicked
    int Ticks = 0;
};

} // namespace quillorn
