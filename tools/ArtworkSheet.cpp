// artwork_sheet: writes a contact sheet of the skin's artwork as a PNG.
//
//   artwork_sheet OUTPUT.png [X Y WIDTH HEIGHT]
//   artwork_sheet --each FOLDER
//
// With a rectangle, only that part of the sheet is written; --each writes
// every picture on its own, at 8x over its background, as FOLDER/NAME.png.
// The sheet shows, from the top: a mock-up of the editor window (brushed
// metal, the nine green panels, the holes, keys, knobs, screws and logo at
// their places in the 829 x 387 window, with some keys lit and some knobs
// turned or disabled) at 1:1 and a part of it at 3x; then every picture on
// its own at 1:1 and at 4x, over the background it will be seen on. It is a
// tool for looking at the artwork, not part of the product; the panels and
// the metal are drawn here the way those controls draw them.

#include "controls/TArtwork.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

using quillorn::TArtImage;
using quillorn::TArtwork;

// Pixels are stored row by row from the top left. Put clips to the edges, but At and the reads in
// Draw and Zoom index directly, so their coordinates must already be valid.
struct TCanvas
{
    int32_t Width;
    int32_t Height;
    std::vector<uint32_t> Pixels; // 0x00BBGGRR

    // The product is formed in int32_t before the cast; the sheet of 2027 x 4000 needs 8,108,000
    // and fits.
    TCanvas(int32_t w, int32_t h, uint32_t fill)
        : Width(w), Height(h), Pixels(static_cast<size_t>(w * h), fill)
    {
    }

    uint32_t& At(int32_t x, int32_t y) { return Pixels[static_cast<size_t>(y * Width + x)]; }

    // Pixels outside the canvas are dropped silently, so callers can place a picture across an
    // edge without clipping it themselves.
    void Put(int32_t x, int32_t y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            At(x, y) = c;
    }

    void FillRect(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t c)
    {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
                Put(x, y, c);
    }

    // Draws an image at (x0, y0), stretched to w x h (nearest pixel) when they
    // are given, scaled by an integer zoom; transparent images skip white.
    void Draw(const TArtImage& image, int32_t x0, int32_t y0, int32_t w = 0, int32_t h = 0,
              int32_t zoom = 1)
    {
        // Zero means the picture's own size, which lets Gallery and WriteEach pass 0, 0 to reach
        // the zoom argument.
        if (w <= 0)
            w = image.Width;
        if (h <= 0)
            h = image.Height;
        for (int32_t y = 0; y < h * zoom; ++y)
        {
            for (int32_t x = 0; x < w * zoom; ++x)
            {
                // x / zoom gives the column in the unzoomed drawing, and the product scales it to
                // the source. For a picture 10 pixels wide stretched to 20 at zoom 4, x = 30 gives
                // 30 / 4 = 7, then 7 * 10 / 20 = 3. As x / zoom stays below w, sx stays below
                // image.Width.
                const int32_t sx = x / zoom * image.Width / w;
                const int32_t sy = y / zoom * image.Height / h;
                const uint32_t c = image.Pixels[sy * image.Width + sx];
                // Skipping leaves what was drawn before, so the background has to be painted
                // first.
                if (image.Transparent && c == TArtwork::TransparentColour)
                    continue;
                Put(x0 + x, y0 + y, c);
            }
        }
    }

    // Crops a region and writes it zoomed at (x0, y0).
    void Zoom(const TCanvas& source, int32_t sx0, int32_t sy0, int32_t w, int32_t h, int32_t zoom,
              int32_t x0, int32_t y0)
    {
        // The source is read without a bounds check, so the region must lie wholly inside it.
        // Editor passes fixed crops of the window (378 + 451 = 829 is its right edge), and main
        // checks the user's rectangle beforehand.
        for (int32_t y = 0; y < h * zoom; ++y)
            for (int32_t x = 0; x < w * zoom; ++x)
                Put(x0 + x, y0 + y,
                    source.Pixels[static_cast<size_t>((sy0 + y / zoom) * source.Width + sx0 +
                                                      x / zoom)]);
    }
};

