// The bot on levels built by the playfield builder: it chooses through the preview without
// leaving a trace, plays through the pointer only, and wins.
#include <algorithm>
#include <vector>

#include "../turn/turn_fixture.hpp"
#include "events/TweenExt.hpp"
#include "game/bot/KorrinBot.hpp"
#include "game/gameplay/Enemy.hpp"
#include "game/gameplay/EnemyManager.hpp"
#include "game/gameplay/PlayerHealthBar.hpp"
#include "input/CheckFirstInput.hpp"
#include "korrin/core/random.hpp"
#include "korrin/core/time.hpp"

using namespace korrin;

namespace {

class BotTest : public turn_test::TurnTest {
 protected:
  void Start(const PlayfieldDesc& d) {
    Build(d);
    SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
    bot = SceneObject::Create("Bot")->AddComponentWith<KorrinBot>([this](KorrinBot& b) { b.input = &input; });
  }
  // Frames until the level ends or `seconds` of game time have passed.
  void PlayUntilEnd(double seconds) {
    for (double t = 0; t < seconds && bot->outcome() == KorrinBot::Outcome::Playing; t += kFrame) Step();
  }
  Ref<KorrinBot> bot;
};

TEST_F(BotTest, WinsASmallLevel) {
  PlayfieldDesc d;
  d.blocks = {{1, 5, 2}, {3, 6, 3}, {5, 4, 2}, {2, 3, 1}};
  d.playerHealth = 3;
  Start(d);
  PlayUntilEnd(120);
  EXPECT_EQ(bot->outcome(), KorrinBot::Outcome::Won);
  EXPECT_GE(bot->shots(), 1);
  EXPECT_LE(bot->shots(), 6);
}


TEST_F(BotTest, ATurnGoesThroughThePointerDragAndTheAimInput) {
  PlayfieldDesc d;
  d.blocks = {{1, 5, 4}, {5, 3, 4}};
  Start(d);
  struct Frame {
    bool down, held, up;
    int turnStarts, levelStarts;
    float ratio, aimX;
  };
  int turnStarts = 0, levelStarts = 0;
  TweenExt::Add(*field.player, GameEvent::TurnStart, [&] { ++turnStarts; });
  TweenExt::Add(*field.player, GameEvent::LevelStart, [&] { ++levelStarts; });
  std::vector<Frame> frames;
  for (int i = 0; i < 60 && turnStarts == 0; ++i) {
    Step();
    const Input& in = engine.input();
    frames.push_back({in.GetPointerDown(), in.GetPointer(), in.GetPointerUp(), turnStarts, levelStarts,
                      GameInput::Drag::x(), field.aimTarget->localPosition().x});
  }
  ASSERT_EQ(turnStarts, 1) << "a shot within the first second";
  // One press, held frames while the drag moves, one release; the release launches.
  int press = -1, release = -1;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    if (frames[i].down) {
      EXPECT_EQ(press, -1) << "a second press at frame " << i;
      press = i;
    }
    if (frames[i].up) release = i;
  }
  ASSERT_GE(press, 0);
  ASSERT_EQ(release, static_cast<int>(frames.size()) - 1) << "TurnStart comes in the frame of the release";
  EXPECT_EQ(frames[press].levelStarts, 1) << "the first press starts the level";
  EXPECT_EQ(frames[press].turnStarts, 0);
  EXPECT_GE(release - press - 1, bot->dragFrames) << "held frames";
  for (int i = press + 1; i < release; ++i) EXPECT_TRUE(frames[i].held) << i;
  // The drag reached the chosen aim, and the launch flies its preview.
  const AimScore& choice = bot->lastChoice();
  EXPECT_NEAR(frames[release].ratio, choice.ratio, 1e-4f);
  EXPECT_NEAR(frames[release].aimX, choice.aimX, 1e-4f);
  ASSERT_NE(field.bullet->flightPath(), nullptr);
  EXPECT_EQ(field.bullet->flightPath()->pointCount(), choice.points);
  EXPECT_EQ(bot->shots(), 1);
}

TEST_F(BotTest, WithTheInputBackendDetachedItFiresNothing) {
  PlayfieldDesc d;
  d.blocks = {{3, 4, 2}};
  Start(d);
  int events = 0;
  for (GameEvent e : {GameEvent::LevelStart, GameEvent::TurnStart})
    TweenExt::Add(*field.player, e, [&] { ++events; });
  engine.SetInputBackend(nullptr);
  RunFor(5);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(bot->shots(), 0);
  EXPECT_EQ(field.bullet->flightPath(), nullptr);
  EXPECT_EQ(field.blocks[0]->RequireComponent<Enemy>().health, 2);
  engine.SetInputBackend(&input);
  RunFor(1);
  EXPECT_EQ(events, 2) << "attached again, the same bot starts the level and shoots";
}

