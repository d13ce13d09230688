/*
 * Runs the launcher and the level loader through real scene loads, using small generated scenes
 * that count how often each is built. Scene 0 is the launcher and scene k is level k. A test
 * stores a progress value if it needs one, sets the scene list and then launches: the launcher
 * opens scene 1, and the loader found there opens the stored level. Each advance writes the
 * progress to disk and opens the next scene, or a shuffled one once the list is used up. Both
 * objects outlive scene loads, so later copies must remove themselves without causing a load.
 */
#include "game/levels/LevelLoader.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/levels/GameLauncher.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "temp_store.hpp"

namespace {

using korrin::Scene;
using korrin::SceneEntry;
using korrin::SceneObject;
using korrin::Scenes;

// A launcher scene and `levels` level scenes, each level holding its own LevelLoader on an object
// of its own, as the game's scenes do.
class LevelLoaderTest : public korrin_test::EngineTest {
 protected:
  // Must run before a scene is loaded. builds gets one slot more than there are levels, so that a
  // scene's index is also its slot. With loaderInLevels false the scenes hold no LevelLoader,
  // which leaves the static calls without an instance.
  void UseScenes(int levels, bool loaderInLevels = true) {
    builds.assign(static_cast<size_t>(levels + 1), 0);
    std::vector<SceneEntry> list;
    // The function runs at every load of its scene, which is what makes builds a count of loads.
    list.push_back({"Launcher", [this](Scene&) {
                      ++builds[0];
                      SceneObject::Create("Launcher")->AddComponent<GameLauncher>();
                    }});
    for (int k = 1; k <= levels; ++k) {
      list.push_back({"Level " + std::to_string(k), [this, k, loaderInLevels](Scene&) {
                        ++builds[static_cast<size_t>(k)];
                        if (loaderInLevels) SceneObject::Create("LevelLoader")->AddComponent<LevelLoader>();
                        SceneObject::Create("Ground");
                      }});
    }
    engine.SetSceneList(std::move(list));
  }
  // Opens the launcher scene and runs until the loader has opened the stored level.
  void Launch() {
    // This load is immediate, but the two that follow, scene 1 and then the stored level, need
    // frames to happen.
    engine.LoadSceneNow(0);
    Step(3);
  }
  int Loaders() {
    std::vector<LevelLoader*> all;
    korrin::FindAllOfType(all, true);
    return static_cast<int>(all.size());
  }
  // Opens a second store on the same file, so it sees only what has been written to disk and not
  // values still held in memory. The fallback -99 is a value no test expects, so a missing key
  // cannot pass as a stored one.
  int Stored(const char* key, int fallback = -99) {
    korrin::KeyValueStore onDisk(store.file());  // what a later run would read
    return onDisk.GetInt(key, fallback);
  }

