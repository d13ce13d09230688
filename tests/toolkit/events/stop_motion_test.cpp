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

}  // namespace
