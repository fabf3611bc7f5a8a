#include "common/CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> Allocations{0};
}

long quillorn::testing::HeapAllocations() noexcept
{
    return Allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Replaced too, as a sanitizer runtime brings array forms of its own.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
// GCC takes the free() below for a mismatch with the operator new it
// replaces (it is not).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept
{
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
void operator delete[](void* p) noexcept
{
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