// Each component must be 0 to 255; another value would spill into the neighbouring bytes. Panel
// and BrushedMetal therefore bound their values first.
uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b) << 16;
}

// Ends the program with code 1 when the name is unknown, so callers use the reference without a
// test and a misspelt name cannot pass as a gap in the sheet.
const TArtImage& Image(const char* name)
{
    const TArtImage* image = TArtwork::Instance().Find(name);
    if (image == nullptr)
    {
        std::fprintf(stderr, "artwork_sheet: no picture named %s\n", name);
        std::exit(1);
    }
    return *image;
}

// The fixed seed makes the grain the same from run to run, so two sheets can be compared pixel by
// pixel. Metal, panels and backgrounds share the generator, so one draw more or less changes the
// grain that follows it.
std::mt19937 Random(12345u);

// Gives 0 to n - 1; n must be positive. The remainder, unlike a standard distribution, yields the
// same numbers with different standard libraries.
int32_t RandomBelow(int32_t n)
{
    return static_cast<int32_t>(Random() % static_cast<uint32_t>(n));
}

// Brushed metal: streaks of four tones, darkened in steps to the lower right.
void BrushedMetal(TCanvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    const uint32_t tones[4] = {Rgb(236, 223, 236), Rgb(227, 227, 227), Rgb(219, 219, 219),
                               Rgb(210, 210, 210)};
    const int32_t thresholds[4] = {1, 10, 53, 96};
    uint32_t tone = tones[0];
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            // A new tone is picked at the left edge and then with a chance of 1 in 15 at each
            // pixel, so the streaks run horizontally, with about 15 pixels between picks.
            if (x == 0 || RandomBelow(15) == 0)
            {
                // r is 1 to 101 and the highest threshold below it wins: 97 and up takes tones[3],
                // 54 to 96 tones[2], 11 to 53 tones[1], 2 to 10 tones[0]. For r = 1 none is
                // exceeded and the previous tone stays, even across the start of a row, since tone
                // lives outside the loops.
                const int32_t r = RandomBelow(101) + 1;
                for (int32_t k = 3; k >= 0; --k)
                {
                    if (r > thresholds[k])
                    {
                        tone = tones[k];
                        break;
                    }
                }
            }
            // The two fractions add up to 0 at the upper left and nearly 2 at the lower right, so
            // s climbs from 0 to 80 in steps of 4. In the middle it is (0.5 + 0.5) * 10 * 4 = 40.
            const int32_t s = static_cast<int32_t>(std::nearbyint(
                                  (static_cast<double>(x) / w + static_cast<double>(y) / h) * 10)) *
                              4;
            uint32_t out = 0;
            for (int32_t ch = 0; ch < 3; ++ch)
            {
                // Subtracting per channel, with a floor of 0, keeps a borrow from reaching the
                // next channel.
                const int32_t v = static_cast<int32_t>((tone >> (8 * ch)) & 0xFF);
                out |= static_cast<uint32_t>(s < v ? v - s : 0) << (8 * ch);
            }
            c.Put(x0 + x, y0 + y, out);
        }
    }
}

