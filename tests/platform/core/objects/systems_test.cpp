#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {
struct Late : EngineSystem {
  std::vector<std::string>* calls = nullptr;
  void Update(Engine&) override { calls->push_back("late.Update"); }
  void Render(Engine&) override { calls->push_back("late.Render"); }
};
struct Early : EngineSystem {
  std::vector<std::string> calls;
  void Update(Engine& e) override {
    calls.push_back("early.Update");
    // A system made lazily from inside another system's hook.
    if (!e.GetSystem<Late>()) e.AddSystem<Late>(0).calls = &calls;
  }
  void Render(Engine&) override { calls.push_back("early.Render"); }
};
}  // namespace

class Systems : public korrin_test::EngineTest {};

TEST_F(Systems, AddedInsideAHookJoinAtTheNextPhase) {
  Early& early = engine.AddSystem<Early>(100);
  Step();
  // Late sorts first (order 0) once merged; it misses the Update in which it was made.
  EXPECT_EQ(early.calls, (std::vector<std::string>{"early.Update", "late.Render", "early.Render"}));
  ASSERT_NE(engine.GetSystem<Late>(), nullptr);
  early.calls.clear();
  Step();
  EXPECT_EQ(early.calls, (std::vector<std::string>{"late.Update", "early.Update", "late.Render", "early.Render"}));
}

TEST_F(Systems, OnePerTypeInOrder) {
  Early& a = engine.AddSystem<Early>(5);
  Early& b = engine.AddSystem<Early>(1);
  EXPECT_EQ(&a, &b);
}
