// Whole turns on the playfield: aim, the real flight, the return, the enemy phase, to the end of
// the level; the same seed and input give the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/TankHealthBar.hpp"
#include "ui/NumberText.hpp"
#include "game/ui/UIManager.hpp"
#include "level_fixture.hpp"

namespace {

using enemies_test::EventEntry;
using enemies_test::LevelDriver;
using korrin::Ref;
using korrin::Vec3;

// What a run leaves: its event log and the final state of blocks, player and health.
struct RunResult {
  std::vector<EventEntry> events;
  std::vector<Vec3> blocks;
  std::vector<float> health;
  Vec3 player;
  float playerHealth = 0;
  float score = 0;
  int turns = 0;
  bool operator==(const RunResult&) const = default;
};

RunResult PlayLevel(uint64_t seed, double dt, int count, int firstRow, float playerHealth, int maxTurns) {
  korrin::ScriptedInput input;
  korrin::Engine engine;
  engine.SetInputBackend(&input);
  korrin::Random::Seed(seed);
  LevelDriver d{engine, input, dt, {}, {}, 0};
  d.Build(enemies_test::RandomField(count, firstRow, 3, playerHealth));
  d.Play(maxTurns);
  RunResult r;
  r.events = d.events;
  for (const auto& e : EnemyManager::instance->enemies) {
    r.blocks.push_back(e->transform().position());
    r.health.push_back(e->health);
  }
  r.player = d.field.player->transform().position();
  r.playerHealth = korrin::FindFirstOfType<PlayerHealthBar>()->currentHealth;
  r.score = VelkorGUI::UIManager::totalScore;
  r.turns = d.turns;
  korrin::Screen::Reset();
  return r;
}

class LevelRun : public ::testing::TestWithParam<double> {};

TEST_P(LevelRun, SixtyBlocksToALossTwiceTheSame) {
  const RunResult a = PlayLevel(7, GetParam(), 60, 2, 3, 40);
  const auto fails = std::count_if(a.events.begin(), a.events.end(),
                                   [](const EventEntry& e) { return e.event == GameEvent::LevelFail; });
  ASSERT_GE(fails, 1) << "no loss in " << a.turns << " turns";
  EXPECT_LE(a.playerHealth, 0.0f);
  EXPECT_EQ(a.score, 6000.0f);
  EXPECT_GT(std::count_if(a.events.begin(), a.events.end(),
                          [](const EventEntry& e) { return e.event == GameEvent::PlayerHurt; }),
            2);
  const RunResult b = PlayLevel(7, GetParam(), 60, 2, 3, 40);
  EXPECT_TRUE(a == b) << "two runs of one seed differ";
  EXPECT_EQ(a.events.size(), b.events.size());
}

TEST_P(LevelRun, SixtyBlocksToAWinTwiceTheSame) {
  const RunResult a = PlayLevel(11, GetParam(), 60, 3, 1000, 80);
  const auto wins = std::count_if(a.events.begin(), a.events.end(),
                                  [](const EventEntry& e) { return e.event == GameEvent::LevelComplete; });
  ASSERT_EQ(wins, 1) << "no win in " << a.turns << " turns";
  EXPECT_TRUE(a.blocks.empty());
  // Blocks left by the projectile's hits, not only by their own attacks.
  EXPECT_LT(std::count_if(a.events.begin(), a.events.end(),
                          [](const EventEntry& e) { return e.event == GameEvent::PlayerHurt; }),
            45);
  EXPECT_EQ(std::count_if(a.events.begin(), a.events.end(),
                          [](const EventEntry& e) { return e.event == GameEvent::LevelFail; }),
            0);
  const RunResult b = PlayLevel(11, GetParam(), 60, 3, 1000, 80);
  EXPECT_TRUE(a == b) << "two runs of one seed differ";
}

INSTANTIATE_TEST_SUITE_P(Steps, LevelRun, ::testing::ValuesIn(enemies_test::kSteps));

// The tank straight ahead, hit by the real flight: its bar follows its health, a frame after each
// contact; its attack later takes the bar with it.
class TankTurn : public korrin_test::EngineTest, public ::testing::WithParamInterface<double> {};

TEST_P(TankTurn, TheRealFlightHitsTheTankAndItsBarFollows) {
  PlayfieldDesc desc;
  desc.columns = 5;
  desc.rows = 6;
  desc.tank = PlayfieldBlock{2, 2, 10, 1};
  desc.blocks.push_back({0, 4, 2, 1});
  LevelDriver d{engine, input, GetParam(), {}, {}, 0};
  d.Build(desc);
  Enemy& tank = d.field.tank->RequireComponent<Enemy>();
  korrin::Ref<TankHealthBar> bar = korrin::FindFirstOfType<TankHealthBar>();
  ASSERT_TRUE(bar.get());
  EXPECT_EQ(bar->mainLabel->text(), "10/10");
  d.PlayTurn(0);
  ASSERT_EQ(d.Count(GameEvent::TurnEnd), 1);
  EXPECT_LT(tank.health, 10.0f);
  EXPECT_EQ(bar->mainLabel->text(), NumberText::ToString(tank.health) + "/10");
  EXPECT_NEAR(bar->barFill->fillAmount(), tank.health / 10, 1e-6);
  // Two more turns bring the tank to the front row, the next one it attacks: the bar goes with it.
  const int hurts = d.Count(GameEvent::PlayerHurt);
  for (int i = 0; i < 3; ++i) d.PlayTurn(0.8f);
  EXPECT_EQ(d.Count(GameEvent::PlayerHurt), hurts + 1);
  EXPECT_FALSE(d.field.tank.get());
  EXPECT_FALSE(bar.get());
  korrin::Screen::Reset();
}

INSTANTIATE_TEST_SUITE_P(Steps, TankTurn, ::testing::ValuesIn(enemies_test::kSteps));

// Watches every block the flights destroy, each frame, from the frame after its death (when the
// physics world has taken its throw) to its removal.
class ThrownWatch : public korrin::Component, public EnemyHitListener {
 public:
  struct Thrown {
    Ref<Enemy> enemy;
    double diedAt;
    float startY;
  };
  std::vector<Thrown> thrown;
  float lowest = 1e9f;  // lowest point any thrown block reached
  int hitsAfterDeath = 0, leftTooLong = 0, goneTooEarly = 0;

