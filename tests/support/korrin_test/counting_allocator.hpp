#pragma once
// Replaces the global allocator of the program that includes it (include from exactly one .cpp,
// ideally a file of its own so no new-expression is inlined against these definitions) and counts
// allocations, so tests and benchmarks can show that steady-state frames allocate nothing.
#include <atomic>
#include <cstdlib>
#include <new>

namespace korrin_test {
inline std::atomic<long> gAllocationCount{0};
// Heap allocations made by the program so far. Declare it elsewhere as `long AllocationCount();`.
long AllocationCount() { return gAllocationCount.load(std::memory_order_relaxed); }
}  // namespace korrin_test

[[gnu::noinline]] void* operator new(std::size_t n) {
  korrin_test::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  korrin_test::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