TEST_F(BotTest, ChoosingAnAimLeavesThePreviewThePlayerAndTheTargetAsTheyWere) {
  PlayfieldDesc d;
  d.blocks = {{1, 5, 3}, {3, 2, 5}, {5, 6, 2}};
  d.obstacles = {{2, 4}};
  Start(d);
  bot->input = nullptr;  // chosen by hand here, never played
  Aim(1.3f);             // a preview of the player's own, the pointer still held
  const std::vector<SplinePoint> before = PreviewPoints();
  const Quat rotation = field.player->transform().rotation();
  const Vec3 target = field.aimTarget->localPosition();
  const SphereCast& cast = *field.sphereCast;
  const bool hit = cast.hitSomething;
  const Vec3 hitPoint = cast.hitPos(), direction = cast.lastDirection;
  const AimScore choice = bot->ChooseAim();
  EXPECT_GT(choice.hits, 0);
  const std::vector<SplinePoint> after = PreviewPoints();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].position, before[i].position) << i;
    EXPECT_EQ(after[i].tangent, before[i].tangent) << i;
  }
  EXPECT_EQ(field.player->transform().rotation(), rotation);
  EXPECT_EQ(field.aimTarget->localPosition(), target);
  EXPECT_EQ(cast.hitSomething, hit);
  EXPECT_EQ(cast.hitPos(), hitPoint);
  EXPECT_EQ(cast.lastDirection, direction);
  // The held pointer goes on previewing from where the player aimed.
  Step();
  EXPECT_EQ(PreviewPoints().size(), before.size());
}

// A retry must not replay the loss: it picks among the near-best aims, from the engine's random
// source; the first try takes the best aim every time.
TEST_F(BotTest, ARetryPicksAmongTheNearBestAimsAndTheFirstTryTakesTheBest) {
  PlayfieldDesc d;
  d.blocks = {{0, 5, 3}, {1, 5, 3}, {2, 5, 3}, {3, 5, 3}, {4, 5, 3}, {5, 5, 3}, {6, 5, 3}};
  Start(d);
  bot->input = nullptr;
  for (int i = 0; i < 3; ++i) Step();  // the enemy manager has its list
  const AimScore best = bot->ChooseAim();
  ASSERT_GT(best.value, 0);
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    Random::Seed(seed);
    EXPECT_EQ(bot->ChooseAim().ratio, best.ratio) << "seed " << seed;
  }
  bot->attempt = 2;
  std::vector<float> picked;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Random::Seed(seed);
    const AimScore retry = bot->ChooseAim();
    EXPECT_GE(retry.value, 0.7f * best.value) << "seed " << seed << " ratio " << retry.ratio;
    if (std::find(picked.begin(), picked.end(), retry.ratio) == picked.end()) picked.push_back(retry.ratio);
  }
  EXPECT_GE(picked.size(), 3u) << "retries spread over several aims";
}

// The hits a path is scored with are the hits the flight lands, bounces and pierced blocks alike.
TEST_F(BotTest, ScoredHitsAreTheHitsTheFlightLands) {
  PlayfieldDesc d;
  d.blocks = {{1, 5, 60}, {3, 3, 60}, {5, 6, 60}, {2, 7, 1}, {6, 2, 60}, {0, 1, 60}};
  const float aims[] = {-2.4f, -1.1f, -0.3f, 0.0f, 0.45f, 1.2f, 2.7f};
  for (float aimX : aims) {
    SCOPED_TRACE(aimX);
    Start(d);
    bot->input = nullptr;
    Step();  // the blocks join the enemy manager when they start
    const AimScore predicted = bot->ScoreAim(aimX);
    std::vector<float> health;
    for (const auto& b : field.blocks) health.push_back(b->RequireComponent<Enemy>().health);
    Aim(aimX);
    Release();
    for (int i = 0; i < 2000 && field.bullet->flightPath(); ++i) Step();
    ASSERT_EQ(field.bullet->flightPath(), nullptr) << "returned";
    int landed = 0;
    for (size_t i = 0; i < field.blocks.size(); ++i) {
      const float now = field.blocks[i].get() ? field.blocks[i]->RequireComponent<Enemy>().health : 0;
      landed += static_cast<int>(health[i] - std::max(now, 0.0f));
    }
    EXPECT_EQ(predicted.hits, landed);
    // A fresh scene for the next aim.
    engine.LoadSceneNow(0);
  }
}

TEST_F(BotTest, WinsAFrontRowRaceWithoutLosingHealth) {
  // Blocks one step from the player's row: each must die in the shot before it attacks.
  PlayfieldDesc d;
  d.blocks = {{0, 1, 1}, {6, 1, 1}, {3, 2, 2}, {1, 4, 3}, {5, 4, 3}};
  d.playerHealth = 3;
  Start(d);
  PlayUntilEnd(300);
  EXPECT_EQ(bot->outcome(), KorrinBot::Outcome::Won);
  EXPECT_EQ(SceneObject::RequireFind("Player Health").GetComponent<PlayerHealthBar>()->currentHealth, 3);
}

}  // namespace
