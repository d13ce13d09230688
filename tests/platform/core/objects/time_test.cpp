/*
 * Drives the engine frame by frame with chosen frame lengths and checks how real time becomes
 * scaled time, fixed steps and clock readings. A component counts the callbacks it receives, and
 * the tests compare those counts with the time fed in through Step or RunFor. The last test
 * follows the playing flag over an engine's lifetime.
 */
#include <gtest/gtest.h>

#include "korrin_test/engine_fixture.hpp"

using namespace korrin;

namespace {
struct FixedCounter : Component {
  int fixed = 0;
  int updates = 0;
  float lastFixedDelta = 0;
  void OnFixedUpdate() override {
    ++fixed;
    // Inside a fixed update deltaTime reads as the fixed step, not the frame's length; the table
    // test expects 0.02 here.
    lastFixedDelta = Time::deltaTime();
  }
  void OnUpdate() override { ++updates; }
};
}  // namespace

class FixedStep : public korrin_test::EngineTest {};

struct AccumulationCase {
  float timeScale;
  double frame;
  int expectedFixedSteps;  // over one second of real time
};

TEST_F(FixedStep, AccumulatesScaledTime) {
  // One second at scale 1 holds 1 / 0.02 = 50 steps, and at scale 0.5 it holds 25. Frames of 0.1 s
  // need five steps apiece to get there.
  const AccumulationCase cases[] = {
      {1.0f, 1.0 / 60, 50}, {0.5f, 1.0 / 60, 25}, {0.0f, 1.0 / 60, 0}, {1.0f, 1.0 / 30, 50}, {1.0f, 0.1, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " frame " << c.frame);
    auto* counter = SceneObject::Create("c")->AddComponent<FixedCounter>();
    Time::SetTimeScale(c.timeScale);
    // Time left over from the previous case would otherwise shift this case's step count.
    engine.clock().accumulator = 0;
    RunFor(1.0, c.frame);
    EXPECT_EQ(counter->fixed, c.expectedFixedSteps);
    // The small addend keeps a quotient just under a whole number from being truncated to one
    // less.
    EXPECT_EQ(counter->updates, static_cast<int>(1.0 / c.frame + 1e-9));
    if (c.expectedFixedSteps > 0) {
      EXPECT_FLOAT_EQ(counter->lastFixedDelta, 0.02f);
    }
    DestroyNow(&counter->sceneObject());
  }
}

TEST_F(FixedStep, UnscaledFixedDeltaIsTheSettingWhateverTheScale) {
  Time::SetTimeScale(0.1f);
  Time::SetFixedDeltaTime(0.01f);
  EXPECT_FLOAT_EQ(Time::fixedUnscaledDeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_THROW(Time::SetFixedDeltaTime(0), std::invalid_argument);
}

TEST_F(FixedStep, FrameDeltaIsCappedAndClocksAdvance) {
  Time::SetTimeScale(2);
  Step(1, 1.0);  // a 1 s hitch is capped at 1/3 s
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 3, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), 2.0 / 3, 1e-6);
  // The real-time clock takes the full second; the cap applies to the frame delta and to what is
  // derived from it.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-6);
  EXPECT_NEAR(Time::time(), 2.0 / 3, 1e-6);
  EXPECT_EQ(Time::frameCount(), 1);
}

TEST_F(FixedStep, LongSessionsDoNotDrift) {
  // Ten hours of 60 fps frames: the double clock stays exact to well below a millisecond.
  for (int i = 0; i < 60 * 60 * 60 * 10; ++i) engine.clock().time += 1.0 / 60;
  EXPECT_NEAR(Time::timeAsDouble(), 36000.0, 1e-5);
}

TEST_F(FixedStep, PausedEngineKeepsItsClock) {
  auto* counter = SceneObject::Create("c")->AddComponent<FixedCounter>();
  engine.SetPaused(true);
  Step(10);
  EXPECT_EQ(counter->fixed, 0);
  EXPECT_FLOAT_EQ(Time::time(), 0);
  engine.SetPaused(false);
  Step(1);
  // The ten paused frames were not saved up, or several steps would run at once here.
  EXPECT_EQ(counter->fixed, 1);
}

TEST(Application, PlayingWhileAnEngineRuns) {
  EXPECT_FALSE(Application::isPlaying());
  {
    Engine engine;
    EXPECT_TRUE(Application::isPlaying());
    Application::SetPlaying(false);
    EXPECT_FALSE(Application::isPlaying());
  }
  EXPECT_FALSE(Application::isPlaying());
}
