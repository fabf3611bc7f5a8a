#pragma once
// What the tests of real X11 windows use from outside the process: screenshots
// with ImageMagick's import, input with xdotool, commands in the background.

#include "platform/ui/TBitmap.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillorn
{

// Runs a shell command and gives its exit status (-1 when it could not run).
int RunCommand(const std::string& command);

// The window's pixels as 8-bit RGB triples, from `import -window ID rgb:-`;
// empty when the window could not be read.
std::vector<std::uint8_t> GrabWindow(unsigned long window);
// The surface as the same triples.
std::vector<std::uint8_t> RgbOf(const TBitmap& surface);
// Pumps the thread's events and grabs the window until it shows the surface,
// for up to a few seconds; true when it did.
bool WaitUntilWindowShows(unsigned long window, const TBitmap& surface);
// Pumps the thread's events until done() holds, for up to a few seconds.
bool PumpUntil(const std::function<bool()>& done);

// A shell command run in the background; the destructor waits for it and
// kills it (by its process id) if it is still running after a few seconds.
class TBackgroundCommand
{
public:
    explicit TBackgroundCommand(const std::string& command);
    ~TBackgroundCommand();
    TBackgroundCommand(const TBackgroundCommand&) = delete;
    TBackgroundCommand& operator=(const TBackgroundCommand&) = delete;

    // Waits for the end; the exit status, or -1 when it had to be killed.
    int Wait();

private:
    pid_t FPid = -1;
    int FStatus = -1;
};

} // namespace quillorn
