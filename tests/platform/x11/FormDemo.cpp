// Shows the sample form in a real X11 window and writes two pictures of it:
// the form's off-screen surface (the headless picture) and a screenshot of
// the window taken with ImageMagick's import. Exits with 0 when the window
// shows exactly the surface.
//   x11_form_demo HEADLESS.png SCREENSHOT.png [SECONDS]
// With SECONDS the window stays up that long afterwards (clicks on the two
// targets are printed).
#include "PngFile.h"
#include "ScreenTools.h"
#include "TSampleForm.h"

#include "platform/ui/TNativeWindow.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    using namespace quillorn;
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s HEADLESS.png SCREENSHOT.png [SECONDS]\n", argv[0]);
        return 2;
    }
    TSampleForm form;
    form.Repaint();
    if (!WritePng(form.Surface(), argv[1]))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    form.SetTopLevel(true);
    form.MoveTo(40, 40);
    form.SetVisible(true);
    if (!form.NativeWindow()->IsOnScreen())
    {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const auto window = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(form.Handle()));
    const bool same = WaitUntilWindowShows(window, form.Surface());
    char command[512];
    std::snprintf(command, sizeof command, "import -window 0x%lx '%s'", window, argv[2]);
    if (RunCommand(command) != 0)
    {
        std::fprintf(stderr, "cannot take the screenshot\n");
        return 1;
    }
    std::printf("window 0x%lx %s its surface\n", window, same ? "shows" : "does NOT show");
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 0;
    std::size_t reported = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (!PumpNativeEvents())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (; reported < form.Clicks.size(); ++reported)
            std::printf("clicked %s\n", form.Clicks[reported].c_str());
    }
    return same ? 0 : 1;
}
