// Enemies and the enemy phase on a small grid of blocks: hits, deaths, steps, attacks, the turn's
// timing, the level's end, the score and stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemy_fixture.hpp"
#include "game/ui/UIManager.hpp"
#include "korrin/core/log.hpp"
#include "korrin/tween/ease.hpp"

namespace {

using enemies_test::EnemyScene;
using korrin::Ref;
using korrin::SceneObject;
using korrin::Vec3;

class EnemyTest : public korrin_test::EngineTest, public ::testing::WithParamInterface<double> {
 protected:
  void Build(bool withManager = true, bool withPlayer = true) { scene.Build(engine, withManager, withPlayer); }
  double dt() const { return GetParam(); }
  void Frames(int n) { Step(n, dt()); }
  void Run(double seconds) { RunFor(seconds, dt()); }
  // Runs until `seconds` of game time have passed since `start`.
  void RunUntil(double start, double seconds) {
    while (korrin::Time::timeAsDouble() - start < seconds - 1e-9) Frames(1);
  }
  // A tween's end falls in the first frame at or after its time.
  ::testing::AssertionResult WithinAFrame(double at, double expected) const {
    if (at >= expected - 1e-9 && at < expected + dt() + 1e-9) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << " is not within the frame from " << expected;
  }
  static const korrin::Material* DrawMat(const SceneObject& o) {
    return o.GetComponent<korrin::Renderer>()->DrawMaterial(0);
  }
  EnemyScene scene;
};

TEST_P(EnemyTest, EachHitCostsOnePointAndTheLastThrowsGreysAndRemovesTheBlock) {
  Build();
  Ref<Enemy> e = scene.AddBlock(0, 3, 3);
  Frames(1);
  const Vec3 start = e->transform().position();
  SceneObject& visual = e->visualRoot->sceneObject();
  EXPECT_EQ(e->healthLabel->text(), "3");
  EXPECT_EQ(e->sceneObject().layer(), 3);
  ASSERT_EQ(scene.manager->enemies.size(), 1u);

  // Layer 3 above one point, 0 on the last.
  const struct {
    const char* label;
    int layer;
  } steps[] = {{"2", 3}, {"1", 0}, {"0", 0}};
  for (int i = 0; i < 3; ++i) {
    const size_t figuresBefore = scene.Figures().size();
    e->Hit();
    EXPECT_EQ(e->healthLabel->text(), steps[i].label) << "hit " << i + 1;
    EXPECT_EQ(e->sceneObject().layer(), steps[i].layer) << "hit " << i + 1;
    ASSERT_EQ(scene.Figures().size(), figuresBefore + 1);
    EXPECT_EQ(scene.Figures().back()->text(), "-1");
    if (i < 2) {
      // Blinks and shakes.
      Frames(1);
      EXPECT_TRUE(e->hitFlicker->stateOn) << "hit " << i + 1;
      float shake = 0;
      for (int f = 0; f < 19; ++f, Frames(1)) shake = std::max(shake, std::abs(visual.transform().localPosition().x));
      EXPECT_GT(shake, 0.05f) << "hit " << i + 1;
      RunFor(0.5, dt());
    }
  }
  // Dead: one unit up, released, grey, out of the list; the number stays readable.
  const double deathTime = korrin::Time::timeAsDouble();
  EXPECT_NEAR((e->transform().position() - (start + Vec3{0, 1, 0})).Magnitude(), 0, 1e-5);
  EXPECT_EQ(e->rigidbody().constraints(), korrin::BodyConstraints::None);
  EXPECT_TRUE(scene.manager->enemies.empty());
  EXPECT_EQ(DrawMat(visual), scene.greyMat);
  EXPECT_EQ(DrawMat(visual.transform().GetChild(0)->sceneObject()), scene.greyMat);  // the edge, a child
  EXPECT_EQ(e->healthLabel->text(), "0");
  EXPECT_TRUE(e->healthLabel->sceneObject().activeInHierarchy());
  EXPECT_EQ(e->healthLabel->color(), korrin::Color::white());
  // The destruction effect one unit above the block's former place.
  std::vector<korrin::ParticleEmitter*> effects;
  engine.FindAllOfType(effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->sceneObject().name(), "Dead VFX");
  EXPECT_NEAR((effects[0]->transform().position() - (start + Vec3{0, 1, 0})).Magnitude(), 0, 1e-5);
  // Thrown up and turning about -x.
  Frames(3);
  EXPECT_GT(e->rigidbody().velocity().y, 15.0f);
  EXPECT_LT(e->rigidbody().angularVelocity().x, -1.0f);
  RunUntil(deathTime, 1.45);
  EXPECT_TRUE(e.get());
  RunUntil(deathTime, 1.55);
  EXPECT_FALSE(e.get());
}

TEST_P(EnemyTest, ABlockHitAgainWhileFallingLosesAnotherPointAndGoesAtItsFirstTime) {
  Build();
  Ref<Enemy> e = scene.AddBlock(1, 2, 1);
  Frames(1);
  e->Hit();
  const double deathTime = korrin::Time::timeAsDouble();
  Run(0.5);
  ASSERT_TRUE(e.get());
  e->Hit();
  EXPECT_EQ(e->healthLabel->text(), "-1");
  EXPECT_EQ(scene.Figures().size(), 2u);
  std::vector<korrin::ParticleEmitter*> effects;
  engine.FindAllOfType(effects);
  EXPECT_EQ(effects.size(), 2u);
  RunUntil(deathTime, 1.45);
  EXPECT_TRUE(e.get());
  RunUntil(deathTime, 1.55);
  EXPECT_FALSE(e.get());
}

TEST_P(EnemyTest, LevelStartFixesScoreAndStarsAndKillsChangeNeither) {
  Build();
  std::vector<Enemy*> blocks;
  for (int i = 0; i < 12; ++i) blocks.push_back(scene.AddBlock(i % 6, 2 + i / 6, 1));
  Frames(1);
  scene.Dispatch(GameEvent::LevelStart);
  EXPECT_EQ(VelkorGUI::UIManager::totalScore, 1200.0f);
  EXPECT_EQ(VelkorGUI::UIManager::totalStar, 3.0f);
  blocks[0]->Hit();
  blocks[5]->Hit();
  Frames(5);
  EXPECT_EQ(VelkorGUI::UIManager::totalScore, 1200.0f);
  EXPECT_EQ(VelkorGUI::UIManager::totalStar, 3.0f);
}

// A column with free cells ahead steps together, starting together, and TurnEnd follows 1 s later.
TEST_P(EnemyTest, AColumnStepsTogetherAndTurnEndFollowsOneSecondLater) {
  Build();
  Enemy* col[3] = {scene.AddBlock(2, 2, 2), scene.AddBlock(2, 3, 2), scene.AddBlock(2, 4, 2)};
  Frames(1);
  const double t0 = korrin::Time::timeAsDouble();
  scene.Dispatch(GameEvent::AllBulletReturned);
  for (Enemy* e : col) EXPECT_FALSE(e->collider().enabled());
  float peak = 0;
  while (korrin::Time::timeAsDouble() - t0 < 0.4 - 1e-9) {
    Frames(1);
    const double t = korrin::Time::timeAsDouble() - t0;
    const float z0 = col[0]->posZ();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(col[i]->posZ(), z0 + i, 1e-4) << "together at " << t;
      EXPECT_NEAR(col[i]->posZ(), 3 + i - t / 0.4, 1e-3) << "linear at " << t;
    }
    peak = std::max(peak, col[0]->transform().position().y);
    if (std::abs(t - 0.2) < 1e-6) {
      EXPECT_NEAR(col[1]->transform().position().y, 0.425f + 0.5f, 1e-4);
    }
  }
  EXPECT_NEAR(peak, 0.925f, 0.02f);
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(col[i]->posZ(), 2 + i, 1e-5);
    EXPECT_NEAR(col[i]->transform().position().y, 0.425f, 1e-5);
    EXPECT_TRUE(col[i]->collider().enabled());
  }
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 0);
  RunUntil(t0, 1.0);
  auto ends = scene.Of(GameEvent::TurnEnd);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0].time - t0, 1.0, 1e-6);
  EXPECT_FALSE(ends[0].hasPayload);
}

