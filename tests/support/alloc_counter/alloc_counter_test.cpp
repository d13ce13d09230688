// The counting allocator sees every allocation function and charges each allocation to the code
// that asked for it.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "korrin_test/alloc_expect.hpp"

namespace {

using korrin_test::AllocationCounts;
using korrin_test::Allocations;

// Checks the counter from outside by taking a snapshot, running a known allocation and comparing
// the difference. A table of allocation functions drives one parameterized test, and separate
// tests cover realloc, held bytes, the window's control, runtime and foreign libraries, and
// threads. The snapshots are taken before any expectation runs, because the test framework may
// allocate as well and the counters are shared by the whole process.
struct AllocationFunction {
  const char* name;
  void (*allocateAndFree)();
};
void PrintTo(const AllocationFunction& f, std::ostream* os) { *os << f.name; }

// Each through a volatile pointer so the compiler cannot drop an unused allocation.
template <class F>
F* Opaque(F* f) {
  // The volatile read hides which pointer comes back, so the compiler cannot pair the allocation
  // with its free and remove both.
  F* volatile p = f;
  return p;
}
constexpr std::align_val_t kAlign{64};

// Each entry must make exactly one allocation and free it again. The names become test name
// suffixes, so they must be unique and hold only letters, digits or underscores.
const AllocationFunction kFunctions[] = {
    {"New", [] { ::operator delete(Opaque<void*(std::size_t)>(&::operator new)(40)); }},
    {"NewArray", [] { ::operator delete[](Opaque<void*(std::size_t)>(&::operator new[])(40)); }},
    {"AlignedNew",
     [] { ::operator delete(Opaque<void*(std::size_t, std::align_val_t)>(&::operator new)(40, kAlign), kAlign); }},
    {"AlignedNewArray",
     [] { ::operator delete[](Opaque<void*(std::size_t, std::align_val_t)>(&::operator new[])(40, kAlign), kAlign); }},
    {"NothrowNew",
     [] { ::operator delete(Opaque<void*(std::size_t, const std::nothrow_t&) noexcept>(&::operator new)(40, std::nothrow)); }},
    {"NewExpression", [] { delete Opaque<int*(int*)>([](int* p) { return p; })(new int(3)); }},
    {"AlignedNewExpression",
     [] {
       // An alignment of 64 is above the default for new, so this expression picks the align_val_t
       // operators.
       struct alignas(64) Wide {
         float v[16];
       };
       delete Opaque<Wide*(Wide*)>([](Wide* p) { return p; })(new Wide{});
     }},
    {"Malloc", [] { std::free(Opaque(&std::malloc)(40)); }},
    {"Calloc", [] { std::free(Opaque(&std::calloc)(5, 8)); }},
    {"ReallocFromNull", [] { std::free(Opaque(&std::realloc)(nullptr, 40)); }},
    {"PosixMemalign",
     [] {
       void* p = nullptr;
       if (Opaque(&::posix_memalign)(&p, 64, 40) == 0) std::free(p);
     }},
    {"AlignedAlloc", [] { std::free(Opaque(&std::aligned_alloc)(64, 64)); }},
    {"Memalign", [] { std::free(Opaque(&::memalign)(64, 40)); }},
    {"Strdup", [] { std::free(Opaque(&::strdup)("through the C library")); }},
};

class CountedFunction : public ::testing::TestWithParam<AllocationFunction> {};

// Strdup is the entry that needs the stack walk: its malloc call comes from the C library, yet it
// must be charged to this test.
TEST_P(CountedFunction, CountsOneAllocationAsOurs) {
  const AllocationCounts before = Allocations();
  GetParam().allocateAndFree();
  const AllocationCounts c = Allocations() - before;
  EXPECT_EQ(c.ours, 1);
  EXPECT_EQ(c.other, 0);
  EXPECT_EQ(c.driver, 0);
  EXPECT_GT(c.bytes, 0);
}

INSTANTIATE_TEST_SUITE_P(AllocCounter, CountedFunction, ::testing::ValuesIn(kFunctions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllocCounter, GrowingAllocationCountsEachRealloc) {
  // Made before the snapshot, so only the two realloc calls are counted.
  void* p = std::malloc(16);
  const AllocationCounts before = Allocations();
  p = Opaque(&std::realloc)(p, 1 << 16);
  p = Opaque(&std::realloc)(p, 1 << 20);
  const AllocationCounts c = Allocations() - before;
  std::free(p);
  EXPECT_EQ(c.ours, 2);
  // Each realloc adds its full new size, not the growth: 65536 + 1048576 = 1114112 bytes.
  EXPECT_GE(c.bytes, (1 << 16) + (1 << 20));
}

// Held bytes are block sizes, so the requests give lower bounds: 1000 + 3000 = 4000, then 50000 +
// 3000 = 53000 once the first block has grown. The end must be exactly 0, which fails if realloc
// leaves the old block in the sum.
TEST(AllocCounter, HeapBytesFollowWhatIsHeld) {
  const AllocationCounts before = Allocations();
  void* a = Opaque(&std::malloc)(1000);
  char* b = Opaque<char*(char*)>([](char* p) { return p; })(new char[3000]);
  const long held = (Allocations() - before).heapBytes;
  a = Opaque(&std::realloc)(a, 50000);
  const long grown = (Allocations() - before).heapBytes;
  std::free(a);
  delete[] b;
  const long after = (Allocations() - before).heapBytes;
  EXPECT_GE(held, 4000);
  // Leaves under 100 bytes for the allocator's rounding of both blocks.
  EXPECT_LT(held, 4100);
  EXPECT_GE(grown, 53000);
  EXPECT_EQ(after, 0);
}

// Both counts are read before the first expectation so that the checks cannot disturb them.
TEST(AllocCounter, WindowControlIsCountedAndLeftOut) {
  korrin_test::AllocationWindow window;
  const AllocationCounts empty = window.counted();
  // 100 characters do not fit in the string object itself, so a second allocation holds them.
  std::string* s = Opaque<std::string*(std::string*)>([](std::string* p) { return p; })(new std::string(100, 'x'));
  const AllocationCounts one = window.counted();
  delete s;
  EXPECT_TRUE(korrin_test::CounterSawProbe(window));
  EXPECT_GE(window.probeAllocations(), 14);
  EXPECT_EQ(empty.total(), 0);
  EXPECT_EQ(one.ours, 2);  // the string object and its characters
  // A verdict message allocates, so the window now holds more than the string.
  EXPECT_FALSE(korrin_test::NothingAllocated(window));
}

// What the C++ runtime allocates on our behalf (here a string stream growing its buffer inside
// libstdc++) is ours; what another library allocates for itself (Bullet) is not.
TEST(AllocCounter, RuntimeIsLookedThroughToItsCaller) {
  const AllocationCounts before = Allocations();
  std::ostringstream os;
  os << std::string(64, 'a') << 1234.5 << std::string(300, 'b');
  const AllocationCounts c = Allocations() - before;
  // Only a lower bound, as the number of buffer growths is up to the library.
  EXPECT_GE(c.ours, 1);
  EXPECT_EQ(c.other, 0);
  EXPECT_EQ(c.driver, 0);
  // 64 + 300 = 364 characters plus the digits of the number. The copy made by str() comes after
  // the snapshot and is not counted.
  EXPECT_GT(os.str().size(), 364u);
}

// The allocation is charged to the first code outside the runtimes, which is Bullet; this test is
// only a frame further out and is not reached.
TEST(AllocCounter, AnotherLibraryIsOther) {
  const AllocationCounts before = Allocations();
  void* p = btAlignedAllocInternal(100, 16);
  const AllocationCounts c = Allocations() - before;
  btAlignedFreeInternal(p);
  EXPECT_EQ(c.other, 1);
  EXPECT_EQ(c.ours, 0);
}

// The inner snapshots show that a thread sees its own allocation at once, the outer ones that it
// reaches the totals read here.
TEST(AllocCounter, CountsOtherThreads) {
  const AllocationCounts before = Allocations();
  long inThread = 0;
  std::thread t([&] {
    const AllocationCounts b = Allocations();
    std::free(Opaque(&std::malloc)(40));
    inThread = (Allocations() - b).ours;
  });
  // Must come before inThread is read, since the thread writes it without other synchronization.
  t.join();
  EXPECT_GE(inThread, 1);
  EXPECT_GE((Allocations() - before).ours, 2);  // the thread's state and its allocation
}

}  // namespace
