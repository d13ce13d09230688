// The frame loop allocates nothing in steady state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "korrin_test/engine_fixture.hpp"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace korrin;

namespace {
struct Busy : Component {
  int n = 0;
  void OnUpdate() override { ++n; }
  void OnFixedUpdate() override { ++n; }
};

Routine Ticker(Busy* b) {
  for (;;) {
    co_await WaitFrames{1};
    co_await WaitSeconds{0.05};
    ++b->n;
  }
}
}  // namespace

class Allocations : public korrin_test::EngineTest {};

TEST_F(Allocations, SteadyStateFramesAllocateNothing) {
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = SceneObject::Create("busy");
    Busy* b = o->AddComponent<Busy>();
    if (i % 10 == 0) b->StartRoutine(Ticker(b));
  }
  Step(10);  // warm-up: starts, first waits
  long before = gAllocations.load();
  Step(300);
  EXPECT_EQ(gAllocations.load() - before, 0);
}
