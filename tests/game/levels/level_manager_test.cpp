/*
 * Runs a scene list through the engine and checks which template copy the level manager places and
 * which index it saves. UseTemplates creates the templates, parses the list that names them and
 * registers the scenes; Open then loads scene 0, and Advance asks the manager for another level,
 * which rebuilds the level scene. Created and SaveIndex read the outcome from the manager's
 * children and from the key-value store. The stored index and the build mode have to be set before
 * Open, because they take effect as the first level opens.
 */
#include "game/levels/LevelManager.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/levels/GameLauncher.hpp"
#include "korrin/core/scene.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "temp_store.hpp"

namespace {

using korrin::Ref;
using korrin::Scene;
using korrin::SceneObject;
using korrin::Scenes;

// Templates "A", "B", ... each with a child naming it, listed in a level list read from JSON; one
// level scene whose manager creates them, optionally behind a launcher scene.
class LevelManagerTest : public korrin_test::EngineTest {
 public:
  // How the scene hands the list to its manager.
  enum class Build { Constructor, Initialiser, LateField };

 protected:
  Build build = Build::Constructor;
  // Names go into the JSON unescaped, so they must not hold quotes or backslashes. The names A and
  // B become {"levelList": ["A", "B"]}.
  void UseTemplates(std::vector<std::string> names, bool withLauncher = true) {
    std::string json = R"({"levelList": [)";
    for (size_t i = 0; i < names.size(); ++i) {
      SceneObject* t = engine.CreateTemplate(names[i]);
      t->transform().SetPosition({5, 1, 0});  // the copy is placed at the manager anyway
      // Created finds copies by TEMPLATE_NAME, which is the same for each one, so this child's
      // name is what tells A from B.
      SceneObject::CreateChild(t->transform(), "content " + names[i]);
      json += (i ? ", \"" : "\"") + names[i] + "\"";
    }
    json += "]}";
    data = &LevelListData::Parse(engine, json, "test.json");

    std::vector<korrin::SceneEntry> list;
    if (withLauncher)
      list.push_back({"Launcher", [](Scene&) { SceneObject::Create("Launcher")->AddComponent<GameLauncher>(); }});
    list.push_back({"Level", [this](Scene&) {
                      ++levelBuilds;
                      SceneObject* holder = SceneObject::Create("Levels");
                      // With a child already there, a level copy that ends up last has been placed
                      // after it, not merely alone.
                      SceneObject::CreateChild(holder->transform(), "Ground");
                      // Away from the origin and from the templates' own position, so a copy at
                      // local zero must have been moved to the manager.
                      holder->transform().SetPosition({0, 0, 10});
                      switch (build) {
                        case Build::Constructor: holder->AddComponent<LevelManager>(Ref<LevelListData>(data)); break;
                        case Build::Initialiser:
                          holder->AddComponentWith<LevelManager>([this](LevelManager& m) { m.levelData = data; });
                          break;
                        case Build::LateField: holder->AddComponent<LevelManager>()->levelData = data; break;
                      }
                    }});
    engine.SetSceneList(std::move(list));
    levelScene = withLauncher ? 1 : 0;
  }
  // Loads the first scene of the list and gives it three frames; with a launcher, that is enough
  // for the level scene to have replaced it.
  void Open() {
    engine.LoadSceneNow(0);
    Step(3);
  }
  LevelManager* Manager() { return korrin::FindFirstOfType<LevelManager>(); }
  // Names of the templates copied under the manager ("A"), in sibling order.
  std::vector<std::string> Created() {
    std::vector<std::string> out;
    for (korrin::Transform* child : Manager()->transform().children()) {
      if (child->sceneObject().name() != LevelManager::TEMPLATE_NAME) continue;
      EXPECT_EQ(child->localPosition(), korrin::Vec3::zero());
      EXPECT_EQ(child->GetSiblingIndex(), Manager()->transform().childCount() - 1) << "placed last";
      // Drops the 8 characters of "content ", so "content B" gives "B".
      out.push_back(child->GetChild(0)->sceneObject().name().substr(8));
    }
    return out;
  }
  // The level scene is built again, so a manager pointer taken before this call must not be used
  // after it; call Manager() again.
  void Advance() {
    Manager()->LoadNewLevel();
    Step(2);
  }
  // The fallback -99 is no valid list position, so a key that was never written cannot pass for a
  // saved index.
  int SaveIndex() { return store.store().GetInt(LevelManager::SAVE_INDEX_PREF, -99); }

