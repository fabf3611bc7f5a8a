// quillorn-sheet: writes a contact sheet of the editor's controls in their
// states as a PNG, drawn through a headless form.
//
//   quillorn-sheet OUTPUT.png [--scale N]
//
// --scale enlarges every pixel to N x N (1 by default) for a close look.

#include "PngFile.h"
#include "TControlSheet.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace
{

int Usage()
{
    std::fputs("usage: quillorn-sheet OUTPUT.png [--scale N]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    int scale = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--scale" && i + 1 < argc)
        {
            const std::string_view value = argv[++i];
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), scale);
            if (error != std::errc() || end != value.data() + value.size() || scale < 1 ||
                scale > 16)
                return Usage();
        }
        else if (output.empty() && !arg.starts_with("-"))
            output = arg;
        else
            return Usage();
    }
    if (output.empty())
        return Usage();
    try
    {
        quillorn::TControlSheet sheet;
        // The first paint builds the knob faces, which place the dots.
        sheet.Repaint();
        sheet.Repaint();
        if (!quillorn::WritePng(sheet.Surface(), output, scale))
        {
            std::fprintf(stderr, "quillorn-sheet: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "quillorn-sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
