// Steady frames while aiming and while the projectile flies allocate nothing.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "korrin_test/alloc_expect.hpp"
#include "turn_fixture.hpp"

namespace {

class TurnAllocations : public turn_test::TurnTest {
 protected:
  void Sway(int frames) {
    for (int i = 0; i < frames; ++i) {
      const float x = -2.5f + 5.0f * static_cast<float>(i % 25) / 24.0f;
      input.SetPointer({PointerXFor(x), kCentreY}, true);
      Step();
    }
  }
};

TEST_F(TurnAllocations, AimingAndFlyingAllocateNothing) {
  PlayfieldDesc d;
  d.blocks = {{1, 1, 3}, {3, 2, 1}, {5, 3, 2}, {2, 4, 5}, {4, 5, 1}, {6, 6, 2}, {0, 7, 4}};
  d.initSpeedRange = {8, 12};
  d.accerateSpeedRange = {12, 14};
  Build(d, true);
  // Warm up: one whole turn with the same sway, so every buffer has reached its size.
  for (int turn = 0; turn < 2; ++turn) {
    Aim(0);
    Sway(50);
    Release();
    RunFor(8);
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }

  Aim(0);
  {
    korrin_test::AllocationWindow window;
    Sway(50);
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "aiming";
  }
  Release();
  Step(3);  // the launch copies the path
  int contacts = 0;
  {
    korrin_test::AllocationWindow window;
    for (int i = 0; i < 40 && field.bullet->flightPath(); ++i) Step();
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "flying";
  }
  ASSERT_NE(field.bullet->flightPath(), nullptr) << "measured during the flight";
  for (const auto& b : field.blocks) contacts += b->GetComponent<turn_test::ContactCounter>()->contacts;
  EXPECT_GT(contacts, 0) << "the flights touched blocks";
}

}  // namespace
