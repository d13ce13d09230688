// Steady frames while aiming and while the projectile flies allocate nothing, hits and deaths included.
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/UIFigureManager.hpp"
#include "game/gameplay/VFXManager.hpp"
#include "game/levels/LevelFile.hpp"
#include "korrin/core/random.hpp"
#include "korrin/pool/object_pool.hpp"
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
  // Every flight frame allocates nothing, those in which a block is hit too (the floating figure
  // comes from its pool).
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
      EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "hit frame " << i;
      continue;
    }
    ++steady;
    EXPECT_TRUE(korrin_test::NothingAllocated(window)) << "flight frame " << i;
  }
  EXPECT_GE(steady, 20);
  EXPECT_GT(hitFrames, 0) << "the flight touched blocks";
}

// The launch rewrites the flight path of the last flight instead of copying the preview's object:
// once warm, the frames from the release to the first flight frame allocate nothing, and each
// flight still runs along the path aimed for it.
TEST_F(TurnAllocations, LaunchReusesTheLastFlightPath) {
  PlayfieldDesc d;
  d.blocks = {{1, 1, 30}, {3, 2, 30}, {5, 3, 30}, {2, 4, 50}, {4, 5, 30}, {6, 6, 20}, {0, 7, 40}};
  d.playerHealth = 100;
  Build(d);
  // Twice round the same aims: the first round grows the buffers to the longest of the paths.
  const float aims[] = {-1.8f, 0.6f, 2.2f, -0.4f};
  korrin::SceneObject* firstPath = nullptr;
  for (int turn = 0; turn < 8; ++turn) {
    Aim(aims[turn % 4]);
    const std::vector<korrin::SplinePoint> aimed = PreviewPoints();
    korrin_test::AllocationWindow window;
    Release();
    Step(3);
    const korrin_test::AllocationCounts c = window.counted();
    korrin::Spline* path = field.bullet->flightPath();
    ASSERT_NE(path, nullptr) << "turn " << turn;
    if (turn == 0) firstPath = &path->sceneObject();
    EXPECT_EQ(&path->sceneObject(), firstPath) << "turn " << turn;
    ASSERT_EQ(path->pointCount(), static_cast<int>(aimed.size())) << "turn " << turn;
    for (size_t i = 0; i < aimed.size(); ++i)
      EXPECT_EQ(path->GetPoint(static_cast<int>(i)).position, aimed[i].position) << "turn " << turn << " point " << i;
    if (turn >= 4) {
      EXPECT_TRUE(korrin_test::CounterSawProbe(window));
      EXPECT_EQ(c.ours, 0) << "turn " << turn;
    }
    RunFor(8);
    EXPECT_EQ(field.bullet->flightPath(), nullptr) << "turn " << turn << " returned";
    EXPECT_EQ(korrin::SceneObject::Find("Flight Path"), nullptr);
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }
}

