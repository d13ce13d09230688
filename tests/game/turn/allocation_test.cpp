// Steady frames while aiming and while the projectile flies allocate nothing.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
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
  // No block dies: a falling block meeting the floor is not a steady frame.
  d.blocks = {{1, 1, 30}, {3, 2, 30}, {5, 3, 30}, {2, 4, 50}, {4, 5, 30}, {6, 6, 20}, {0, 7, 40}};
  d.initSpeedRange = {5, 7};
  d.accerateSpeedRange = {7, 8};
  d.playerHealth = 100;
  Build(d);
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
  // Frames in which a block is hit make copies (the floating figure, the effect); every other
  // flight frame allocates nothing.
  auto healthLeft = [&] {
    float sum = 0;
    for (const auto& b : field.blocks)
      if (korrin::SceneObject* o = b.get(); o && !o->markedForDestroy()) sum += o->RequireComponent<Enemy>().health;
    return sum;
  };
  int steady = 0, hitFrames = 0;
  for (int i = 0; i < 80 && field.bullet->flightPath(); ++i) {
    const float before = healthLeft();
    korrin_test::AllocationWindow window;
    Step();
    const bool hit = healthLeft() != before;
    if (!field.bullet->flightPath()) break;  // the return starts the enemy phase
    if (hit) {
      ++hitFrames;
      continue;
    }
    ++steady;
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "flight frame " << i;
  }
  EXPECT_GE(steady, 20);
  EXPECT_GT(hitFrames, 0) << "the flight touched blocks";
}

}  // namespace
