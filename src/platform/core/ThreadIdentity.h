#pragma once
// Which thread is running: a number that names the calling thread while it
// lives, so that code called on any thread can tell whether it runs on a
// thread it recorded earlier (the editor's user-interface thread). [any];
// allocates nothing and takes no lock, also on threads the library did not
// create.

#include <cstdint>

namespace quillorn
{

using TThreadId = uint64_t;

// Never the number of a thread.
constexpr TThreadId NoThreadId = 0;

TThreadId CurrentThreadId() noexcept;

} // namespace quillorn
