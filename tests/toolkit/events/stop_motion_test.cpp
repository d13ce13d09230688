#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "events/TweenExt.hpp"
#include "events/TweenManualTime.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::SceneObject;

using StopMotion = korrin_test::EngineTest;

TEST_F(StopMotion, LazyInitMakesOneHiddenClockThatSurvivesLoads) {
  engine.SetSceneList({{"a", nullptr}, {"b", nullptr}});
  engine.LoadSceneNow(0);
  EXPECT_FALSE(TweenManualTime::instance.alive());
  TweenExt::UseStopMotion(TweenExt::Tween(*SceneObject::Create("x"), 0.0f, 1.0f));
  ASSERT_TRUE(TweenManualTime::instance.alive());
  SceneObject& clock = TweenManualTime::instance->sceneObject();
  EXPECT_EQ(clock.name(), "~TweenManualTime");
  EXPECT_TRUE(clock.isStatic);
  EXPECT_TRUE(clock.survivesSceneLoads());
  korrin::Ref<TweenManualTime> first = TweenManualTime::instance;
  TweenManualTime::LazyInit();
  korrin::Scenes::Load(1);
  Step();
  EXPECT_EQ(TweenManualTime::instance, first);
  std::vector<TweenManualTime*> all;
  korrin::FindAllOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(StopMotion, SecondClockRemovesItselfAndLazyInitMakesNoOther) {
  TweenManualTime::LazyInit();
  korrin::Ref<TweenManualTime> first = TweenManualTime::instance;
  SceneObject* placed = SceneObject::Create("placed");
  korrin::Ref<TweenManualTime> second = placed->AddComponent<TweenManualTime>();
  Step();
  EXPECT_FALSE(second.alive()) << "the component went";
  EXPECT_FALSE(placed->markedForDestroy()) << "its object stays";
  TweenManualTime::LazyInit();
  std::vector<TweenManualTime*> all;
  korrin::FindAllOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_EQ(TweenManualTime::instance, first);
}

// A stop-motion tween gains exactly 0.1 s of tween time per 0.1 s of real time, in one update,
// and stands still in between, whatever the time scale.
TEST_F(StopMotion, StepsOfATenthOnceATenth) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(testing::Message() << "time scale " << scale);
    korrin::Time::SetTimeScale(scale);
    SceneObject* go = SceneObject::Create("flipbook");
    float value = 0;
    korrin::TweenDescr d = TweenExt::UseStopMotion(TweenExt::Tween(*go, 0.0f, 10.0f).setDuration(10));
    d.setOnUpdate([&](float v) { value = v; });

    std::vector<float> changes;  // tween time gained at each frame that changed it
    float last = 0;
    int framesBetween = 0;
    std::vector<int> gaps;
    for (int frame = 0; frame < 100; ++frame) {  // 2 s of real time at 50 frames a second
      Step();
      if (value != last) {
        changes.push_back(value - last);
        gaps.push_back(framesBetween);
        framesBetween = 0;
        last = value;
      } else {
        ++framesBetween;
      }
    }
    ASSERT_GE(changes.size(), 19u);
    ASSERT_LE(changes.size(), 20u);
    for (float step : changes) EXPECT_NEAR(step, 0.1f, 1e-4f);
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_EQ(gaps[i], 4) << "one step every fifth frame";
    korrin::Destroy(go);
    Step();
  }
}

// After a long frame, or frames not run while the app was suspended, the clock takes one step for
// the gap and goes on at the next grid point: never steps in successive frames, never a burst of
// catch-up steps.
TEST_F(StopMotion, NoCatchUpBurstAfterAGap) {
  struct Case {
    float scale;
    double gap;  // real time of the one long frame
  };
  for (Case c : {Case{1, 0.35}, Case{1, 5}, Case{0, 0.35}, Case{0, 5}}) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.scale << ", gap " << c.gap);
    korrin::Time::SetTimeScale(c.scale);
    SceneObject* go = SceneObject::Create("flipbook");
    float value = 0;
    korrin::TweenDescr d = TweenExt::UseStopMotion(TweenExt::Tween(*go, 0.0f, 100.0f).setDuration(100));
    d.setOnUpdate([&](float v) { value = v; });
    Step(12);  // past the first steps: on the grid's cadence

    std::vector<int> stepFrames;  // frames, counted from the long one, whose update took a step
    float last = value;
    for (int frame = 0; frame <= 60; ++frame) {
      Step(1, frame == 0 ? c.gap : kFrame);
      if (value != last) {
        EXPECT_NEAR(value - last, 0.1f, 1e-4f) << "one step at a time, at frame " << frame;
        stepFrames.push_back(frame);
        last = value;
      }
    }
    ASSERT_GE(stepFrames.size(), 12u);
    EXPECT_LE(stepFrames.front(), 1) << "the gap's step comes at once";
    for (size_t i = 1; i < stepFrames.size(); ++i)
      EXPECT_GE(stepFrames[i] - stepFrames[i - 1], 2) << "no catch-up burst after frame " << stepFrames[i - 1];
    EXPECT_LE(stepFrames.size(), 13u) << "1.2 s after the gap: one step a tenth, plus the gap's own";
    // Back on the grid: (a step already due when the long frame came,) the gap's step, the next
    // grid point, then every fifth frame.
    for (size_t i = 3; i < stepFrames.size(); ++i) EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], 5);
    korrin::Destroy(go);
    Step();
  }
}

}  // namespace
