#pragma once
// Test verdicts on an AllocationWindow. Each one first checks the window's positive control, so a
// counter that misses an allocation function fails instead of reporting nothing allocated.
#include <gtest/gtest.h>

#include "korrin_test/alloc_counter.hpp"

namespace korrin_test {

inline ::testing::AssertionResult CounterSawProbe(const AllocationWindow& w) {
  // At least: another of our threads may allocate meanwhile, but fewer means a function is missed.
  if (w.probe().ours >= w.probeAllocations()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the counter saw " << w.probe().ours << " of the "
                                       << w.probeAllocations() << " allocations of its positive control";
}

inline ::testing::AssertionResult Describe(const AllocationCounts& c, bool ok) {
  auto r = ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
  return r << "allocated: ours " << c.ours << ", driver " << c.driver << ", other " << c.other << " (" << c.bytes
           << " bytes)";
}

// Nothing at all was allocated in the window.
inline ::testing::AssertionResult NothingAllocated(const AllocationWindow& w) {
  if (auto probe = CounterSawProbe(w); !probe) return probe;
  const AllocationCounts c = w.counted();
  return Describe(c, c.total() == 0);
}

// Nothing but the GL driver allocated in the window (its share is the driver's business).
inline ::testing::AssertionResult NothingAllocatedButByDriver(const AllocationWindow& w) {
  if (auto probe = CounterSawProbe(w); !probe) return probe;
  const AllocationCounts c = w.counted();
  return Describe(c, c.notDriver() == 0);
}

}  // namespace korrin_test