// A green panel: rounded rectangle, gradient laid over the whole window,
// grain, and a two-tone outline.
void Panel(TCanvas& c, int32_t left, int32_t top, int32_t w, int32_t h)
{
    const double radius = 5.0;
    for (int32_t j = 0; j < h; ++j)
    {
        for (int32_t i = 0; i < w; ++i)
        {
            // Outside the corner ellipses?
            const double cx = i < radius ? radius : (i > w - 1 - radius ? w - 1 - radius : i);
            const double cy = j < radius ? radius : (j > h - 1 - radius ? h - 1 - radius : j);
            // (cx, cy) is the pixel clamped to the inner rectangle, which near a corner makes it
            // the centre of the corner circle. Pixel (0, 0) has d = hypot(5, 5) = 7.07 and is left
            // out, so the metal shows; (0, 20) has d = 5 and stays.
            const double d = std::hypot(i - cx, j - cy);
            if (d > radius + 0.3)
                continue;
            // The first four tests catch the straight sides, the last one the arcs: (2, 1) has d =
            // hypot(3, 4) = 5, over 4.3, and is outline, while (2, 2) has 4.24 and is filled.
            const bool outline = i == 0 || j == 0 || i == w - 1 || j == h - 1 || d > radius - 0.7;
            if (outline)
            {
                // Outline pixels within five of the right or bottom side are light, corner arcs
                // included, and the others dark, which makes the panel look sunken.
                const bool far = i >= w - 5 || j >= h - 5;
                c.Put(left + i, top + j, far ? Rgb(224, 224, 224) : Rgb(128, 128, 128));
                continue;
            }
            // left and top are added so that all panels share one gradient, t running from 0 to
            // nearly 2. This needs a canvas whose origin is the window's: the pixel at (378, 170)
            // has t = 0.895 and so g = 179 - 31 = 148.
            const double t =
                static_cast<double>(left + i) / 829.0 + static_cast<double>(top + j) / 387.0;
            int32_t g = 179 + static_cast<int32_t>((108 - 179) * (t / 2.0));
            int32_t ch[3] = {0, g, 0};
            for (int32_t& v : ch)
            {
                // a is -2 to 1, and a step that would leave 0 to 255 is skipped. Red and blue
                // start at 0, so they become 1 in one case of four and otherwise stay 0.
                const int32_t a = RandomBelow(4) - 2;
                if (a >= -v && v + a <= 255)
                    v += a;
            }
            c.Put(left + i, top + j, Rgb(ch[0], ch[1], ch[2]));
        }
    }
}

struct TKnob
{
    int32_t Left, Top;
    const char* Set; // "iKnobLight", "iKnob", "iKnobDark"
    // At least 2, as Knob divides by Ticks - 1.
    int32_t Ticks;
    // Position along the scale, from 0 to 1; it need not fall on a tick.
    float Value;
    bool Enabled;
    // Counted from 0, while the picture names count from 1: 0 shows IShimmer1.
    int32_t Shimmer;
};

void Knob(TCanvas& c, const TKnob& k)
{
    const std::string set = k.Set;
    // The disabled light knob is spelled without the t, so its name cannot be made by appending
    // Dis as for the other sets.
    std::string disabled = set == "iKnobLight" ? "iKnobLighDis" : set + "Dis";
    const int32_t cx = k.Left + 42;
    const int32_t cy = k.Top + 42;
    const double wedge = 0.142857149243355;
    const auto point = [&](double p, double r, int32_t& x, int32_t& y)
    {
        // a is a fraction of a turn, counterclockwise from the right. Tick 0 gives 0.679, about
        // 244 degrees, at the lower left; the middle gives 0.25, straight up; the last tick gives
        // -0.179, at the lower right. The wedge, a seventh of a turn, stays open at the bottom.
        const double a = wedge / 2 - 0.25 + (1 - wedge) * (k.Ticks - 1 - p) / (k.Ticks - 1);
        x = cx + static_cast<int32_t>(std::nearbyint(std::cos(2 * M_PI * a) * r));
        // Subtracted because rows count downwards while the sine grows upwards.
        y = cy - static_cast<int32_t>(std::nearbyint(std::sin(2 * M_PI * a) * r));
    };
    c.Draw(Image(k.Enabled ? set.c_str() : disabled.c_str()), cx - 21, cy - 21);
    for (int32_t i = 0; i < k.Ticks; ++i)
    {
        int32_t x = 0, y = 0;
        point(i, 24, x, y);
        // The light square comes second, one pixel up and left, so it wins the pixel they share
        // and the dark one remains as a shadow.
        c.FillRect(x, y, 2, 2, Rgb(80, 80, 80));
        c.FillRect(x - 1, y - 1, 2, 2, Rgb(251, 251, 251));
    }
    if (k.Enabled)
    {
        const std::string shimmer = "IShimmer" + std::to_string(k.Shimmer + 1);
        c.Draw(Image(shimmer.c_str()), cx - 14, cy - 14);
    }
    int32_t x = 0, y = 0;
    // p may be fractional here. A value of 0.7 with 11 ticks gives p = 7, on the same ray as the
    // eighth tick but at radius 9 instead of 24.
    point(static_cast<double>(k.Value) * (k.Ticks - 1), 9, x, y);
    c.Draw(Image("InnerDot"), x - 3, y - 3);
}