// Front-row blocks with the player's row ahead attack 0.1 s apart; others step after them.
TEST_P(EnemyTest, FrontRowAttacksApartLandWithTheirFirePowerAndSteppersWaitForThem) {
  Build();
  Ref<Enemy> a = scene.AddBlock(-1, 0, 3, 1.0f);
  Ref<Enemy> b = scene.AddBlock(1, 0, 3, 2.5f);
  Ref<Enemy> stepper = scene.AddBlock(0, 3, 1);
  scene.player->transform().SetPosition({0.5f, 0, 0});
  Frames(1);
  const double t0 = korrin::Time::timeAsDouble();
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_TRUE(a->isAttacking());
  EXPECT_TRUE(b->isAttacking());
  EXPECT_FALSE(stepper->isAttacking());
  EXPECT_NEAR(EnemyManager::delay, 0.2f, 1e-6);
  // Nothing moves before its start delay.
  RunUntil(t0, 0.1);
  EXPECT_LT(a->posZ(), 1.0f);
  EXPECT_FLOAT_EQ(b->posZ(), 1.0f);
  EXPECT_FLOAT_EQ(stepper->posZ(), 4.0f);
  RunUntil(t0, 0.2);
  EXPECT_FLOAT_EQ(stepper->posZ(), 4.0f);
  EXPECT_NEAR(b->transform().position().x, 1 - 0.5f * 0.25f, 1e-3);
  RunUntil(t0, 0.3);
  EXPECT_NEAR(stepper->posZ(), 4.0f - 0.25f, 1e-3);
  // Attack hop: two units up at the top.
  EXPECT_NEAR(a->transform().position().y, 0.425f + 2.0f * korrin::EvaluateEase(korrin::TweenEase::OutSine, 0.5f), 1e-3);
  RunUntil(t0, 0.7);
  auto hurts = scene.Of(GameEvent::PlayerHurt);
  ASSERT_EQ(hurts.size(), 2u);
  EXPECT_TRUE(WithinAFrame(hurts[0].time - t0, 0.4));
  EXPECT_EQ(hurts[0].payload, 1.0f);
  EXPECT_TRUE(WithinAFrame(hurts[1].time - t0, 0.5));
  EXPECT_EQ(hurts[1].payload, 2.5f);
  Frames(1);
  EXPECT_FALSE(a.get());
  EXPECT_FALSE(b.get());
  ASSERT_EQ(scene.manager->enemies.size(), 1u);
  EXPECT_EQ(scene.manager->enemies[0].get(), stepper.get());
  EXPECT_NEAR(stepper->posZ(), 3.0f, 1e-5);
}

