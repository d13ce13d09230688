/*
 * Drives a swipe detector through fake axes and an input window through stepped frames of 0.02 s.
 * A push away from rest is turned into a single unit-length direction sent to the OnDelta
 * receivers, and both axes must return to zero before another can follow. The buffer side raises
 * hasBuffer and lets a tween lower it again when its window runs out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input/InputBuffer.hpp"
#include "input/SwipeWrapper.hpp"
#include "korrin/core/time.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"

using namespace korrin;
using GameInput::InputBuffer;
using GameInput::SwipeWrapper;

class Swipes : public korrin_test::EngineTest {
 protected:
  Swipes() {
    swipe = SceneObject::Create("swipe")->AddComponentWith<SwipeWrapper>([this](SwipeWrapper& s) {
      s.OnDelta.push_back([this](Vec2 d) { got.push_back(d); });
    });
  }
  SwipeWrapper* swipe;
  std::vector<Vec2> got;
};

TEST_F(Swipes, OnePushIsOneSwipeAndTheNextNeedsRestFirst) {
  input.SetAxis("Horizontal", 1);
  Step(10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].x, 1);
  EXPECT_FLOAT_EQ(got[0].y, 0);
  input.SetAxis("Vertical", -1);  // still pushed on one axis: no new swipe
  Step(3);
  EXPECT_EQ(got.size(), 1u);
  input.SetAxis("Horizontal", 0);
  input.SetAxis("Vertical", 0);
  Step();
  EXPECT_FALSE(swipe->axisInputing);
  // Even a weak push is reported at full length: -0.3 on one axis becomes -1.
  input.SetAxis("Horizontal", -0.3f);
  Step();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FLOAT_EQ(got[1].x, -1);
}

TEST_F(Swipes, DiagonalIsNormalised) {
  input.SetAxis("Horizontal", 0.5f);
  input.SetAxis("Vertical", 0.5f);
  Step();
  // The length of (0.5, 0.5) is 0.7071, so each component becomes 0.5 / 0.7071 = 0.7071.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x, 0.70710678f, 1e-6);
  EXPECT_NEAR(got[0].y, 0.70710678f, 1e-6);
  EXPECT_NEAR(swipe->swipeVector.x, 0.70710678f, 1e-6);
}

TEST_F(Swipes, DisabledWrapperEmitsNothingEvenWhenInjected) {
  swipe->OnDeltaVec({0, 1});
  EXPECT_EQ(got.size(), 1u);  // injected while enabled
  swipe->SetEnabled(false);
  swipe->OnDeltaVec({0, 1});
  input.SetAxis("Horizontal", 1);
  Step(2);
  EXPECT_EQ(got.size(), 1u);
  swipe->OnDelta.clear();  // no receivers: nothing to call
  // The axis is still held, so the next frame detects it and sets axisInputing although nobody is
  // listening.
  swipe->SetEnabled(true);
  Step();
  EXPECT_TRUE(swipe->axisInputing);
}

class Buffer : public korrin_test::EngineTest {
 protected:
  InputBuffer* buffer = SceneObject::Create("buffer")->AddComponent<InputBuffer>();
};

TEST_F(Buffer, EveryStartRestartsTheWholeWindowInRealTime) {
  // A scale of 0 would freeze a timer that ran on scaled time, so the second pass proves the
  // window uses real time.
  for (float scale : {1.0f, 0.0f}) {
    Time::SetTimeScale(scale);
    buffer->StartBuffer();
    Step(15);  // 0.3 s
    buffer->StartBuffer();
    EXPECT_TRUE(buffer->hasBuffer);
    // The restart came 0.3 s in, so this point is 0.48 s into the new window and the next check is
    // at 0.52 s; the end lies between them.
    Step(24);  // 0.78 s after the first call
    EXPECT_TRUE(buffer->hasBuffer) << "scale " << scale;
    Step(2);  // 0.82 s
    EXPECT_FALSE(buffer->hasBuffer) << "scale " << scale;
    EXPECT_FALSE(buffer->bufferTween.isTweening());
  }
  Time::SetTimeScale(1);
}

TEST_F(Buffer, ResetClearsAtOnceAndStopsTheTimer) {
  buffer->StartBuffer();
  TweenID timer = buffer->bufferTween;
  buffer->ResetBuffer();
  EXPECT_FALSE(buffer->hasBuffer);
  EXPECT_FALSE(Tweens::isTweening(timer));
  buffer->StartBuffer();
  Step(10);
  EXPECT_TRUE(buffer->hasBuffer);  // the old timer cannot clear the new window
}
