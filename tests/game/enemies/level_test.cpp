// Whole turns on the playfield: aim, the real flight, the return, the enemy phase, to the end of
// the level; the same seed and input give the same run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/gameplay/EnemyManager.hpp"
#include "game/ui/UIManager.hpp"
#include "level_fixture.hpp"

namespace {

using enemies_test::EventEntry;
using enemies_test::LevelDriver;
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

}  // namespace
