/*
 * Checks when coroutine routines started on a component begin, resume and end. The routines write
 * marks such as "begin@0", text plus frame number, into a Runner, and RenderMark adds marks from
 * the physics and render phases to the same list, so one list shows the order inside a frame.
 * Starting a routine runs it up to its first wait, except from OnCreate, where it is queued until
 * the component starts.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {
struct Runner : Component {
  std::vector<std::string> marks;
  void Mark(const std::string& m) { marks.push_back(m + "@" + std::to_string(Time::frameCount())); }
};

struct RenderMark : EngineSystem {
  Runner* runner = nullptr;
  void Render(Engine&) override {
    // Null once a test has destroyed the runner, since this system outlives it.
    if (runner) runner->Mark("render");
  }
  void FixedStep(Engine&) override {
    if (runner) runner->Mark("physics");
  }
};

Routine WaitAndMark(Runner* r, double seconds) {
  r->Mark("begin");
  co_await WaitSeconds{seconds};
  r->Mark("after seconds");
}

Routine RealTime(Runner* r) {
  co_await WaitRealSeconds{0.1};
  r->Mark("real");
}

Routine Frames(Runner* r) {
  co_await WaitFrames{3};
  r->Mark("three frames");
}

Routine EndOfFrame(Runner* r) {
  co_await WaitEndOfFrame{};
  r->Mark("end");
}

Routine Fixed(Runner* r) {
  co_await WaitFixedStep{};
  r->Mark("after fixed");
}

// Counts the evaluations through `tests`, so a test can see when the condition is looked at and
// not just when it holds.
Routine Until(Runner* r, bool* flag, int* tests) {
  co_await WaitUntil{[flag, tests] {
    ++*tests;
    return *flag;
  }};
  r->Mark("until");
}

Routine Child(Runner* r) {
  r->Mark("child begin");
  co_await WaitFrames{1};
  r->Mark("child end");
}

Routine Parent(Runner* r) {
  co_await Child(r);
  r->Mark("parent after child");
}

Routine Thrower(Runner* r) {
  co_await WaitFrames{1};
  r->Mark("throwing");
  throw std::runtime_error("routine failed on purpose");
}

// Marks before it waits, so starting it gives one tick at once and each frame another.
Routine Forever(Runner* r) {
  for (;;) {
    r->Mark("tick");
    co_await WaitFrames{1};
  }
}
}  // namespace

class Routines : public korrin_test::EngineTest {
 protected:
  Routines() {
    runner = SceneObject::Create("runner")->AddComponent<Runner>();
    engine.AddSystem<RenderMark>(0).runner = runner;
  }
  // rfind from position 0 can only match at the start, which makes this a prefix test.
  std::vector<std::string> Marks(std::string_view prefix) {
    std::vector<std::string> out;
    for (auto& m : runner->marks)
      if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
  }
  Runner* runner;
};

TEST_F(Routines, SecondsOfGameTimeFollowTheTimeScale) {
  Time::SetTimeScale(0.5f);
  runner->StartRoutine(WaitAndMark(runner, 0.1));  // runs at once up to the wait
  EXPECT_EQ(runner->marks, (std::vector<std::string>{"begin@0"}));
  Step(9);  // 9 frames x 0.02 x 0.5 = 0.09 s of game time
  EXPECT_TRUE(Marks("after").empty());
  Step();
  EXPECT_EQ(Marks("after"), (std::vector<std::string>{"after seconds@10"}));
}

TEST_F(Routines, RealSecondsIgnoreATimeScaleOfZero) {
  // Game time stands still from here, so only the real clock can end the 0.1 s wait: five frames
  // of 0.02 s.
  Time::SetTimeScale(0);
  runner->StartRoutine(RealTime(runner));
  Step(4);  // 0.08 s
  EXPECT_TRUE(Marks("real").empty());
  Step();
  EXPECT_EQ(Marks("real"), (std::vector<std::string>{"real@5"}));
}

TEST_F(Routines, FramesEndOfFrameAndFixedStep) {
  Step();  // frame 1
  // Removes frame 1's physics and render marks, so the indexes below start with frame 2.
  runner->marks.clear();
  runner->StartRoutine(Frames(runner));
  runner->StartRoutine(EndOfFrame(runner));
  runner->StartRoutine(Fixed(runner));
  Step(3);
  // Started after frame 1, so three frames on is frame 4.
  EXPECT_EQ(Marks("three"), (std::vector<std::string>{"three frames@4"}));
  // End of frame comes after rendering; the fixed-step wait after the next physics step.
  EXPECT_EQ(runner->marks[0], "physics@2");
  EXPECT_EQ(runner->marks[1], "after fixed@2");
  EXPECT_EQ(runner->marks[2], "render@2");
  EXPECT_EQ(runner->marks[3], "end@2");
}

TEST_F(Routines, ConditionIsFirstTestedTheFrameAfterTheWaitStarts) {
  bool flag = true;
  int tests = 0;
  runner->StartRoutine(Until(runner, &flag, &tests));
  // The flag is already true, yet starting the routine does not look at it.
  EXPECT_EQ(tests, 0);
  Step();
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(Marks("until"), (std::vector<std::string>{"until@1"}));

  flag = false;
  tests = 0;
  runner->StartRoutine(Until(runner, &flag, &tests));
  Step(3);
  // One test per frame while the condition fails.
  EXPECT_EQ(tests, 3);
  flag = true;
  Step();
  EXPECT_EQ(Marks("until").size(), 2u);
}

TEST_F(Routines, NestedRoutineResumesItsParent) {
  runner->StartRoutine(Parent(runner));
  Step(2);
  EXPECT_EQ(Marks("child"), (std::vector<std::string>{"child begin@0", "child end@1"}));
  // Same frame as the child's end: the parent needs no extra frame to resume.
  EXPECT_EQ(Marks("parent"), (std::vector<std::string>{"parent after child@1"}));
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

TEST_F(Routines, StopWhenDisabledOrDestroyed) {
  runner->StartRoutine(Forever(runner));
  Step(2);
  runner->SetEnabled(false);
  Step(2);
  // One tick from the start and one from each of the two frames; the two disabled frames add none.
  EXPECT_EQ(Marks("tick").size(), 3u);
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
  runner->SetEnabled(true);
  RoutineHandle h = runner->StartRoutine(Forever(runner));
  Step();
  runner->StopRoutine(h);
  runner->StopRoutine(h);  // stale handle: no effect
  Step();
  // 3 from before, one from the new start and one from its single frame; enabling did not bring
  // the old routine back.
  EXPECT_EQ(Marks("tick").size(), 5u);
  runner->StartRoutine(Forever(runner));
  Destroy(&runner->sceneObject());
  // Both pointers are cleared before the steps, as the system would otherwise go on marking
  // through a destroyed component.
  runner = nullptr;
  engine.GetSystem<RenderMark>()->runner = nullptr;
  Step(2);
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALogLine) {
  LogCapture capture;
  runner->StartRoutine(Thrower(runner));
  Step(3);
  EXPECT_EQ(Marks("throwing").size(), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error, "routine failed on purpose"), 1);
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

TEST_F(Routines, InactiveComponentCannotStartOne) {
  LogCapture capture;
  runner->SetEnabled(false);
  RoutineHandle h = runner->StartRoutine(Forever(runner));
  // No handle and no marks: the body did not even run up to its first wait.
  EXPECT_TRUE(h.empty());
  EXPECT_TRUE(runner->marks.empty());
  EXPECT_EQ(capture.Count(LogLevel::Warning, "routine not started"), 1);
}

namespace {
// Starts its routine from OnCreate, records when its hooks run.
struct StartsInCreate : Runner {
  // Must be set before OnEnable runs, hence through AddComponentWith.
  bool disableInEnable = false;
  RoutineHandle handle;
  void OnCreate() override {
    Mark("create");
    handle = StartRoutine(WaitAndMark(this, 0.04));
  }
  void OnEnable() override {
    Mark("enable");
    if (disableInEnable) SetEnabled(false);
  }
  void OnStart() override { Mark("start"); }
};
}  // namespace

TEST_F(Routines, StartedInCreateBeginsAtTheStartPoint) {
  LogCapture capture;
  auto* c = SceneObject::Create("creator")->AddComponent<StartsInCreate>();
  EXPECT_FALSE(c->handle.empty());
  EXPECT_EQ(c->marks, (std::vector<std::string>{"create@0", "enable@0"})) << "queued, none of it run yet";
  // A queued routine already counts as active.
  EXPECT_EQ(engine.activeRoutineCount(), 1u);
  Step(3);
  // Begins in frame 1 right after OnStart; 0.04 s is two frames, so it resumes in frame 3.
  EXPECT_EQ(c->marks, (std::vector<std::string>{"create@0", "enable@0", "start@1", "begin@1", "after seconds@3"}));
  EXPECT_EQ(capture.Count(LogLevel::Warning, "routine not started"), 0);
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

TEST_F(Routines, StartedInCreateIsStoppedLikeAnyOther) {
  // Disabled before its start: stopped with the component, never run.
  auto* disabled = SceneObject::Create("disabled")->AddComponentWith<StartsInCreate>([](StartsInCreate& c) {
    c.disableInEnable = true;
  });
  // Stopped by its handle before it began.
  auto* stopped = SceneObject::Create("stopped")->AddComponent<StartsInCreate>();
  stopped->StopRoutine(stopped->handle);
  // Its object destroyed before the start point.
  auto* destroyed = SceneObject::Create("destroyed")->AddComponent<StartsInCreate>();
  Destroy(&destroyed->sceneObject());
  Step(5);
  EXPECT_TRUE(Marks("begin").empty());
  EXPECT_EQ(disabled->marks, (std::vector<std::string>{"create@0", "enable@0"}));
  // Stopping the routine leaves the component itself alone: it still starts.
  EXPECT_EQ(stopped->marks, (std::vector<std::string>{"create@0", "enable@0", "start@1"}));
  EXPECT_EQ(engine.activeRoutineCount(), 0u);
  // Enabled again later: the component starts, its old routine is gone for good.
  disabled->disableInEnable = false;
  disabled->SetEnabled(true);
  Step(5);
  // Enabled after frame 5, started in frame 6; the absent begin mark shows that the routine stayed
  // stopped.
  EXPECT_EQ(disabled->marks, (std::vector<std::string>{"create@0", "enable@0", "enable@5", "start@6"}));
}
