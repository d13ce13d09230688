// The frame loop allocates nothing in steady state.
#include <gtest/gtest.h>


#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"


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
  korrin_test::AllocationWindow window;
  Step(300);
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
}