// Variant must be 1 to 4, as it indexes a table of four unlit, raised pictures; the other key
// states ignore it.
struct TKey
{
    int32_t Left, Top, Variant;
};

// lit and pressed are positions in keys counted from 0; a pressed of -1 matches none.
void Keys(TCanvas& c, std::initializer_list<TKey> keys, std::initializer_list<int32_t> lit,
          int32_t pressed = -1, bool disabled = false)
{
    int32_t index = 0;
    for (const TKey& k : keys)
    {
        const bool on = std::find(lit.begin(), lit.end(), index) != lit.end();
        const char* name = nullptr;
        // Pressed wins over disabled. In the presets row below, lit {0} and pressed 4 show the
        // first key lit and the fifth down but unlit.
        if (index == pressed)
            name = on ? "iDownOn" : "iDownOff";
        else if (disabled)
            name = on ? "iDisabledOn" : "iDisabledOff";
        else if (on)
            name = "iUpOn";
        else
        {
            static const char* const variants[4] = {"iUpOff1", "IUpOff2", "IUpOff3", "IUpOff4"};
            name = variants[k.Variant - 1];
        }
        c.Draw(Image(name), k.Left, k.Top);
        ++index;
    }
}

// The LCD's text stand-in: blocks in the LCD green where letters would be.
void LcdBars(TCanvas& c, int32_t x, int32_t y, int32_t w)
{
    // Blocks are 4 pixels wide with a gap of 2, and the remainder test leaves out pixels to break
    // them up. w limits where a block starts, not where it ends: with w = 80 the last one covers
    // 78 to 81.
    for (int32_t i = 0; i < w; i += 6)
        for (int32_t j = 2; j < 10; ++j)
            for (int32_t k = 0; k < 4; ++k)
                if (((i / 6 * 7 + j * 3 + k) % 5) != 0)
                    c.Put(x + i + k, y + j, Rgb(0, 224, 0));
}

