#pragma once
// The commands that show the editor window: a picture of it for some
// settings, and the window itself on the screen, played with by the user.

#include "TOptions.h"

namespace quillorn
{

// quillorn snapshot -o OUT.png [settings options]: the editor as the user
// sees it for the settings, as a PNG, drawn off-screen (no display needed).
int RunSnapshot(const TOptions& options);

// quillorn editor [--library PATH] [settings options]: the editor in a
// window of its own on the X display, connected to an effect of the loaded
// library; every parameter change the host would see is printed until the
// window is closed or the program interrupted.
int RunEditor(const TOptions& options);

} // namespace quillorn
