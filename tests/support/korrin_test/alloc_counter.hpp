#pragma once
// Counts every heap allocation of the program that links `korrin_alloc_counter`: every form of
// operator new (plain, array, aligned, nothrow) and the C allocation functions (malloc, calloc,
// realloc, posix_memalign, aligned_alloc, memalign, valloc, pvalloc), from every thread. Each
// allocation is charged to the code that asked for it, told apart by the shared object its caller
// lives in: ours (the executable and our libraries), the GL driver stack, or any other library.
// The C++ and C runtimes are looked through to the code that called them.
#include <cstddef>

namespace korrin_test {

struct AllocationCounts {
  long ours = 0;    // the executable and our libraries
  long driver = 0;  // GL, EGL, Mesa, LLVM, DRM, X and what they load
  long other = 0;   // any other library (SDL, Bullet, OpenAL, ...)
  long bytes = 0;   // bytes requested, all three together
  long heapBytes = 0;  // heap bytes held: the allocator's block sizes allocated less those freed

  long total() const { return ours + driver + other; }
  // Everything a steady frame must not make: all but the driver's.
  long notDriver() const { return ours + other; }
  AllocationCounts operator-(const AllocationCounts& o) const {
    return {ours - o.ours, driver - o.driver, other - o.other, bytes - o.bytes, heapBytes - o.heapBytes};
  }
};

// Allocations made by the program so far.
AllocationCounts Allocations();
// Shorthand for Allocations().total().
long AllocationCount();

// One allocation through each allocation function, all freed again. Returns how many it made.
int MakeProbeAllocations();

// Counts from its construction on. It starts with a positive control: one allocation of each kind
// from this code, which `probe()` reports and `counted()` leaves out, so a test can show that its
// counter sees what it claims is absent.
class AllocationWindow {
 public:
  AllocationWindow();
  // What the control made and the counter saw: `ours` reaches `probeAllocations()` when every
  // allocation function is counted (other threads of ours may add to it meanwhile).
  const AllocationCounts& probe() const { return probe_; }
  int probeAllocations() const { return made_; }
  // What has been allocated since the control.
  AllocationCounts counted() const { return Allocations() - start_; }

 private:
  AllocationCounts probe_;
  AllocationCounts start_;
  int made_ = 0;
};

}  // namespace korrin_test
