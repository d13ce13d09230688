// The shipped pack, played by the bot through the game's own scenes with a fixed seed: every level
// is won within 60 shots, the first gently, and the bot's effort rises along the pack.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "bot_fixture.hpp"
#include "game/KorrinGame.hpp"
#include "game/bot/Autoplay.hpp"
#include "game/levels/LevelFile.hpp"
#include "game/levels/LevelLoader.hpp"

using namespace korrin;

namespace {

constexpr int kShotCap = 60;
constexpr int kShards = 6;

class PackTest : public bot_test::LevelsTest {
 protected:
  // Plays `count` levels from level `first` (1-based) on, as autoplay does from the launcher.
  std::vector<AutoplayLevel> Play(int first, int count) {
    const LevelPack& pack = BuiltInLevelPack();
    EXPECT_TRUE(pack.ok());
    InstallGameScenes(engine, pack);
    LevelLoader::SetLevel(first);
    engine.LoadSceneNow(0);
    AutoplayOptions o;
    o.levels = count;
    o.shotCap = kShotCap;
    o.out = out;
    o.progress = false;
    const AutoplaySystem& system = StartAutoplay(engine, o);
    // Far more game time than 60 shots a level take.
    for (double t = 0; t < count * 1200.0 && !engine.quitRequested(); t += kFrame) Step();
    EXPECT_TRUE(engine.quitRequested()) << Output();
    return AutoplayResult(system).played;
  }
};

class PackShard : public PackTest, public ::testing::WithParamInterface<int> {};

TEST_P(PackShard, EveryLevelIsWonWithinTheShotCap) {
  const int n = static_cast<int>(BuiltInLevelPack().levels.size());
  ASSERT_GE(n, 30);
  const int first = GetParam() * n / kShards + 1, last = (GetParam() + 1) * n / kShards;
  const std::vector<AutoplayLevel> played = Play(first, last - first + 1);
  ASSERT_EQ(static_cast<int>(played.size()), last - first + 1) << Output();
  for (int i = 0; i < static_cast<int>(played.size()); ++i) {
    const AutoplayLevel& l = played[static_cast<size_t>(i)];
    EXPECT_EQ(l.number, first + i) << "levels in order, none retried";
    EXPECT_EQ(l.name, BuiltInLevelPack().levels[static_cast<size_t>(first + i - 1)].name);
    EXPECT_EQ(l.verdict, AutoplayLevel::Verdict::Won) << Output();
    EXPECT_GT(l.health, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PackShard, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) { return "Part" + std::to_string(info.param + 1); });

// Average ranks, ties sharing the mean of their places.
std::vector<double> Ranks(const std::vector<double>& v) {
  std::vector<size_t> order(v.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  std::vector<double> rank(v.size());
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
    for (size_t k = i; k <= j; ++k) rank[order[k]] = 0.5 * static_cast<double>(i + j) + 1;
    i = j + 1;
  }
  return rank;
}

double Spearman(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> ra = Ranks(a), rb = Ranks(b);
  const double n = static_cast<double>(a.size());
  const double ma = std::accumulate(ra.begin(), ra.end(), 0.0) / n, mb = std::accumulate(rb.begin(), rb.end(), 0.0) / n;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < ra.size(); ++i) {
    sab += (ra[i] - ma) * (rb[i] - mb);
    saa += (ra[i] - ma) * (ra[i] - ma);
    sbb += (rb[i] - mb) * (rb[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

TEST(PackRanks, TiesShareTheirMeanPlaceAndSpearmanFollowsTheOrder) {
  EXPECT_EQ(Ranks({10, 30, 20, 20}), (std::vector<double>{1, 4, 2.5, 2.5}));
  EXPECT_DOUBLE_EQ(Spearman({1, 2, 3, 4}, {10, 20, 35, 90}), 1.0);
  EXPECT_DOUBLE_EQ(Spearman({1, 2, 3, 4}, {9, 7, 5, 1}), -1.0);
  EXPECT_EQ(Spearman({1, 2, 3}, {5, 5, 5}), 0.0);
}

// The difficulty of a level is what the bot spends on it: its shots, and each point of health
// lost counted as two shots. One measure rather than two, because the two trade against each
// other: a level the bot clears fast by letting blocks through costs health instead of shots,
// and early levels lose no health at all, so health alone has no order to rank there.
TEST_F(PackTest, TheBotsEffortRisesAlongThePack) {
  const LevelPack& pack = BuiltInLevelPack();
  const int n = static_cast<int>(pack.levels.size());
  const std::vector<AutoplayLevel> played = Play(1, n);
  ASSERT_EQ(static_cast<int>(played.size()), n) << Output();
  std::vector<double> index, effort;
  for (int i = 0; i < n; ++i) {
    const AutoplayLevel& l = played[static_cast<size_t>(i)];
    ASSERT_EQ(l.verdict, AutoplayLevel::Verdict::Won) << Output();
    index.push_back(i);
    effort.push_back(l.shots + 2.0 * (l.totalHealth - l.health));
  }
  const double rho = Spearman(index, effort);
  EXPECT_GE(rho, 0.7) << Output();
  RecordProperty("spearman", std::to_string(rho));
  // The first level is gentle: a few shots and no health lost.
  EXPECT_LE(played[0].shots, 3);
  EXPECT_EQ(played[0].health, played[0].totalHealth);
}

// What the tuning keeps: a first level of a row or two of 1 and 2 point blocks with nothing in
// the way, several late levels with a tank and inner obstacles, and the 60-block level.
TEST(PackShape, AGentleStartLateTanksAmongObstaclesAndTheSixtyBlockLevel) {
  const LevelPack& pack = BuiltInLevelPack();
  ASSERT_TRUE(pack.ok());
  const PlayfieldDesc& first = pack.levels.front().field;
  EXPECT_TRUE(first.obstacles.empty());
  EXPECT_FALSE(first.tank.has_value());
  std::vector<int> rows;
  for (const PlayfieldBlock& b : first.blocks) {
    EXPECT_LE(b.health, 2);
    if (std::find(rows.begin(), rows.end(), b.row) == rows.end()) rows.push_back(b.row);
  }
  EXPECT_LE(rows.size(), 2u);
  const size_t n = pack.levels.size();
  int lateTanks = 0, sixty = 0;
  for (size_t i = 0; i < n; ++i) {
    const PlayfieldDesc& d = pack.levels[i].field;
    if (3 * i >= 2 * n && d.tank && !d.obstacles.empty()) ++lateTanks;
    sixty += d.blocks.size() == 60 && !d.tank;
  }
  EXPECT_GE(lateTanks, 3) << "in the last third";
  EXPECT_EQ(sixty, 1);
}

}  // namespace
