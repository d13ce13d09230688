// Counts heap allocations of this test program (the global allocator is replaced here).
#include "korrin_test/counting_allocator.hpp"

namespace korrin_test {
long PackageAllocationCount() { return AllocationCount(); }
}  // namespace korrin_test