void Editor(TCanvas& c, int32_t ox, int32_t oy)
{
    // The mock-up is painted on its own canvas in window coordinates, which Panel's gradient
    // needs, and the views are then cut from the same pixels. Later drawings cover earlier ones,
    // so the order from metal to knobs is the stacking order.
    TCanvas e(829, 387, 0);
    BrushedMetal(e, 0, 0, 829, 387);
    // Each row is left, top, width, height.
    const int32_t panels[9][4] = {{22, 4, 352, 54},     {378, 4, 429, 54},   {22, 62, 174, 212},
                                  {200, 62, 174, 104},  {378, 62, 429, 104}, {200, 170, 174, 104},
                                  {378, 170, 429, 104}, {22, 278, 532, 104}, {558, 278, 249, 104}};
    for (const auto& p : panels)
        Panel(e, p[0], p[1], p[2], p[3]);
    // Bevels: a dark and a light line.
    for (int32_t x : {16, 811})
    {
        for (int32_t y = 0; y < 387; ++y)
        {
            e.Put(x + 3, y, Rgb(150, 150, 150));
            e.Put(x + 4, y, Rgb(250, 250, 250));
        }
    }
    e.Draw(Image("ImageScrew1"), 2, 4);
    e.Draw(Image("ImageScrew2"), 815, 4);
    e.Draw(Image("ImageScrew3"), 2, 370);
    e.Draw(Image("ImageScrew4"), 815, 370, 13, 13);
    e.Draw(Image("LogoImage"), 30, 6);

    // A hole given a width and height is stretched to them; the others keep the size of their
    // picture.
    e.Draw(Image("iPresetsHole"), 388, 11, 234, 40);
    e.Draw(Image("iLCDHole"), 626, 32, 172, 19);
    e.Draw(Image("iScaleHole"), 26, 175);
    e.Draw(Image("iOsc1WaveHole"), 210, 86, 73, 40);
    e.Draw(Image("iOsc1Waves"), 211, 130, 72, 13);
    e.Draw(Image("iOsc2WaveHole"), 388, 86, 73, 40);
    e.Draw(Image("iOsc2Waves"), 389, 130, 72, 13);
    e.Draw(Image("iOscCombModHole"), 728, 86, 73, 40);
    e.Draw(Image("iOsc2ModeHole"), 737, 128, 57, 17);
    e.Draw(Image("iTrackAlgHole"), 305, 194, 50, 40);
    e.Draw(Image("iTrackDispHole"), 291, 236, 79, 17);
    e.Draw(Image("iPolesHole"), 31, 302, 73, 40);
    LcdBars(e, 631, 35, 80);
    LcdBars(e, 741, 130, 36);
    LcdBars(e, 295, 238, 66);

    Keys(e,
         {{390, 14, 1},
          {413, 14, 2},
          {436, 14, 3},
          {458, 14, 4},
          {481, 14, 1},
          {504, 14, 2},
          {527, 14, 3},
          {550, 14, 1},
          {573, 14, 1},
          {596, 14, 1}},
         {0}, 4);
    Keys(e,
         {{28, 213, 1},
          {51, 213, 3},
          {74, 213, 4},
          {97, 213, 2},
          {120, 213, 4},
          {143, 213, 2},
          {166, 213, 4}},
         {0, 2, 4});
    Keys(e, {{40, 178, 2}, {63, 178, 1}, {109, 178, 3}, {132, 178, 1}, {155, 178, 3}}, {1});
    Keys(e, {{212, 89, 1}, {235, 89, 2}, {258, 89, 3}}, {0});
    Keys(e, {{390, 89, 1}, {413, 89, 2}, {436, 89, 3}}, {1});
    Keys(e, {{730, 89, 1}, {753, 89, 1}, {776, 89, 1}}, {0});
    // The -1 presses no key and is there to reach the disabled argument.
    Keys(e, {{307, 197, 1}, {330, 197, 2}}, {0}, -1, true);
    Keys(e, {{33, 305, 1}, {56, 305, 2}, {79, 305, 3}}, {1});

    // The list covers both end stops (0.0 and 1.0), all three sets, disabled knobs and scales of
    // 5, 9 and 11 ticks.
    const TKnob knobs[] = {
        {22, 64, "iKnobLight", 11, 0.7f, true, 0},   {109, 64, "iKnobLight", 9, 0.5f, false, 0},
        {289, 64, "iKnobLight", 5, 0.5f, true, 1},   {467, 64, "iKnob", 5, 0.75f, true, 2},
        {555, 64, "iKnob", 11, 0.5f, true, 3},       {641, 64, "iKnob", 11, 1.0f, true, 0},
        {201, 172, "iKnob", 11, 0.3f, true, 1},      {379, 172, "iKnob", 11, 0.0f, true, 2},
        {467, 172, "iKnob", 11, 0.6f, true, 3},      {555, 172, "iKnob", 11, 0.5f, true, 0},
        {641, 172, "iKnobDark", 11, 0.5f, true, 1},  {721, 172, "iKnobDark", 11, 0.2f, true, 2},
        {109, 280, "iKnob", 11, 0.8f, true, 3},      {201, 280, "iKnob", 11, 0.1f, true, 0},
        {289, 280, "iKnob", 11, 0.4f, false, 1},     {379, 280, "iKnobDark", 11, 0.9f, true, 2},
        {467, 280, "iKnobDark", 11, 0.5f, true, 3},  {555, 280, "iKnobDark", 11, 0.25f, true, 0},
        {641, 280, "iKnobDark", 11, 0.65f, true, 1}, {720, 280, "iKnobDark", 9, 0.5f, true, 2},
    };
    for (const TKnob& k : knobs)
        Knob(e, k);

    c.Zoom(e, 0, 0, 829, 387, 1, ox, oy);
    // The upper left quarter at 3x, beside nothing else: the tuning panel,
    // oscillator 1 and the logo.
    c.Zoom(e, 0, 0, 390, 290, 3, ox + 829 + 12, oy);
    // The right half of the presets row and oscillator 2 at 2x, below.
    c.Zoom(e, 378, 0, 451, 170, 2, ox, oy + 387 + 12);
}