// Whole turns of the built-in pack's 60-block level, from the press to the end of the enemy phase,
// with seeded aims. Pools grow to the most effects, figures and flights seen at once, and the
// flight path to the longest path, so a turn reaching a new high allocates; every other turn
// after the first allocates nothing of ours.
TEST_F(TurnAllocations, TurnsOfTheSixtyBlockLevelAllocateOnlyForNewHighs) {
  const PlayfieldDesc* level = nullptr;
  for (const LevelDesc& l : BuiltInLevelPack().levels)
    if (l.field.blocks.size() == 60) level = &l.field;
  ASSERT_NE(level, nullptr) << "the built-in pack has a level of 60 blocks";
  PlayfieldDesc d = *level;
  d.playerHealth = 1e6f;  // blocks reaching the player cannot end the level
  Build(d);
  int turnEnds = 0;
  TweenExt::Add(*field.player, GameEvent::TurnEnd, [&] { ++turnEnds; });
  auto copies = [] {
    std::vector<korrin::ObjectPool*> pools;
    korrin::FindAllOfType(pools, true);
    int n = 0;
    for (const korrin::ObjectPool* p : pools) n += p->totalCount();
    return n;
  };
  korrin::Random::Seed(11);
  int longestPath = 0, quietTurns = 0;
  for (int turn = 0; turn < 14; ++turn) {
    SCOPED_TRACE(turn);
    const float aim = korrin::Random::Range(-2.4f, 2.4f);
    const int copiesBefore = copies(), ends = turnEnds;
    korrin_test::AllocationWindow window;
    Aim(aim);
    const int pathPoints = field.preview->pointCount();
    Release();
    for (int f = 0; f < 60 * 60 && turnEnds == ends; ++f) Step();
    const long ours = window.counted().ours;
    ASSERT_EQ(turnEnds, ends + 1) << "the turn ended";
    const bool newHigh = copies() > copiesBefore || pathPoints > longestPath;
    longestPath = std::max(longestPath, pathPoints);
    if (turn == 0 || newHigh) continue;
    ++quietTurns;
    EXPECT_TRUE(korrin_test::CounterSawProbe(window));
    EXPECT_EQ(ours, 0) << "a turn without a new high, " << pathPoints << " path points";
  }
  EXPECT_GE(quietTurns, 4) << "enough turns were measured";
}

// Hits that kill blocks too: once the effect and figure pools hold enough copies, a frame with
// hits and deaths makes no copies. Its one allocation is the greying of a dying block: the
// renderer of the number's world-space canvas has no material slot until the grey one is set.
TEST_F(TurnAllocations, FramesWithHitsAndDeathsMakeNoCopiesOnceWarm) {
  PlayfieldDesc d;
  d.blocks = {{1, 1, 2}, {3, 2, 2}, {5, 3, 3}, {2, 4, 2}, {4, 5, 3}, {6, 6, 2}, {0, 7, 2},
              {0, 1, 3}, {2, 2, 2}, {4, 3, 2}, {6, 4, 3}, {1, 5, 2}, {3, 6, 3}, {5, 7, 2}};
  d.initSpeedRange = {5, 7};
  d.accerateSpeedRange = {7, 8};
  d.playerHealth = 100;
  Build(d);
  // Warm: more effects and figures at once than a flight shows, then one turn of hits.
  for (int i = 0; i < 8; ++i) {
    VFXManager::PlayEnemyDead({0, 0, 3});
    VFXManager::PlayEnemyHit({0, 0, 3}, {0, 0, 2});
    UIFigureManager::PlayDelta({0, 0, 3}, 1);
  }
  RunFor(VFXManager::kEffectLifeTime + 0.1);
  auto count = [&](float& health) {
    int alive = 0;
    health = 0;
    for (const auto& b : field.blocks)
      if (korrin::SceneObject* o = b.get(); o && !o->markedForDestroy()) {
        const float h = o->RequireComponent<Enemy>().health;
        health += h;
        alive += h > 0;
      }
    return alive;
  };
  int hitFrames = 0, deaths = 0;
  for (int turn = 0; turn < 4; ++turn) {
    Aim(turn % 2 ? 1.5f : -1.5f);
    Release();
    Step(3);
    for (int i = 0; i < 400 && field.bullet->flightPath(); ++i) {
      float before = 0, after = 0;
      const int aliveBefore = count(before);
      korrin_test::AllocationWindow window;
      Step();
      const korrin_test::AllocationCounts c = window.counted();
      const int died = aliveBefore - count(after);
      if (turn == 0 || after == before) continue;
      ++hitFrames;
      deaths += died;
      EXPECT_TRUE(korrin_test::CounterSawProbe(window));
      EXPECT_EQ(c.total(), 0) << "turn " << turn << " frame " << i << ", " << died << " died";
    }
    RunFor(3);
    TweenExt::Dispatch(*field.player, GameEvent::TurnEnd);
  }
  EXPECT_GE(hitFrames, 8);
  EXPECT_GE(deaths, 2);
}

}  // namespace