  TempStore store;
  std::vector<int> builds;
};

TEST_F(LevelLoaderTest, FirstRunOpensSceneOne) {
  UseScenes(3);
  Launch();
  EXPECT_EQ(Scenes::activeIndex(), 1);
  EXPECT_EQ(korrin::Time::targetFrameRate(), 60);
  ASSERT_TRUE(GameLauncher::isLoaded());
  EXPECT_FALSE(GameLauncher::notLoaded());
  EXPECT_TRUE(GameLauncher::instance->sceneObject().survivesSceneLoads());
  ASSERT_TRUE(LevelLoader::instance.alive());
  EXPECT_TRUE(LevelLoader::instance->sceneObject().survivesSceneLoads());
  EXPECT_EQ(Loaders(), 1) << "the level scene's own loader removed itself";
  EXPECT_EQ(LevelLoader::level(), 1);
  EXPECT_EQ(LevelLoader::levelCount(), 3);
  EXPECT_FALSE(store.store().HasKey(LevelLoader::kProgressKey)) << "nothing is written before an advance";
  EXPECT_EQ(builds, (std::vector<int>{1, 2, 0, 0})) << "the launcher opens scene 1, the loader opens the stored level";

  // Ten further frames would expose a loader that keeps reopening its level.
  Step(10);
  EXPECT_EQ(builds, (std::vector<int>{1, 2, 0, 0})) << "and then nothing more loads";
}

TEST_F(LevelLoaderTest, StoredProgressPicksTheFirstLevel) {
  store.store().SetInt(LevelLoader::kProgressKey, 2);
  UseScenes(3);
  Launch();
  EXPECT_EQ(Scenes::activeIndex(), 2);
  // Scene 1 is built once even though level 2 is stored, because the launcher opens it to bring in
  // the loader.
  EXPECT_EQ(builds, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(LevelLoaderTest, AdvancingPastTheLastLevelWalksShuffledCycles) {
  // Progress starts on the last of three levels, so the first advance already leaves the list.
  store.store().SetInt(LevelLoader::kProgressKey, 3);
  UseScenes(3);
  Launch();
  ASSERT_EQ(Scenes::activeIndex(), 3);

  std::vector<int> opened;
  // Six advances make two full cycles of three levels.
  for (int advance = 0; advance < 6; ++advance) {
    LevelLoader::LoadNewLevel();
    Step();
    // Progress goes on counting past the number of levels: it runs from 4 to 9 here while the
    // scene index stays within 1 to 3.
    EXPECT_EQ(Stored(LevelLoader::kProgressKey), 4 + advance) << "written through at once";
    opened.push_back(Scenes::activeIndex());
  }
  // The order is random, so each half is compared as a set. Three draws that fill the set {1, 2,
  // 3} cannot contain a repeat.
  EXPECT_EQ(std::set<int>(opened.begin(), opened.begin() + 3), (std::set<int>{1, 2, 3}))
      << "every level once before any repeats";
  EXPECT_EQ(std::set<int>(opened.begin() + 3, opened.end()), (std::set<int>{1, 2, 3})) << "and again";
  EXPECT_EQ(Loaders(), 1);
}

TEST_F(LevelLoaderTest, AdvancingWithinTheListOpensTheNextScene) {
  UseScenes(3);
  Launch();
  LevelLoader::LoadNewLevel();
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 2);
  EXPECT_EQ(Stored(LevelLoader::kProgressKey), 2);
  LevelLoader::ReloadLevel();
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 2);
  // One build comes from the advance and one from the retry.
  EXPECT_EQ(builds[2], 2);
  EXPECT_EQ(Stored(LevelLoader::kProgressKey), 2) << "a retry does not advance";
}

TEST_F(LevelLoaderTest, SecondLoaderRemovesItselfWithoutAnExtraLoad) {
  store.store().SetInt(LevelLoader::kProgressKey, 4);  // all played: the bag is in use
  UseScenes(3);
  Launch();
  korrin::Ref<LevelLoader> first = LevelLoader::instance;
  ASSERT_TRUE(first.alive());
  // The bag's order and cursor are copied now because the second loader must leave both untouched;
  // a refill or an extra draw would change what the player gets next.
  const std::vector<int> bagBefore(first->levelBag.begin(), first->levelBag.end());
  const int cursorBefore = first->levelBag.Cursor();
  const std::vector<int> buildsBefore = builds;

  // A fresh level scene, opened directly (a retry, say), brings its own loader.
  const int next = Scenes::activeIndex() == 2 ? 3 : 2;
  // next always differs from the active scene, so the index check below cannot pass unless this
  // load took place.
  Scenes::Load(next);
  Step(5);
  std::vector<int> expected = buildsBefore;
  // Exactly one slot may rise, and by one. A load started by the second loader would raise another
  // slot or raise this one twice.
  ++expected[static_cast<size_t>(next)];
  EXPECT_EQ(builds, expected) << "only the requested load happened";
  EXPECT_EQ(Scenes::activeIndex(), next);
  EXPECT_EQ(LevelLoader::instance, first);
  EXPECT_EQ(Loaders(), 1);
  EXPECT_EQ(std::vector<int>(first->levelBag.begin(), first->levelBag.end()), bagBefore);
  EXPECT_EQ(first->levelBag.Cursor(), cursorBefore);
  EXPECT_EQ(first->levelBag.Count(), 3) << "the bag was filled once";
}

TEST_F(LevelLoaderTest, LoadNewLevelWithoutALoaderOnlyReopens) {
  store.store().SetInt(LevelLoader::kProgressKey, 2);
  UseScenes(3, /*loaderInLevels=*/false);
  // Opening level 2 directly skips the launcher, and these scenes have no loader, so no instance
  // exists when LoadNewLevel is called.
  engine.LoadSceneNow(2);
  Step();
  ASSERT_FALSE(LevelLoader::instance.alive());
  LevelLoader::LoadNewLevel();
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 2);
  // The call falls back to loading the active scene again, giving a second build, and the stored
  // progress stays at 2.
  EXPECT_EQ(builds[2], 2);
  EXPECT_EQ(Stored(LevelLoader::kProgressKey), 2);
}

// A damaged value below 1 opens level 1 and is stored as 1, so each advance then moves on a level.
class DamagedProgress : public LevelLoaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(DamagedProgress, OpensLevelOneAndAdvancesFromThere) {
  store.store().SetInt(LevelLoader::kProgressKey, GetParam());
  // Capture must begin before the launch, because the repair and its warning happen while the
  // stored level is being opened.
  korrin::LogCapture capture;
  UseScenes(3);
  Launch();
  EXPECT_EQ(Scenes::activeIndex(), 1) << "scene 0 is the launcher, never a level";
  // A stored 0 used directly as a scene index would open the launcher again and make this 2.
  EXPECT_EQ(builds[0], 1);
  EXPECT_EQ(capture.Count(korrin::LogLevel::Warning, "LevelProgress"), 1);
  EXPECT_EQ(Stored(LevelLoader::kProgressKey), 1) << "the repair is written back";
  // Starting from the repaired 1, two advances give 2 and then 3. Counting on from an unrepaired
  // -3 would give -2 and -1.
  for (int want : {2, 3}) {
    LevelLoader::LoadNewLevel();  // the player presses Next
    Step();
    EXPECT_EQ(Scenes::activeIndex(), want);
    EXPECT_EQ(Stored(LevelLoader::kProgressKey), want);
  }
  EXPECT_EQ(capture.Count(korrin::LogLevel::Warning, "LevelProgress"), 1) << "repaired once";
}

// 0 is the nearest value below the valid range, and -3 takes more than one advance to get back
// into it.
INSTANTIATE_TEST_SUITE_P(BelowOne, DamagedProgress, ::testing::Values(0, -3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may not contain a minus sign, so -3 becomes "Minus3" while
                           // 0 stays "0".
                           return info.param < 0 ? "Minus" + std::to_string(-info.param) : std::to_string(info.param);
                         });

TEST_F(LevelLoaderTest, SecondLauncherRemovesItself) {
  UseScenes(2);
  Launch();
  korrin::Ref<GameLauncher> first = GameLauncher::instance;
  Scenes::Load(0);  // the launcher scene again
  // These are as many frames as Launch uses, enough for a second launcher to open scene 1 if it
  // did not stand down.
  Step(3);
  EXPECT_EQ(GameLauncher::instance, first);
  std::vector<GameLauncher*> all;
  korrin::FindAllOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_EQ(Scenes::activeIndex(), 0) << "the duplicate opened nothing";
}

}  // namespace