// The colour a picture is shown on: the panel green where it sits, the inside
// of a hole, the cap of a knob, or brushed metal.
uint32_t Background(const std::string& name)
{
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    if (has("Screw"))
        return Rgb(200, 196, 200);
    // "Disabled" in full matches the key pictures but not the disabled knobs, whose names end in
    // Dis and get a green below.
    if (has("Up") || has("Down") || has("Disabled"))
        return Rgb(22, 24, 23);
    if (name == "InnerDot")
        return Rgb(26, 132, 66);
    int32_t green = 150;
    // Both special knob sets must be tested before "Knob", which matches them too. The shortened
    // "KnobLigh" covers iKnobLight and iKnobLighDis alike.
    if (has("KnobLigh"))
        green = 162;
    else if (has("KnobDark"))
        green = 126;
    else if (has("Knob") || has("Shimmer"))
        green = 142;
    else if (has("Logo"))
        green = 172;
    else if (has("Scale"))
        green = 155;
    else if (has("LCD"))
        green = 145;
    return Rgb(0, green, 0);
}

// A rectangle of a background, grained like the panels when it is green.
void FillBackground(TCanvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour)
{
    // With red and blue both zero, the shift by 8 below yields the green value alone.
    const bool green = (colour & 0xFF00FFu) == 0;
    for (int32_t y = y0; y < y0 + h; ++y)
    {
        for (int32_t x = x0; x < x0 + w; ++x)
        {
            if (!green)
            {
                c.Put(x, y, colour);
                continue;
            }
            const int32_t g = static_cast<int32_t>(colour >> 8) + RandomBelow(4) - 2;
            c.Put(x, y, Rgb(RandomBelow(4) == 3 ? 1 : 0, g, RandomBelow(4) == 3 ? 1 : 0));
        }
    }
}

