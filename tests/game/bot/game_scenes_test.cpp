// Autoplay through the game's own scenes: the launcher, the level loader, the panels and their
// buttons, for a small pack.
#include <string>

#include "bot_fixture.hpp"
#include "game/KorrinGame.hpp"
#include "game/bot/Autoplay.hpp"
#include "game/levels/LevelLoader.hpp"

using namespace korrin;

namespace {

// The name also gives the file entry, so "Opening" gets "Opening.json", while the blocks come
// straight from the arguments. A block reads column, row, health: {3, 4, 1} stands in column 3,
// row 4 with 1 health. Tests pass a health of their own only when 3 is too much.
LevelDesc Level(const char* name, std::vector<PlayfieldBlock> blocks, float health = 3) {
  LevelDesc l;
  l.name = name;
  l.file = std::string(name) + ".json";
  l.field.blocks = std::move(blocks);
  l.field.playerHealth = health;
  return l;
}

// Adds nothing to the fixture; the name groups these tests.
class GameScenesTest : public bot_test::LevelsTest {};

TEST_F(GameScenesTest, AutoplayPlaysThePackInOrderThroughTheLauncherAndTheNextButton) {
  LevelPack pack;
  pack.source = "test";
  pack.levels = {Level("Opening", {{3, 4, 1}, {2, 5, 2}}), Level("Middle", {{1, 3, 2}, {5, 3, 2}, {3, 6, 3}}),
                 Level("Closing", {{0, 5, 3}, {6, 5, 3}, {3, 2, 1}})};
  InstallGameScenes(engine, pack);
  engine.LoadSceneNow(0);
  AutoplayOptions o;
  // One more than the pack holds, so the run has to go on past "Closing" and show what follows the
  // last level.
  o.levels = 4;
  o.out = out;
  o.progress = false;
  AutoplaySystem& system = StartAutoplay(engine, o);
  for (double t = 0; t < 900 && !engine.quitRequested(); t += kFrame) Step();
  ASSERT_TRUE(engine.quitRequested()) << Output();
  EXPECT_EQ(AutoplayResult(system).exitStatus, 0) << Output();
  const auto lines = Lines();
  // Four level lines and the closing summary. This has to be an ASSERT, because the code below
  // indexes up to lines[4].
  ASSERT_EQ(lines.size(), 5u) << Output();
  const char* expected[] = {"level  1  \"Opening\" ", "level  2  \"Middle\" ", "level  3  \"Closing\" "};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i];
    EXPECT_NE(lines[i].find("  won  "), std::string::npos) << lines[i];
  }
  // After the last level a shuffled one follows.
  EXPECT_NE(lines[3].find("  won  "), std::string::npos) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("autoplay: done  4 levels  4 won  0 lost")) << lines[4];
}

TEST_F(GameScenesTest, ALostLevelIsPlayedAgainThroughTheRetryButton) {
  // "Hopeless" puts two 40-health blocks on row 0 against a player with 1 health, so it is lost
  // before they can be shot down. "After" is easy to win and would show up in the totals if a loss
  // moved on to the next level.
  LevelPack pack;
  pack.source = "test";
  pack.levels = {Level("Hopeless", {{0, 0, 40}, {6, 0, 40}}, 1), Level("After", {{3, 4, 1}})};
  InstallGameScenes(engine, pack);
  engine.LoadSceneNow(0);
  AutoplayOptions o;
  o.levels = 3;
  o.out = out;
  o.progress = false;
  const AutoplaySystem& system = StartAutoplay(engine, o);
  for (double t = 0; t < 300 && !engine.quitRequested(); t += kFrame) Step();
  const AutoplayTotals& totals = AutoplayResult(system);
  ASSERT_EQ(totals.played.size(), 3u) << Output();
  for (const AutoplayLevel& l : totals.played) {
    EXPECT_EQ(l.number, 1);
    EXPECT_EQ(l.name, "Hopeless");
    EXPECT_EQ(l.verdict, AutoplayLevel::Verdict::Lost);
  }
  EXPECT_EQ(LevelLoader::level(), 1) << "a retry keeps the progress";
  // Lost levels still end the run with status 0; the status does not count defeats.
  EXPECT_EQ(totals.exitStatus, 0);
}

// The drag and the button clicks are measured on the screen as it is: small, large, landscape.
TEST_F(GameScenesTest, AutoplayPlaysOnEveryScreenSize) {
  const struct {
    int width, height;
  } sizes[] = {{540, 960}, {1440, 2560}, {1920, 1080}, {320, 480}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Screen::SetSize(size.width, size.height);
    // Made after SetSize, so that everything built in it sees the new size from the start.
    Engine e;  // a fresh one per size; autoplay installs its own input
    LevelPack pack;
    pack.source = "test";
    pack.levels = {Level("One", {{1, 4, 2}, {5, 5, 2}}), Level("Two", {{3, 3, 3}, {0, 6, 1}})};
    InstallGameScenes(e, pack);
    // The level number lives outside the engine, so a fresh engine alone would carry on from where
    // the previous size stopped.
    LevelLoader::SetLevel(1);  // each size from the first level
    e.LoadSceneNow(0);
    AutoplayOptions o;
    o.levels = 2;
    o.out = out;
    o.progress = false;
    const AutoplaySystem& system = StartAutoplay(e, o);
    // Steps the local engine; the fixture's Step() would advance the fixture's own engine and
    // leave this one still.
    for (double t = 0; t < 300 && !e.quitRequested(); t += kFrame) e.Step(kFrame);
    const AutoplayTotals& totals = AutoplayResult(system);
    EXPECT_EQ(totals.exitStatus, 0) << Output();
    ASSERT_EQ(totals.played.size(), 2u) << Output();
    EXPECT_EQ(totals.played[1].name, "Two") << "the Next button was clicked";
    EXPECT_EQ(totals.won, 2);
  }
}

}  // namespace
