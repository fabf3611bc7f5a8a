#pragma once
// Ctrl-C and termination requests while a command runs: the handlers only
// raise a flag, which the long loops poll so that they can stop cleanly and
// remove what they had begun to write.

namespace quillorn
{

void InstallInterruptHandlers();
bool Interrupted() noexcept;

} // namespace quillorn
