/*
 * Helpers that compare a real window with the bitmap it should show and drive it from other
 * processes. Window and bitmap are both flattened to the same RGB bytes, so a plain vector
 * comparison decides whether they agree. The polling loops pump native events on the calling
 * thread, because the window can only catch up while that thread handles them. Background commands
 * run in a separate shell, so input can arrive while the caller sits in an event loop.
 */
#include "ScreenTools.h"

#include "platform/ui/TNativeWindow.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace quillorn
{

namespace
{
using namespace std::chrono_literals;
// Shared limit of both polling loops and of Wait. It is checked between steps, so a grab already
// under way can overrun it.
constexpr auto Patience = 10s;
} // namespace

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A shell that exits with 3 gives 3; one ended by a signal gives -1.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> GrabWindow(unsigned long window)
{
    char command[96];
    std::snprintf(command, sizeof command, "import -window 0x%lx -depth 8 rgb:- 2>/dev/null",
                  window);
    std::vector<std::uint8_t> pixels;
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return pixels;
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        pixels.insert(pixels.end(), buffer, buffer + got);
    // A failed import may have written part of a picture; dropping it keeps "empty" the one sign
    // of failure.
    if (pclose(pipe) != 0)
        pixels.clear();
    return pixels;
}

std::vector<std::uint8_t> RgbOf(const TBitmap& surface)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(surface.Width() * surface.Height() * 3));
    for (int y = 0; y < surface.Height(); ++y)
    {
        for (int x = 0; x < surface.Width(); ++x)
        {
            const TColour c = surface.Pixel(x, y);
            rgb.push_back(static_cast<std::uint8_t>(RedOf(c)));
            rgb.push_back(static_cast<std::uint8_t>(GreenOf(c)));
            rgb.push_back(static_cast<std::uint8_t>(BlueOf(c)));
        }
    }
    return rgb;
}

bool WaitUntilWindowShows(unsigned long window, const TBitmap& surface)
{
    const auto end = std::chrono::steady_clock::now() + Patience;
    std::vector<std::uint8_t> shown;
    std::vector<std::uint8_t> wanted;
    do
    {
        while (PumpNativeEvents())
        {
        }
        // Grabbed only after the queue is drained, so pending repaints are in the picture. The
        // surface is converted anew each round because those events may have changed it.
        shown = GrabWindow(window);
        wanted = RgbOf(surface);
        if (shown == wanted)
            return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    // Say where they differ.
    if (shown.size() != wanted.size())
    {
        std::fprintf(stderr, "window 0x%lx: %zu bytes of RGB, the surface %zu\n", window,
                     shown.size(), wanted.size());
        return false;
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i] != wanted[i])
        {
            // Three bytes make a pixel: in a surface 100 wide, byte 754 belongs to pixel 251, at
            // (51, 2).
            const auto pixel = static_cast<int>(i / 3);
            std::fprintf(stderr, "window 0x%lx differs first at (%d, %d)\n", window,
                         pixel % surface.Width(), pixel / surface.Width());
            break;
        }
    }
    return false;
}

bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (!PumpNativeEvents())
            std::this_thread::sleep_for(5ms);
    }
    return true;
}

TBackgroundCommand::TBackgroundCommand(const std::string& command)
{
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    // A process group of its own, so that what the command starts goes with
    // it if it has to be killed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id, which is why Wait can signal -FPid.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&FPid, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ) != 0)
        FPid = -1;
    posix_spawnattr_destroy(&attributes);
}

TBackgroundCommand::~TBackgroundCommand()
{
    Wait();
}

int TBackgroundCommand::Wait()
{
    // Reached after a failed spawn, and by the destructor after an explicit Wait, which then gets
    // the stored status.
    if (FPid <= 0)
        return FStatus;
    const auto end = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(FPid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    if (done == 0)
    {
        kill(-FPid, SIGKILL);
        // Blocks until the killed shell is reaped, so no zombie stays behind.
        waitpid(FPid, &status, 0);
        FStatus = -1;
    }
    else
    {
        FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    FPid = -1;
    return FStatus;
}

} // namespace quillorn
