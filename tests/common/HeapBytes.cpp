/*
 * Replaces the program's operator new and delete so that heap use can be read while it runs. The
 * new forms lead to Allocate, which counts the request and puts a header in front of the block.
 * The delete forms lead to Release, which finds in that header what to subtract and what to free.
 * The three counters are atomics with relaxed order: each is exact in itself, but readings of two
 * of them taken while other threads allocate need not belong to the same moment.
 */
#include "common/HeapBytes.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

std::atomic<long> Allocations{0};
std::atomic<size_t> InUse{0};
std::atomic<size_t> Peak{0};

// Each block carries, just before the address handed out, the address malloc
// gave and the size asked for.
struct THeader
{
    // free() needs this address, since the one handed out lies further on in the block.
    void* Raw;
    size_t Size;
};

void* Allocate(size_t size, size_t alignment)
{
    if (alignment < alignof(std::max_align_t))
        alignment = alignof(std::max_align_t);
    Allocations.fetch_add(1, std::memory_order_relaxed);
    void* raw = std::malloc(size + sizeof(THeader) + alignment);
    if (raw == nullptr)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw) + sizeof(THeader);
    // Rounding up skips at most alignment - 1 bytes, which the malloc size allows for. With a
    // 16-byte header, alignment 64 and raw at 0x1010, start is 0x1020, aligned is 0x1040 and the
    // header lies at 0x1030.
    const uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    const THeader header{raw, size};
    std::memcpy(reinterpret_cast<void*>(aligned - sizeof(THeader)), &header, sizeof header);
    const size_t now = InUse.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    while (now > peak && !Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
    return reinterpret_cast<void*>(aligned);
}

void Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    THeader header;
    std::memcpy(&header, static_cast<char*>(p) - sizeof(THeader), sizeof header);
    InUse.fetch_sub(header.Size, std::memory_order_relaxed);
    std::free(header.Raw);
}

} // namespace

long quillorn::testing::HeapAllocations() noexcept
{
    return Allocations.load(std::memory_order_relaxed);
}

size_t quillorn::testing::HeapBytesInUse() noexcept
{
    return InUse.load(std::memory_order_relaxed);
}

size_t quillorn::testing::HeapBytesPeak() noexcept
{
    return Peak.load(std::memory_order_relaxed);
}

void quillorn::testing::RestartHeapPeak() noexcept
{
    // With 1000 bytes in use, a later 500 allocated and freed again reads as a peak of 1500, not
    // 500.
    Peak.store(InUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// GCC takes the free() inside Release for a mismatch with the operator new it
// replaces (it is not).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    return Allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<size_t>(alignment));
}
// The standard library's own forms (std::nothrow) come here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        // This form is noexcept, so a bad_alloc let through would end the program.
        return Allocate(size, 0);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
