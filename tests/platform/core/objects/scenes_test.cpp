/*
 * Runs scene loading against a three-entry scene list and checks when a requested load happens,
 * what it destroys and what survives it. Building a scene notes its index in built and places a
 * recording component in it, so the tests can compare build order and lifecycle calls. Load leaves
 * a request that the end of the next Step carries out, while LoadSceneNow switches at once and
 * gives a test its starting scene.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"
#include "korrin_test/recorder.hpp"

using namespace korrin;

class Scenes_ : public korrin_test::EngineTest {
 protected:
  Scenes_() {
    std::vector<SceneEntry> list;
    for (const char* name : {"Launcher", "Level1", "Level2"}) {
      // The callback runs at each build of the scene, possibly long after this constructor, so
      // name is captured by value and the fixture through this.
      list.push_back({name, [this, name](Scene& s) {
                        built.push_back(s.index());
                        SceneObject* o = SceneObject::Create(std::string("content of ") + name);
                        o->AddComponent<korrin_test::Recorder>(&log, name);
                      }});
    }
    engine.SetSceneList(std::move(list));
  }
  std::vector<int> built;
};

TEST_F(Scenes_, LoadTakesEffectAtTheEndOfTheFrame) {
  engine.LoadSceneNow(0);
  EXPECT_EQ(Scenes::activeIndex(), 0);
  EXPECT_EQ(Scenes::activeName(), "Launcher");
  Scenes::Load(2);
  EXPECT_EQ(Scenes::activeIndex(), 0) << "nothing changes before the end of the frame";
  log.Clear();
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 2);
  EXPECT_EQ(Scenes::activeName(), "Level2");
  // Launcher gets a full frame before it is torn down, and Level2 is built after that.
  // Level2.OnStart is missing because its first frame has not begun.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Launcher.OnStart", "Launcher.OnFixedUpdate", "Launcher.OnUpdate",
                                                 "Launcher.OnDisable", "Launcher.OnDestroy", "Level2.OnCreate",
                                                 "Level2.OnEnable"}));
  EXPECT_EQ(SceneObject::Find("content of Launcher"), nullptr);
  EXPECT_NE(SceneObject::Find("content of Level2"), nullptr);
}

TEST_F(Scenes_, LastRequestOfAFrameWins) {
  engine.LoadSceneNow(0);
  Scenes::Load(1);
  Scenes::Load("Level2");
  Step();
  // Index 1 is absent: the second request replaced the first instead of queuing behind it.
  EXPECT_EQ(built, (std::vector<int>{0, 2}));
  Step(3);
  EXPECT_EQ(built.size(), 2u) << "a load happens once";
}

TEST_F(Scenes_, MarkedObjectsSurviveLoads) {
  engine.LoadSceneNow(1);
  SceneObject* keeper = SceneObject::Create("keeper");
  SceneObject* keeperChild = SceneObject::CreateChild(keeper->transform(), "keeper child");
  keeper->AddComponent<korrin_test::Recorder>(&log, "keeper");
  KeepAcrossLoads(keeperChild);  // applies to the root
  EXPECT_TRUE(keeper->survivesSceneLoads());
  Ref<SceneObject> k = keeper, kc = keeperChild;
  Scenes::Load(2);
  Step();
  Scenes::ReloadActive();
  Step();
  EXPECT_TRUE(k);
  EXPECT_TRUE(kc);
  EXPECT_EQ(log.Count("keeper.OnDestroy"), 0);
  EXPECT_EQ(SceneObject::Find("keeper"), keeper) << "found in the loaded scenes";
  // The second 2 comes from ReloadActive, which builds the active scene anew.
  EXPECT_EQ(built, (std::vector<int>{1, 2, 2}));
}

TEST_F(Scenes_, UnknownScenesAreRefusedWithALogLine) {
  LogCapture capture;
  engine.LoadSceneNow(1);
  Scenes::Load(7);
  Scenes::Load("Nowhere");
  Scenes::Load(-1);
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "LoadScene"), 3);
  EXPECT_EQ(Scenes::IndexOf("Level2"), 2);
  EXPECT_EQ(Scenes::NameOf(9), "");
}

TEST_F(Scenes_, LoadAskedForDuringBuildHappensNextFrame) {
  // Boot asks for scene 1 while it is itself being built. Game has an empty build function, which
  // the list accepts.
  std::vector<SceneEntry> list = {{"Boot", [](Scene&) { Scenes::Load(1); }}, {"Game", {}}};
  engine.SetSceneList(std::move(list));
  engine.LoadSceneNow(0);
  EXPECT_EQ(Scenes::activeIndex(), 0);
  Step();
  EXPECT_EQ(Scenes::activeIndex(), 1);
}
