// Counts heap allocations of this test program: global operator new is replaced here, in a file
// of its own, so that no new-expression is inlined against these definitions.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

namespace korrin_test {
long PackageAllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace korrin_test

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
