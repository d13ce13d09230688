#pragma once
// Heap allocations made by this test program so far (global operator new is replaced).
namespace korrin_test {
long AllocationCount();
}