// Every picture alone, at 1:1 and at 4x, over its background; returns the
// bottom of the last row.
int32_t Gallery(TCanvas& c, int32_t ox, int32_t oy, int32_t width)
{
    const std::vector<std::string>& names = TArtwork::Instance().Names();
    int32_t x = ox;
    int32_t y = oy;
    int32_t rowHeight = 0;
    // Names can share one pixel array; comparing addresses shows such a picture once, under the
    // first of its names.
    std::vector<const uint32_t*> shown;
    for (const std::string& name : names)
    {
        const TArtImage& image = Image(name.c_str());
        if (std::find(shown.begin(), shown.end(), image.Pixels) != shown.end())
            continue;
        shown.push_back(image.Pixels);
        // The width holds both copies and their margins. For a picture 20 wide the cell is 124:
        // the small copy starts at 4, the large one at 32 and ends at 112, the background ends at
        // 118, and 6 pixels separate it from the next cell.
        const int32_t cellW = image.Width * 5 + 24;
        const int32_t cellH = image.Height * 4 + 16;
        if (x + cellW > ox + width)
        {
            x = ox;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        const uint32_t bg = Background(name);
        FillBackground(c, x, y, cellW - 6, cellH, bg);
        c.Draw(image, x + 4, y + 4);
        c.Draw(image, x + image.Width + 12, y + 4, 0, 0, 4);
        x += cellW;
        rowHeight = std::max(rowHeight, cellH);
    }
    return y + rowHeight;
}

bool WritePng(const TCanvas& c, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The null tests come first because png_jmpbuf needs a valid png. setjmp returns 0 now; an
    // error in a later libpng call comes back here with another value and so ends in this cleanup.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(c.Width), static_cast<png_uint_32>(c.Height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(c.Width) * 3);
    for (int32_t y = 0; y < c.Height; ++y)
    {
        for (int32_t x = 0; x < c.Width; ++x)
        {
            const uint32_t p = c.Pixels[static_cast<size_t>(y * c.Width + x)];
            // The canvas keeps red in its low byte, and an RGB PNG row wants red first, so the
            // bytes go out from low to high and the top byte is dropped.
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(p & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>((p >> 16) & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk as late as this call, so a full disk can first show up
    // here.
    return std::fclose(file) == 0;
}

} // namespace

// Stops at the first picture that cannot be written; files written before it stay. The folder must
// already exist, since fopen does not create it.
bool WriteEach(const std::string& folder)
{
    std::vector<const uint32_t*> shown;
    for (const std::string& name : TArtwork::Instance().Names())
    {
        const TArtImage& image = Image(name.c_str());
        if (std::find(shown.begin(), shown.end(), image.Pixels) != shown.end())
            continue;
        shown.push_back(image.Pixels);
        constexpr int32_t Zoom = 8;
        TCanvas c(image.Width * Zoom, image.Height * Zoom, 0);
        FillBackground(c, 0, 0, c.Width, c.Height, Background(name));
        c.Draw(image, 0, 0, 0, 0, Zoom);
        if (!WritePng(c, (folder + "/" + name + ".png").c_str()))
            return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--each")
    {
        if (WriteEach(argv[2]))
            return 0;
        std::fprintf(stderr, "artwork_sheet: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (argc != 2 && argc != 6)
    {
        std::fprintf(stderr, "usage: artwork_sheet OUTPUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    // Margins of 8 on both sides, the window at 1:1, a gap of 12 and the 3x view: 2027 columns.
    const int32_t width = 829 + 12 + 390 * 3 + 16;
    // 4000 rows are working space, since the height is known once Gallery has run. Put would drop
    // whatever lies below them, so a much longer gallery needs a larger number.
    TCanvas sheet(width, 4000, Rgb(64, 64, 68));
    Editor(sheet, 8, 8);
    const int32_t bottom = Gallery(sheet, 8, 8 + 290 * 3 + 16, width - 16);
    // Cutting the height keeps the rows in place because pixels are stored row by row; the width
    // could not be changed this way.
    sheet.Height = std::max(bottom, 8 + 290 * 3) + 8;
    sheet.Pixels.resize(static_cast<size_t>(sheet.Width * sheet.Height));
    if (argc == 6)
    {
        const int32_t x = std::atoi(argv[2]);
        const int32_t y = std::atoi(argv[3]);
        const int32_t w = std::atoi(argv[4]);
        const int32_t h = std::atoi(argv[5]);
        // atoi gives 0 for text that is no number, so a bad width or height is refused here. The
        // test must come before Zoom, which does not check its source region.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sheet.Width || y + h > sheet.Height)
        {
            std::fprintf(stderr, "artwork_sheet: the rectangle lies outside the %d x %d sheet\n",
                         sheet.Width, sheet.Height);
            return 2;
        }
        TCanvas part(w, h, 0);
        part.Zoom(sheet, x, y, w, h, 1, 0, 0);
        sheet = part;
    }
    if (!WritePng(sheet, argv[1]))
    {
        std::fprintf(stderr, "artwork_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
