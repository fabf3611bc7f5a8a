#include "platform/core/ThreadIdentity.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>

#include <type_traits>
#endif

namespace quillorn
{

TThreadId CurrentThreadId() noexcept
{
#if defined(_WIN32)
    // Thread identifiers are never 0; a foreign thread gets no bookkeeping.
    return GetCurrentThreadId();
#else
    // glibc's thread handle is the address of the thread's control block,
    // never 0, and unique among the living threads.
    static_assert(std::is_integral_v<pthread_t>, "pthread_t is expected to be an integer");
    return static_cast<TThreadId>(pthread_self());
#endif
}

} // namespace quillorn
