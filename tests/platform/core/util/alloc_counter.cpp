// Counts heap allocations of this test program (the global allocator is replaced here).
#include "alloc_counter.hpp"

#include "korrin_test/counting_allocator.hpp"
