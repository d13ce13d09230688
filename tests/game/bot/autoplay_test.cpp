// The autoplay driver over a list of level scenes: N levels then stop, a lost level retried
// through the fail panel's control, the cap, and the fields of the lines it prints.
#include <cstdio>
#include <regex>
#include <string>

#include "bot_fixture.hpp"
#include "game/bot/Autoplay.hpp"

using namespace korrin;

namespace {

// Two blocks of one point in reach: won with the first shots.
PlayfieldDesc Easy() {
  PlayfieldDesc d;
  d.blocks = {{2, 3, 1}, {4, 4, 2}};
  d.playerHealth = 3;
  return d;
}

// Two strong blocks in front of the player's row and one point of health: lost in the first
// enemy phase.
PlayfieldDesc Hopeless() {
  PlayfieldDesc d;
  d.blocks = {{0, 0, 40}, {6, 0, 40}};
  d.playerHealth = 1;
  return d;
}

class AutoplayTest : public bot_test::LevelsTest {
 protected:
  int Run(AutoplayOptions o, double seconds = 600) {
    o.out = out;
    o.progress = false;
    AutoplaySystem& system = StartAutoplay(engine, o);
    for (double t = 0; t < seconds && !engine.quitRequested(); t += kFrame) Step();
    EXPECT_TRUE(engine.quitRequested()) << Output();
    return AutoplayResult(system).exitStatus;
  }
};

const std::regex kLevelLine(
    R"re(level +(\d+)  "([^"]*)" *  (won|lost|capped) +(\d+) shots  score (\d+)  (\d+) stars  health (-?[\d.]+)/([\d.]+)  ([\d.]+) s(  tweens (\d+)  listeners (\d+)  rss ([\d.]+) MB)?)re");

TEST_F(AutoplayTest, PlaysTheGivenNumberOfLevelsThroughTheNextControlThenStops) {
  SetLevels({{"First", Easy()}, {"Second", Easy()}});
  AutoplayOptions o;
  o.levels = 3;
  o.memoryColumns = true;
  EXPECT_EQ(Run(o), 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u) << Output();
  const char* names[] = {"First", "Second", "First"};
  for (int i = 0; i < 3; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kLevelLine)) << lines[i];
    EXPECT_EQ(std::stoi(m[1]), i % 2) << "the scene's index";
    EXPECT_EQ(m[2], names[i]);
    EXPECT_EQ(m[3], "won");
    EXPECT_GE(std::stoi(m[4]), 1);
    EXPECT_EQ(m[5], "200") << "100 per block at the start";
    EXPECT_EQ(m[6], "3");
    EXPECT_EQ(m[8], "3");
    ASSERT_TRUE(m[10].matched) << "the memory columns";
    EXPECT_GT(std::stoi(m[12]), 0) << "the level's listeners";
    EXPECT_GT(std::stod(m[13]), 1.0) << "resident megabytes";
  }
  EXPECT_TRUE(std::regex_search(lines[3], std::regex(R"(^autoplay: done  3 levels  3 won  0 lost  0 capped  \d+ shots  )")))
      << lines[3];
  EXPECT_TRUE(std::regex_search(lines[3], std::regex(R"(tweens \d+\.\.\d+ max \d+  listeners \d+\.\.\d+ max \d+  rss [\d.]+\.\.[\d.]+ max [\d.]+ MB$)")))
      << lines[3];
  EXPECT_EQ(Scenes::activeIndex(), 0) << "the third level is the first again, and no fourth was asked for";
}

TEST_F(AutoplayTest, ALostLevelIsRetriedThroughTheRetryControl) {
  SetLevels({{"Hopeless", Hopeless()}, {"Other", Easy()}});
  AutoplayOptions o;
  o.levels = 2;
  EXPECT_EQ(Run(o), 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << Output();
  for (int i = 0; i < 2; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kLevelLine)) << lines[i];
    EXPECT_EQ(m[2], "Hopeless") << "the same level again";
    EXPECT_EQ(m[3], "lost");
    EXPECT_EQ(m[4], "1");
    EXPECT_FALSE(m[10].matched);
    EXPECT_LE(std::stod(m[7]), 0);
  }
  EXPECT_TRUE(lines[2].starts_with("autoplay: done  2 levels  0 won  2 lost  0 capped  2 shots")) << lines[2];
}

TEST_F(AutoplayTest, ALevelReachingTheShotCapEndsTheRunWithAnError) {
  PlayfieldDesc d;
  d.blocks = {{1, 6, 500}, {5, 6, 500}};
  d.playerHealth = 9;
  SetLevels({{"Fortress", d}});
  AutoplayOptions o;
  o.levels = 5;
  o.shotCap = 2;
  EXPECT_EQ(Run(o), 1);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << Output();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kLevelLine)) << lines[0];
  EXPECT_EQ(m[3], "capped");
  EXPECT_EQ(m[4], "2");
  EXPECT_EQ(lines[1], "autoplay: error: level 0 \"Fortress\" not won within 2 shots");
  EXPECT_TRUE(lines[2].starts_with("autoplay: done  1 levels  0 won  0 lost  1 capped  2 shots")) << lines[2];
}

TEST_F(AutoplayTest, AMissingControlEndsTheRunWithAnError) {
  engine.SetSceneList({{"Bare", [](Scene&) {
                          BuildPlayfield(Easy());
                          SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
                        }}});
  engine.LoadSceneNow(0);
  AutoplayOptions o;
  o.levels = 2;
  o.buttonWaitSeconds = 3;
  EXPECT_EQ(Run(o), 1);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << Output();
  EXPECT_EQ(lines[1], "autoplay: error: no \"Next Button\" control within 3 s after level 0");
}

TEST_F(AutoplayTest, ProgressLinesComeEveryGivenNumberOfLevels) {
  SetLevels({{"First", Easy()}, {"Second", Easy()}});
  AutoplayOptions o;
  o.levels = 5;
  o.out = out;
  o.progressLevels = 2;
  o.progressSeconds = 1e9;
  StartAutoplay(engine, o);
  for (double t = 0; t < 600 && !engine.quitRequested(); t += kFrame) Step();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 8u) << Output();
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(autoplay: 2 levels  2 won  0 lost  \d+ shots  [\d.]+ s)"))) << lines[2];
  EXPECT_TRUE(lines[5].starts_with("autoplay: 4 levels  4 won")) << lines[5];
  EXPECT_TRUE(lines[7].starts_with("autoplay: done  5 levels")) << lines[7];
}

}  // namespace