TEST_P(EnemyTest, ABlockFacingAnObstacleOrABlockThatStaysStaysAndTriesAgainNextTurn) {
  Build();
  SceneObject* wall = scene.AddObstacle(0, 1);
  Ref<Enemy> blocked = scene.AddBlock(0, 2, 2);
  Ref<Enemy> behind = scene.AddBlock(0, 3, 2);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_TRUE(blocked->collider().enabled());
  Run(1.2);
  EXPECT_FLOAT_EQ(blocked->posZ(), 3.0f);
  EXPECT_FLOAT_EQ(behind->posZ(), 4.0f);
  korrin::Destroy(wall);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  Run(1.2);
  EXPECT_NEAR(blocked->posZ(), 2.0f, 1e-5);
  EXPECT_NEAR(behind->posZ(), 3.0f, 1e-5);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 2);
}

TEST_P(EnemyTest, TheLastKillCompletesTheLevelAtTheReturnWithConfettiAndNoTurnEnd) {
  Build();
  Enemy* e = scene.AddBlock(0, 4, 1);
  Frames(1);
  e->Hit();
  Frames(5);
  EXPECT_FALSE(scene.confetti->activeSelf());
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_TRUE(scene.confetti->activeSelf());
  EXPECT_EQ(scene.Count(GameEvent::LevelComplete), 1);
  Run(2);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 0);
  EXPECT_EQ(scene.Count(GameEvent::LevelComplete), 1);
}

// Decision: a level whose confetti is unset still completes.
TEST_P(EnemyTest, ALevelWithoutConfettiStillCompletes) {
  Build();
  scene.manager->confettiNode = nullptr;
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_EQ(scene.Count(GameEvent::LevelComplete), 1);
}

// Decision: a block removed by other code leaves the list, so the level can still complete.
TEST_P(EnemyTest, ABlockDestroyedByOtherCodeLeavesTheListAndTheLevelCompletes) {
  Build();
  Enemy* e = scene.AddBlock(0, 4, 3);
  Frames(1);
  korrin::Destroy(&e->sceneObject());
  Frames(1);
  EXPECT_TRUE(scene.manager->enemies.empty());
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_EQ(scene.Count(GameEvent::LevelComplete), 1);
}

