#pragma once
// The whole program's heap: its allocations, and the bytes in use and at
// their peak, counted by its replacement of the global operator new and
// delete, every form of them (tests/common/HeapBytes.cpp, linked into the
// programs that need it).

#include <cstddef>

namespace quillorn::testing
{

// Allocations so far, of every form.
long HeapAllocations() noexcept;
// Bytes asked for and not yet given back.
size_t HeapBytesInUse() noexcept;
// The most HeapBytesInUse has been since the last RestartHeapPeak (or the
// start of the program).
size_t HeapBytesPeak() noexcept;
void RestartHeapPeak() noexcept;

} // namespace quillorn::testing
