// The enemy phase allocates nothing of its own once warm: sorting, look-ahead rays, steps, hops,
// attacks that land (PlayerHurt, the player's "-1", the health bar's label, the block's removal)
// and the delayed TurnEnd. Switching a block's collider off and on keeps its Bullet objects, so
// a switch costs nothing, Bullet's share included (Bullet's pair store may still grow in the
// first turns as blocks close ranks; that is not counted per turn).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "enemy_fixture.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin_test/alloc_expect.hpp"

namespace {

using enemies_test::EnemyScene;

class EnemyPhaseAllocations : public korrin_test::EngineTest, public ::testing::WithParamInterface<double> {};

TEST_P(EnemyPhaseAllocations, TurnsOfStepsAndAttacksAllocateNothing) {
  EnemyScene scene;
  scene.Build(engine);
  korrin::SceneObject* barObj = korrin::CreateUiObject("bar", &scene.canvas->transform());
  auto* fill = korrin::CreateUiObject("fill", &barObj->transform())->AddComponent<korrin::ProceduralImage>();
  auto* label = korrin::CreateUiObject("label", &barObj->transform())->AddComponent<korrin::Label>();
  barObj->AddComponentWith<PlayerHealthBar>([&](PlayerHealthBar& h) {
    h.barFill = fill;
    h.mainLabel = label;
    h.totalHealth = 1000;
  });
  // Eight columns: one block attacks at once (warm-up), the others step for turns and reach the
  // player's row one column after another, so measured turns hold steps and attacks together.
  for (int c = 0; c < 8; ++c) {
    const int front = c == 0 ? 0 : 1 + c;
    scene.AddBlock(c - 4, front, 3);
    scene.AddBlock(c - 4, front + 2, 3);
    scene.AddBlock(c - 4, front + 4, 3);
  }
  scene.AddObstacle(3, 1);
  // Spare blocks far off the field, to see a collider switch alone (they step every turn as well).
  Enemy* spare[2] = {scene.AddBlock(40, 20, 3), scene.AddBlock(44, 20, 3)};
  scene.events.reserve(1024);
  const double dt = GetParam();
  engine.Step(dt);

  auto price = [&](Enemy& e, bool on) {
    korrin_test::AllocationWindow w;
    e.collider().SetEnabled(on);
    engine.Step(dt);
    const korrin_test::AllocationCounts c = w.counted();
    return c.ours + c.other;
  };
  long offCost = 0, onCost = 0;
  for (int i = 0; i < 3; ++i) {
    offCost = price(*spare[i % 2], false);
    onCost = price(*spare[i % 2], true);
  }
  EXPECT_EQ(price(*spare[0], false), offCost);
  EXPECT_EQ(price(*spare[0], true), onCost);
  EXPECT_EQ(offCost + onCost, 0) << "a collider switch allocates nothing once warm";

  // Per turn: the turn's allocations, then (outside the window) which enemies stepped (z one
  // cell less) and how many attacks landed.
  struct Turn {
    long cost = 0, steps = 0, attacks = 0;
  };
  auto turn = [&] {
    std::map<uint64_t, float> before;
    for (const auto& e : scene.manager->enemies) before[e.id().bits()] = e->posZ();
    const int hurts = scene.Count(GameEvent::PlayerHurt);
    Turn t;
    {
      korrin_test::AllocationWindow window;
      scene.Dispatch(GameEvent::AllBulletReturned);
      engine.RunFor(1.2, dt);
      t.cost = window.counted().ours;
      EXPECT_TRUE(korrin_test::CounterSawProbe(window));
    }
    for (const auto& e : scene.manager->enemies) {
      auto it = before.find(e.id().bits());
      if (it != before.end() && std::abs(e->posZ() - (it->second - 1)) < 1e-4f) ++t.steps;
    }
    t.attacks = scene.Count(GameEvent::PlayerHurt) - hurts;
    return t;
  };
  // Warm: eight figures at once grow the figure pool past what any turn shows.
  for (int i = 0; i < 8; ++i) UIFigureManager::PlayDelta({0, 0, 3}, 1);
  engine.RunFor(1.1, dt);
  for (int i = 0; i < 3; ++i) turn();
  Turn sum;
  for (int i = 0; i < 5; ++i) {
    const Turn t = turn();
    EXPECT_EQ(t.cost, 0)
        << "turn " << i << ": " << t.steps << " steps, " << t.attacks << " attacks";
    sum.steps += t.steps;
    sum.attacks += t.attacks;
  }
  // The measured turns really held steps and attacks.
  EXPECT_GE(sum.attacks, 3);
  EXPECT_GE(sum.steps, 10);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 8);
}

INSTANTIATE_TEST_SUITE_P(Steps, EnemyPhaseAllocations, ::testing::ValuesIn(enemies_test::kSteps));

}  // namespace