  void OnCreate() override { Enemy::AddHitListener(*this, *this); }
  void OnEnemyHit(Enemy& e, const Ref<PlayerBullet>&, bool killed) override {
    if (killed) thrown.push_back({&e, korrin::Time::timeAsDouble(), e.transform().position().y});
    else if (e.health < 0) ++hitsAfterDeath;
  }
  void OnUpdate() override {
    const double now = korrin::Time::timeAsDouble();
    for (const Thrown& t : thrown) {
      const double age = now - t.diedAt;
      Enemy* e = t.enemy.get();
      if (!e) {
        goneTooEarly += age < Enemy::kRemoveDelay - 1e-6;
        continue;
      }
      leftTooLong += age > Enemy::kRemoveDelay + 0.05;
      if (age <= 0) continue;
      // The box's lowest point: the point of it nearest to a point far below.
      const Vec3 c = e->transform().position();
      lowest = std::min(lowest, e->collider().ClosestPoint({c.x, -1e4f, c.z}).y);
    }
  }
};

// A thrown block only shows a death: it rises clear of the live blocks' tops, and so of the ball
// below them, touches neither, is never hit again, and is gone when its delay is up.
class ThrownBlocks : public ::testing::TestWithParam<double> {};

TEST_P(ThrownBlocks, RiseClearOfTheFieldAndTheBallAndGoWhenTheirDelayIsUp) {
  korrin::ScriptedInput input;
  korrin::Engine engine;
  engine.SetInputBackend(&input);
  korrin::Random::Seed(5);
  LevelDriver d{engine, input, GetParam(), {}, {}, 0};
  d.Build(enemies_test::RandomField(35, 2, 2, 1000));
  ThrownWatch* watch = korrin::SceneObject::Create("Thrown Watch")->AddComponent<ThrownWatch>();
  d.Play(12);
  // Let the last ones go.
  for (double t = 0; t < 2; t += GetParam()) engine.Step(GetParam());
  ASSERT_GE(watch->thrown.size(), 8u) << "too few deaths to tell";
  const PlayfieldDesc field;
  EXPECT_GT(watch->lowest, field.blockSize) << "a thrown block came down among the blocks";
  EXPECT_EQ(watch->hitsAfterDeath, 0);
  EXPECT_EQ(watch->goneTooEarly, 0);
  EXPECT_EQ(watch->leftTooLong, 0);
  for (const auto& t : watch->thrown) EXPECT_FALSE(t.enemy.get());
  korrin::Screen::Reset();
}

INSTANTIATE_TEST_SUITE_P(Steps, ThrownBlocks, ::testing::ValuesIn(enemies_test::kSteps));

}  // namespace
