#pragma once
// Heap allocations of the whole test program, counted by its replacement of
// the global operator new (tests/common/CountingNew.cpp, linked into the
// programs that need it).

namespace quillorn::testing
{

long HeapAllocations() noexcept;

} // namespace quillorn::testing