// Eight attackers: the eighth starts at 0.7 s and lands after TurnEnd. A return coming before
// it lands does not make it attack a second time (decision: an attack under way is not checked
// again), and nobody is hurt twice.
TEST_P(EnemyTest, ALateAttackerLandsAfterTurnEndAndNeverAttacksTwice) {
  Build();
  std::vector<Ref<Enemy>> front;
  for (int c = 0; c < 8; ++c) front.push_back(scene.AddBlock(c - 4, 0, 1, 1.0f + c));
  Frames(1);
  const double t0 = korrin::Time::timeAsDouble();
  scene.Dispatch(GameEvent::AllBulletReturned);
  RunUntil(t0, 1.0);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 1);
  EXPECT_LE(scene.Count(GameEvent::PlayerHurt), 7);
  // A quick flight: the next return while the eighth is still in the air.
  scene.Dispatch(GameEvent::AllBulletReturned);
  RunUntil(t0, 2.5);
  auto hurts = scene.Of(GameEvent::PlayerHurt);
  ASSERT_EQ(hurts.size(), 8u);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(hurts[c].payload, 1.0f + c);
    EXPECT_TRUE(WithinAFrame(hurts[c].time - t0, 0.4 + 0.1 * c)) << c;
  }
  EXPECT_GT(hurts[7].time, scene.Of(GameEvent::TurnEnd)[0].time);
  EXPECT_TRUE(scene.manager->enemies.empty());
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 2);
}

// Decision: a return during a step lands the step first, so the block looks ahead from its cell
// and stays on the grid.
TEST_P(EnemyTest, AReturnDuringAStepFinishesItFirstAndKeepsTheGrid) {
  Build();
  Ref<Enemy> e = scene.AddBlock(0, 5, 2);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  Run(0.2);
  scene.Dispatch(GameEvent::AllBulletReturned);
  Run(1.0);
  EXPECT_NEAR(e->posZ(), 4.0f, 1e-5);
  EXPECT_NEAR(e->transform().position().y, 0.425f, 1e-5);
  EXPECT_TRUE(e->collider().enabled());
}

TEST_P(EnemyTest, AnAttackWithoutAPlayerStopsAndTheOthersStillMove) {
  Build(true, false);
  korrin::LogCapture logs;
  Ref<Enemy> attacker = scene.AddBlock(0, 0, 2);
  Ref<Enemy> stepper = scene.AddBlock(2, 3, 2);
  Frames(1);
  scene.Dispatch(GameEvent::AllBulletReturned);
  EXPECT_FALSE(attacker->collider().enabled());
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "no KorrinPlayer"), 1);
  Run(1.1);
  EXPECT_NEAR(stepper->posZ(), 3.0f, 1e-5);
  EXPECT_EQ(scene.Count(GameEvent::TurnEnd), 1);
}

TEST_P(EnemyTest, WithoutAManagerABlockCannotRegisterAndTheFrameGoesOn) {
  korrin::LogCapture logs;
  Build(false);
  Ref<Enemy> e = scene.AddBlock(0, 2, 3);
  Frames(2);
  EXPECT_TRUE(e.get());
  EXPECT_EQ(logs.Count(korrin::LogLevel::Error, "Enemy.OnStart"), 1);
  // Registering stopped the start: no label yet.
  EXPECT_EQ(e->healthLabel->text(), "");
}

TEST_P(EnemyTest, NewDelayHandsOutTheDelayAndAddsATenth) {
  EnemyManager::delay = 0;
  EXPECT_EQ(EnemyManager::NewDelay(), 0.0f);
  EXPECT_NEAR(EnemyManager::NewDelay(), 0.1f, 1e-6);
  EXPECT_NEAR(EnemyManager::delay, 0.2f, 1e-6);
  Enemy probe;
  probe.health = 2;
  EXPECT_FALSE(probe.CheckDamageToDeath(1));
  EXPECT_TRUE(probe.CheckDamageToDeath(2));
}

INSTANTIATE_TEST_SUITE_P(Steps, EnemyTest, ::testing::ValuesIn(enemies_test::kSteps));

}  // namespace
