// A paused engine (window focus lost, Engine::SetPaused): no game time passes, so nothing of the
// game advances, while the window's systems keep running.
#include <gtest/gtest.h>

#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {

struct Counter : Component {
  int updates = 0, fixed = 0, starts = 0;
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnFixedUpdate() override { ++fixed; }
};

// Counts the engine's calls to a system by phase, so the test can tell which phases a pause holds
// back.
struct WindowLike : EngineSystem {
  int begins = 0, updates = 0, renders = 0, pauseChanges = 0;
  void BeginFrame(Engine&) override { ++begins; }
  void Update(Engine&) override { ++updates; }
  void Render(Engine&) override { ++renders; }
  void PauseChanged(Engine&) override { ++pauseChanges; }
};

// Writes through a pointer to a local of the test, so that local has to outlive the routine.
Routine WaitGame(double seconds, int* done) {
  co_await WaitSeconds{seconds};
  ++*done;
}
Routine WaitReal(double seconds, int* done) {
  co_await WaitRealSeconds{seconds};
  ++*done;
}
Routine WaitTwoFrames(int* done) {
  co_await WaitFrames{2};
  ++*done;
}
// Does not return by itself: it adds one per frame for as long as its component lets it run.
Routine AtEndOfFrames(int* ends) {
  for (;;) {
    co_await WaitEndOfFrame{};
    ++*ends;
  }
}

class Pause : public korrin_test::EngineTest {};

TEST_F(Pause, NothingOfTheGameAdvancesWhileTheWindowKeepsRunning) {
  WindowLike& window = engine.AddSystem<WindowLike>(0);
  Counter* counter = SceneObject::Create("Counter")->AddComponent<Counter>();
  // A value the 0 to 1 tween does not produce, so an update that never came would show.
  float tweened = -1;
  Tweens::value(counter->sceneObject(), 0.0f, 1.0f, 1.0f).setOnUpdate([&](float v) { tweened = v; });
  int game = 0, real = 0, frames = 0, ends = 0;
  counter->StartRoutine(WaitGame(0.5, &game));
  counter->StartRoutine(WaitReal(0.5, &real));
  counter->StartRoutine(AtEndOfFrames(&ends));
  Step(10);  // 0.2 s
  const int updates = counter->updates, fixed = counter->fixed, endsBefore = ends;
  const float tweenBefore = tweened;
  EXPECT_NEAR(tweenBefore, 0.2f, 1e-4f);
  // Started right before the pause, so neither of its two frames has passed yet.
  counter->StartRoutine(WaitTwoFrames(&frames));

  engine.SetPaused(true);
  EXPECT_EQ(window.pauseChanges, 1);
  Ref<SceneObject> later = SceneObject::Create("Made while paused");
  Counter* lateCounter = later->AddComponent<Counter>();
  Step(100);  // 2 s of real time
  EXPECT_EQ(counter->updates, updates);
  EXPECT_EQ(counter->fixed, fixed);
  EXPECT_EQ(lateCounter->starts, 0) << "starts wait for the game to run";
  EXPECT_FLOAT_EQ(tweened, tweenBefore) << "the tween stands";
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 0) << "paused time is no real time for a wait";
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(ends, endsBefore);
  // Real time counts all 110 frames of 0.02 s, 2.2 s in total, while game time stays at the first
  // 10.
  EXPECT_NEAR(Time::timeAsDouble(), 0.2, 1e-9);
  EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 2.2, 1e-9) << "the real clock itself goes on";
  // 10 running frames plus 100 paused ones; Update, by contrast, stays at the 10 running ones.
  EXPECT_EQ(window.begins, 110) << "window events keep coming";
  EXPECT_EQ(window.renders, 110) << "the window keeps redrawing";
  EXPECT_EQ(window.updates, 10);

  engine.SetPaused(false);
  EXPECT_EQ(window.pauseChanges, 2);
  Step();
  // Exactly one more: the 100 paused frames are not caught up.
  EXPECT_EQ(counter->updates, updates + 1);
  EXPECT_EQ(lateCounter->starts, 1);
  EXPECT_EQ(frames, 0) << "one frame of the two";
  EXPECT_NEAR(tweened, 0.22f, 1e-4f) << "the tween goes on from where it stood";
  Step();
  EXPECT_EQ(frames, 1);
  // 0.3 s more of running time: both waits of 0.5 s fall due, not earlier.
  Step(12);
  // 10 frames before the pause and 14 after it make 24 x 0.02 = 0.48 s, just short of 0.5 s; two
  // more give 0.52 s.
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 0);
  Step(2);
  EXPECT_EQ(game, 1);
  EXPECT_EQ(real, 1);
}

TEST_F(Pause, PausedEngineStillDestroysAndLoadsScenes) {
  engine.SetSceneList({{"Menu", [](Scene&) {}}, {"Level", [](Scene&) { SceneObject::Create("Level content"); }}});
  engine.LoadSceneNow(0);
  Ref<SceneObject> doomed = SceneObject::Create("Doomed");
  engine.SetPaused(true);
  // Both calls only leave a request; the single paused step below must carry out the destruction
  // and the load.
  Destroy(doomed.get());
  Scenes::Load(1);
  Step();
  EXPECT_FALSE(doomed.alive());
  EXPECT_EQ(Scenes::activeName(), "Level");
}

}  // namespace