  TempStore store;
  LevelListData* data = nullptr;
  int levelBuilds = 0;
  int levelScene = 1;
};

TEST_F(LevelManagerTest, CreatesTemplatesInOrderThenRandomlyAmongTheLaterOnes) {
  UseTemplates({"A", "B", "C"});
  Open();
  ASSERT_EQ(Scenes::activeIndex(), 1);
  EXPECT_EQ(Created(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(Manager()->levelBag.Count(), 2);
  Advance();
  EXPECT_EQ(SaveIndex(), 1);
  EXPECT_EQ(Created(), (std::vector<std::string>{"B"}));
  Advance();
  EXPECT_EQ(SaveIndex(), 2);
  EXPECT_EQ(Created(), (std::vector<std::string>{"C"}));

  std::multiset<std::string> random;
  for (int i = 0; i < 12; ++i) {
    Advance();
    EXPECT_EQ(SaveIndex(), 3) << "stops at the list length";
    std::vector<std::string> created = Created();
    ASSERT_EQ(created.size(), 1u);
    random.insert(created[0]);
  }
  EXPECT_EQ(random.count("A"), 0u) << "the first template is never drawn";
  EXPECT_GT(random.count("B"), 0u);
  EXPECT_GT(random.count("C"), 0u);
  // One build from Open, two from the ordered levels and twelve from the loop.
  EXPECT_EQ(levelBuilds, 15);
}

TEST_F(LevelManagerTest, WithAllPlayedEveryLevelIsALaterOne) {
  // Equal to the list length, so the ordered run is over and even the first level comes from the
  // bag.
  store.store().SetInt(LevelManager::SAVE_INDEX_PREF, 3);
  UseTemplates({"A", "B", "C"});
  Open();
  for (int i = 0; i < 6; ++i) {
    std::vector<std::string> created = Created();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0], "A");
    Advance();
  }
  EXPECT_EQ(SaveIndex(), 3);
}

// The list given to the constructor, by an initialiser before creation, or set after creation:
// the manager serves the same levels and logs nothing.
class LevelManagerBuild : public LevelManagerTest, public ::testing::WithParamInterface<LevelManagerTest::Build> {};

TEST_P(LevelManagerBuild, EveryWayOfGivingTheListServesTheLaterLevels) {
  // Opened before the scenes so that warnings logged while the manager is created are counted too.
  korrin::LogCapture captured;
  store.store().SetInt(LevelManager::SAVE_INDEX_PREF, 3);
  build = GetParam();
  UseTemplates({"A", "B", "C"});
  Open();
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    std::vector<std::string> created = Created();
    ASSERT_EQ(created.size(), 1u);
    seen.insert(created[0]);
    Advance();
  }
  EXPECT_EQ(seen, (std::set<std::string>{"B", "C"})) << "never the first template";
  EXPECT_EQ(Manager()->levelBag.Count(), 2);
  EXPECT_EQ(captured.Count(korrin::LogLevel::Warning), 0);
}

std::string BuildName(const ::testing::TestParamInfo<LevelManagerTest::Build>& info) {
  // Indexed by the enum's value, so the order must follow Build's declaration.
  static const char* const kNames[] = {"Constructor", "Initialiser", "LateField"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Builds, LevelManagerBuild,
                         ::testing::Values(LevelManagerTest::Build::Constructor, LevelManagerTest::Build::Initialiser,
                                           LevelManagerTest::Build::LateField),
                         BuildName);

TEST_F(LevelManagerTest, SingleTemplateComesOnEveryLoad) {
  store.store().SetInt(LevelManager::SAVE_INDEX_PREF, 1);  // played once
  UseTemplates({"A"});
  Open();
  EXPECT_EQ(Manager()->levelBag.Count(), 0) << "position 0 is never in the bag";
  EXPECT_EQ(Created(), (std::vector<std::string>{"A"})) << "an empty bag yields 0";
  Advance();
  EXPECT_EQ(Created(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(SaveIndex(), 1);
}

TEST_F(LevelManagerTest, SceneOpenedWithoutTheLauncherCreatesNoLevel) {
  // Without the launcher the level scene itself is scene 0.
  UseTemplates({"A", "B", "C"}, /*withLauncher=*/false);
  Open();
  ASSERT_NE(Manager(), nullptr);
  EXPECT_FALSE(Manager()->notInTestScene());
  EXPECT_TRUE(Created().empty());
  Advance();
  EXPECT_EQ(levelBuilds, 2) << "the scene reopened";
  EXPECT_TRUE(Created().empty());
  EXPECT_FALSE(store.store().HasKey(LevelManager::SAVE_INDEX_PREF)) << "no advance without a launcher";
}

TEST_F(LevelManagerTest, LoadLevelByIndexPastTheEndDoesNothing) {
  UseTemplates({"A", "B"}, /*withLauncher=*/false);
  Open();
  // Index 2 is one past the two-entry list and is ignored, whereas a negative index throws.
  Manager()->LoadLevelByIndex(2);
  EXPECT_TRUE(Created().empty());
  Manager()->LoadLevelByIndex(1);
  EXPECT_EQ(Created(), (std::vector<std::string>{"B"}));
  EXPECT_THROW(Manager()->LoadLevelByIndex(-1), std::out_of_range) << "a caller error, stopped there";
}

TEST_F(LevelManagerTest, ReloadSceneReopensWithoutAdvancing) {
  UseTemplates({"A", "B"});
  Open();
  Manager()->ReloadScene();
  Step(2);
  // One build from Open and one from the reload; A comes again because no index was saved.
  EXPECT_EQ(levelBuilds, 2);
  EXPECT_EQ(Created(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(store.store().HasKey(LevelManager::SAVE_INDEX_PREF));
}

}  // namespace
