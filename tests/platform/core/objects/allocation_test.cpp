// The frame loop allocates nothing in steady state.
#include <gtest/gtest.h>


#include "korrin_test/alloc_expect.hpp"
#include "korrin_test/engine_fixture.hpp"

#include <stdexcept>
#include <vector>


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

namespace {
// Fails the same way every step; `selfCaught` catches its own throw, the baseline of what the throw
// itself costs.
struct Failing : Component {
  bool selfCaught = true;
  void OnUpdate() override {
    if (!selfCaught) throw std::runtime_error("the target is gone");
    try {
      throw std::runtime_error("the target is gone");
    } catch (const std::exception&) {
    }
  }
};
}  // namespace

TEST_F(Allocations, RepeatedErrorsCostNoMoreThanTheThrowItself) {
  std::vector<Failing*> failing;
  for (int i = 0; i < 20; ++i) failing.push_back(SceneObject::Create("enemy")->AddComponent<Failing>());
  long reported = 0;
  // Counts the repeat lines without keeping them (a capturing sink would allocate).
  log::SetStderrEnabled(false);
  const int sink = log::AddSink([&](const LogRecord& r) {
    if (r.message.find("more times") != std::string_view::npos) ++reported;
  });
  Step(10);
  korrin_test::AllocationWindow baseline;
  Step(150);
  const long thrown = baseline.counted().total();
  EXPECT_TRUE(korrin_test::CounterSawProbe(baseline));

  for (Failing* f : failing) f->selfCaught = false;
  Step(10);  // the first failure, logged in full
  korrin_test::AllocationWindow flood;
  Step(150);  // 3 s
  const long guarded = flood.counted().total();
  log::RemoveSink(sink);
  log::SetStderrEnabled(true);
  EXPECT_TRUE(korrin_test::CounterSawProbe(flood));
  EXPECT_GT(thrown, 0) << "the baseline sees the throws";
  EXPECT_EQ(guarded, thrown) << "the guard and the repeat count allocated " << guarded - thrown;
  EXPECT_GE(reported, 2) << "the counts were logged";
}
