// The autoplay driver over a list of level scenes: N levels then stop, a lost level retried
// through the fail panel's control, the cap, and the fields of the lines it prints.
#include <cstdio>
#include <optional>
#include <string>

#include "bot_fixture.hpp"
#include "game/bot/Autoplay.hpp"

using namespace korrin;

namespace {

// Two blocks of one point in reach: won with the first shots.
PlayfieldDesc Easy() {
  PlayfieldDesc d;
  // Two blocks at 100 points each make the score of 200 that the first test expects, and the
  // health of 3 comes back as the total in the level line.
  d.blocks = {{2, 3, 1}, {4, 4, 2}};
  d.playerHealth = 3;
  return d;
}

// Two strong blocks in front of the player's row and one point of health: lost in the first
// enemy phase.
PlayfieldDesc Hopeless() {
  PlayfieldDesc d;
  d.blocks = {{0, 0, 40}, {6, 0, 40}};
  // A single point is gone after one shot's turn, which gives the retry test its fixed shot count.
  d.playerHealth = 1;
  return d;
}

class AutoplayTest : public bot_test::LevelsTest {
 protected:
  // Steps the engine until the driver asks to quit and returns its exit status. The limit is in
  // simulated seconds, counted by frame length, so a stuck run ends with a failure and the output
  // so far instead of hanging.
  int Run(AutoplayOptions o, double seconds = 600) {
    o.out = out;
    // Progress lines would upset the exact line counts in the tests that use this.
    o.progress = false;
    AutoplaySystem& system = StartAutoplay(engine, o);
    for (double t = 0; t < seconds && !engine.quitRequested(); t += kFrame) Step();
    EXPECT_TRUE(engine.quitRequested()) << Output();
    return AutoplayResult(system).exitStatus;
  }
};

// A level line read back into its fields; empty when the line is not one. It must print again
// exactly as it stands, so the spacing of the columns is checked too.
struct LevelLine {
  int number = 0;
  std::string name, verdict;
  int shots = 0, score = 0, stars = 0;
  float health = 0, total = 0;
  double seconds = 0;
  // Set when the line carries the optional columns after the seconds; otherwise the numbers below
  // stay 0.
  bool memory = false;
  int tweens = 0, listeners = 0, objects = 0, assets = 0;
  double rss = 0;
};

std::optional<LevelLine> ParseLevelLine(const std::string& line) {
  LevelLine l;
  char name[96] = {}, verdict[16] = {};
  int used = 0;
  // Nine fields must convert; %n is not counted. If the closing " s" is missing, used stays 0, the
  // rest is then the whole line, and the second scan refuses it. The width of 95 leaves room for
  // the terminator in name.
  if (std::sscanf(line.c_str(), "level %d \"%95[^\"]\" %15s %d shots score %d %d stars health %f/%f %lf s%n", &l.number, name,
                  verdict, &l.shots, &l.score, &l.stars, &l.health, &l.total, &l.seconds, &used) != 9)
    return std::nullopt;
  l.name = name;
  l.verdict = verdict;
  const std::string rest = line.substr(static_cast<size_t>(used));
  int more = 0;
  if (!rest.empty()) {
    // All five columns must be there and the scan must end exactly at the end of the line, so
    // trailing text is refused.
    if (std::sscanf(rest.c_str(), " tweens %d listeners %d objects %d assets %d rss %lf MB%n", &l.tweens, &l.listeners,
                    &l.objects, &l.assets, &l.rss, &more) != 5 ||
        more != static_cast<int>(rest.size()))
      return std::nullopt;
    l.memory = true;
  }
  char quoted[100], again[300];
  // A blank in a scan format matches any run of blanks, so scanning cannot tell one from five.
  // Printing the fields again and comparing the text does. For instance, "First" with its quotes
  // is 7 characters and must be followed by 9 more blanks to fill the 16-wide column.
  std::snprintf(quoted, sizeof quoted, "\"%s\"", name);
  int n = std::snprintf(again, sizeof again, "level %2d  %-16s  %-6s  %3d shots  score %d  %d stars  health %g/%g  %.2f s",
                        l.number, quoted, verdict, l.shots, l.score, l.stars, static_cast<double>(l.health),
                        static_cast<double>(l.total), l.seconds);
  // Appends at n, the length of the first part, over its terminator.
  if (l.memory)
    std::snprintf(again + n, sizeof again - static_cast<size_t>(n), "  tweens %d  listeners %d  objects %d  assets %d  rss %.1f MB",
                  l.tweens, l.listeners, l.objects, l.assets, l.rss);
  if (line != again) return std::nullopt;
  return l;
}

TEST_F(AutoplayTest, PlaysTheGivenNumberOfLevelsThroughTheNextControlThenStops) {
  SetLevels({{"First", Easy()}, {"Second", Easy()}});
  AutoplayOptions o;
  // One more than there are scenes, so the run has to wrap around to the first level.
  o.levels = 3;
  o.memoryColumns = true;
  EXPECT_EQ(Run(o), 0);
  const auto lines = Lines();
  // Three level lines and the closing summary.
  ASSERT_EQ(lines.size(), 4u) << Output();
  const char* names[] = {"First", "Second", "First"};
  for (int i = 0; i < 3; ++i) {
    const std::optional<LevelLine> l = ParseLevelLine(lines[i]);
    ASSERT_TRUE(l) << lines[i];
    EXPECT_EQ(l->number, i % 2) << "the scene's index";
    EXPECT_EQ(l->name, names[i]);
    EXPECT_EQ(l->verdict, "won");
    EXPECT_GE(l->shots, 1);
    EXPECT_EQ(l->score, 200) << "100 per block at the start";
    EXPECT_EQ(l->stars, 3);
    EXPECT_EQ(l->total, 3);
    ASSERT_TRUE(l->memory) << "the memory columns";
    EXPECT_GT(l->listeners, 0) << "the level's listeners";
    EXPECT_GT(l->rss, 1.0) << "resident megabytes";
    EXPECT_GT(l->objects, 20) << "the level's objects";
    EXPECT_GT(l->assets, 0);
  }
  // Both lines are the same scene, loaded at the start and again after the other one, so differing
  // counts would mean that objects or assets outlived a load.
  const std::optional<LevelLine> first = ParseLevelLine(lines[0]), again = ParseLevelLine(lines[2]);
  EXPECT_EQ(again->objects, first->objects) << "the first level again: nothing of the loads in between is left";
  EXPECT_EQ(again->assets, first->assets);
  int shots = 0, used = 0;
  // In each group 0 is the value at the start, 1 at the end and 2 the largest seen.
  int t0, t1, t2, l0, l1, l2, o0, o1, o2, a0, a1, a2;
  double seconds = 0, r0, r1, r2;
  // The 17 are shots, seconds and five groups of three. The level counts are literal text in the
  // format, so a wrong count stops the scan early and fails here.
  ASSERT_EQ(std::sscanf(lines[3].c_str(),
                        "autoplay: done  3 levels  3 won  0 lost  0 capped  %d shots  %lf s  tweens %d..%d max %d  "
                        "listeners %d..%d max %d  objects %d..%d max %d  assets %d..%d max %d  rss %lf..%lf max %lf MB%n",
                        &shots, &seconds, &t0, &t1, &t2, &l0, &l1, &l2, &o0, &o1, &o2, &a0, &a1, &a2, &r0, &r1, &r2, &used),
            17)
      << lines[3];
  EXPECT_EQ(used, static_cast<int>(lines[3].size())) << lines[3];
  EXPECT_GE(shots, 3);
  EXPECT_GE(t2, std::max(t0, t1));
  EXPECT_EQ(o0, first->objects);
  EXPECT_EQ(o1, again->objects);
  EXPECT_GE(o2, std::max(o0, o1));
  EXPECT_GE(a2, std::max(a0, a1));
  EXPECT_GE(r2, std::max(r0, r1));
  EXPECT_EQ(Scenes::activeIndex(), 0) << "the third level is the first again, and no fourth was asked for";
}

TEST_F(AutoplayTest, ALostLevelIsRetriedThroughTheRetryControl) {
  SetLevels({{"Hopeless", Hopeless()}, {"Other", Easy()}});
  AutoplayOptions o;
  // Counts levels played, not different ones: two losses of the same scene use it up, and "Other"
  // is never reached.
  o.levels = 2;
  EXPECT_EQ(Run(o), 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << Output();
  for (int i = 0; i < 2; ++i) {
    const std::optional<LevelLine> l = ParseLevelLine(lines[i]);
    ASSERT_TRUE(l) << lines[i];
    EXPECT_EQ(l->name, "Hopeless") << "the same level again";
    EXPECT_EQ(l->verdict, "lost");
    EXPECT_EQ(l->shots, 1);
    EXPECT_FALSE(l->memory);
    EXPECT_LE(l->health, 0);
  }
  EXPECT_TRUE(lines[2].starts_with("autoplay: done  2 levels  0 won  2 lost  0 capped  2 shots")) << lines[2];
}

TEST_F(AutoplayTest, ALevelReachingTheShotCapEndsTheRunWithAnError) {
  PlayfieldDesc d;
  // Far too strong to be destroyed in two shots, so the cap is what ends the level.
  d.blocks = {{1, 6, 500}, {5, 6, 500}};
  d.playerHealth = 9;
  SetLevels({{"Fortress", d}});
  AutoplayOptions o;
  o.levels = 5;
  o.shotCap = 2;
  EXPECT_EQ(Run(o), 1);
  const auto lines = Lines();
  // The level, the error and the summary: the run stops after the first of the five levels asked
  // for.
  ASSERT_EQ(lines.size(), 3u) << Output();
  const std::optional<LevelLine> l = ParseLevelLine(lines[0]);
  ASSERT_TRUE(l) << lines[0];
  EXPECT_EQ(l->verdict, "capped");
  EXPECT_EQ(l->shots, 2);
  EXPECT_EQ(lines[1], "autoplay: error: level 0 \"Fortress\" not won within 2 shots");
  EXPECT_TRUE(lines[2].starts_with("autoplay: done  1 levels  0 won  0 lost  1 capped  2 shots")) << lines[2];
}

TEST_F(AutoplayTest, AMissingControlEndsTheRunWithAnError) {
  // The scene has no panels, so the level can be won but the control that leads to the next one is
  // not there.
  engine.SetSceneList({{"Bare", [](Scene&) {
                          BuildPlayfield(Easy());
                          SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
                        }}});
  engine.LoadSceneNow(0);
  AutoplayOptions o;
  // Asks for a second level, which makes the driver look for the control after the first.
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
  // Started without the fixture's Run, which turns progress lines off, so the output stream has to
  // be set here.
  o.out = out;
  o.progressLevels = 2;
  // Long enough that no line comes from elapsed time, leaving the count of levels as the only
  // trigger.
  o.progressSeconds = 1e9;
  StartAutoplay(engine, o);
  for (double t = 0; t < 600 && !engine.quitRequested(); t += kFrame) Step();
  const auto lines = Lines();
  // Five level lines, progress after the second and the fourth, and the summary. That puts
  // progress at indexes 2 and 5 and the summary at 7.
  ASSERT_EQ(lines.size(), 8u) << Output();
  int shots = 0, used = 0;
  double seconds = 0;
  EXPECT_EQ(std::sscanf(lines[2].c_str(), "autoplay: 2 levels  2 won  0 lost  %d shots  %lf s%n", &shots, &seconds, &used), 2)
      << lines[2];
  EXPECT_EQ(used, static_cast<int>(lines[2].size())) << lines[2];
  EXPECT_TRUE(lines[5].starts_with("autoplay: 4 levels  4 won")) << lines[5];
  EXPECT_TRUE(lines[7].starts_with("autoplay: done  5 levels")) << lines[7];
}

}  // namespace
