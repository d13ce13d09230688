// The touch hint: press, hold and release timings, the ring's values, and the hide that a new
// press cancels. Frames of 0.02 s; a time is checked one frame either side of when it falls due.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "korrin_test/engine_fixture.hpp"
#include "pointer_fixture.hpp"

namespace {

using korrin::Color;
using korrin::Vec2;
using korrin::Vec3;
using scene_test::PointerScene;

void ExpectColor(Color got, Color want, const char* when) {
  EXPECT_NEAR(got.r, want.r, 1e-3f) << when;
  EXPECT_NEAR(got.g, want.g, 1e-3f) << when;
  EXPECT_NEAR(got.b, want.b, 1e-3f) << when;
  EXPECT_NEAR(got.a, want.a, 1e-3f) << when;
}

class PointerHint : public korrin_test::EngineTest {
 protected:
  PointerHint() {
    scene.Build();
    Step();
  }
  ~PointerHint() override { korrin::Screen::Reset(); }

  void Hold(Vec2 at, int frames = 1) {
    input.SetPointer(at, true);
    Step(frames);
  }
  void Lift(int frames = 1) {
    input.SetPointer(input_at, false);
    Step(frames);
  }
  Vec3 Finger() const { return scene.finger->transform().localPosition(); }

  Vec2 input_at{300, 400};
  PointerScene scene;
};

TEST_F(PointerHint, PartsStayAsTheSceneLeftThemUntilTheFirstPress) {
  scene.ring->SetActive(false);
  Step(10);
  EXPECT_FALSE(scene.ring->activeSelf());
  EXPECT_TRUE(scene.finger->activeSelf());
  EXPECT_EQ(scene.hint->fingerFaceLocalPos, PointerScene::kFingerRest);
  Hold(input_at);
  EXPECT_TRUE(scene.PartsShown());
}

TEST_F(PointerHint, PressJumpsThereAndStartsTheRingAndThePress) {
  scene.ringImage->SetStrokeWidth(3);
  scene.ringImage->SetFalloffDistance(1);
  Hold(input_at);
  const Vec3 p = scene.hint->transform().position();
  EXPECT_EQ((Vec2{p.x, p.y}), input_at);
  // The start values are applied in the frame of the press.
  EXPECT_FLOAT_EQ(scene.ringImage->strokeWidth(), 75);
  EXPECT_FLOAT_EQ(scene.ringImage->falloffDistance(), 26);
  ExpectColor(scene.ringImage->color(), PointerScene::kStart, "at the press");
  EXPECT_EQ(Finger(), PointerScene::kFingerRest);

  Hold(input_at, 2);  // 0.04 s: the press is under way, the ring's colour still waits
  EXPECT_GT((Finger() - PointerScene::kFingerRest).Magnitude(), 1.0f);
  ExpectColor(scene.ringImage->color(), PointerScene::kStart, "during the colour's delay");
  Hold(input_at, 2);  // 0.08 s: pressed down onto the shadow, the grow nearly done
  EXPECT_EQ(Finger(), PointerScene::kShadow);
  Hold(input_at, 3);  // 0.14 s: stroke and fall-off arrived, colour halfway-ish
  EXPECT_FLOAT_EQ(scene.ringImage->strokeWidth(), 5);
  EXPECT_FLOAT_EQ(scene.ringImage->falloffDistance(), 50);
  Hold(input_at, 4);  // 0.22 s: colour arrived
  ExpectColor(scene.ringImage->color(), PointerScene::kMid, "after the grow");
}

TEST_F(PointerHint, ReleaseReturnsTheFingerFadesTheRingAndHidesAfterwards) {
  Hold(input_at, 15);
  Lift();  // the release frame: tweens start, nothing moves yet
  ExpectColor(scene.ringImage->color(), PointerScene::kMid, "at the release");
  EXPECT_EQ(Finger(), PointerScene::kShadow);
  Lift(2);  // 0.04 s after: the finger still waits
  EXPECT_EQ(Finger(), PointerScene::kShadow);
  Lift(2);  // 0.08 s: returning, the stroke nearly thinned
  const Vec3 f = Finger();
  EXPECT_NE(f, PointerScene::kShadow);
  EXPECT_NE(f, PointerScene::kFingerRest);
  Lift(2);  // 0.12 s: thinned to growStrokeEnd
  EXPECT_FLOAT_EQ(scene.ringImage->strokeWidth(), 0);
  Lift(6);  // 0.24 s: faded
  ExpectColor(scene.ringImage->color(), PointerScene::kEnd, "faded");
  Lift(2);  // 0.28 s: back at rest
  EXPECT_EQ(Finger(), PointerScene::kFingerRest);
  Lift(28);  // 0.84 s
  EXPECT_TRUE(scene.PartsShown());
  Lift(3);  // 0.9 s
  EXPECT_TRUE(scene.PartsHidden());
}

// A press in one frame and the release in the next.
TEST_F(PointerHint, ATapHidesThePartsOnceTheReturnAndTheWaitAreOver) {
  Hold(input_at);
  EXPECT_FLOAT_EQ(scene.ringImage->strokeWidth(), 75);
  Lift();
  Lift(2);  // the return waits clickDownDuration
  EXPECT_EQ(Finger(), PointerScene::kFingerRest);
  Lift(40);  // 0.84 s after the release
  EXPECT_TRUE(scene.PartsShown());
  Lift(3);  // 0.9 s
  EXPECT_TRUE(scene.PartsHidden());
}

TEST_F(PointerHint, APressWithinTheHideDelayKeepsTheHintUp) {
  Hold(input_at, 5);
  Lift(25);  // 0.5 s after the release: the hide is pending
  ASSERT_TRUE(scene.PartsShown());
  Hold({700, 900}, 5);
  Lift(1);
  Lift(30);  // 0.62 s after the second release, 1.22 s after the first
  EXPECT_TRUE(scene.PartsShown());
  Lift(15);  // 0.9 s after the second release
  EXPECT_TRUE(scene.PartsHidden());
  // A hidden hint comes back on the next press.
  Hold(input_at);
  EXPECT_TRUE(scene.PartsShown());
}

TEST_F(PointerHint, HoldingStillAfterAJumpArrivesSmoothlyWithoutOvershoot) {
  Hold({100, 100});
  const Vec2 target{600, 1300};
  float lastDistance = 1e9f;
  float firstStep = 0;
  for (int i = 0; i < 40; ++i) {
    Hold(target);
    const Vec3 p = scene.hint->transform().position();
    const float d = (Vec2{p.x, p.y} - target).Magnitude();
    EXPECT_LE(p.x, target.x + 1e-3f) << "frame " << i;
    EXPECT_LE(p.y, target.y + 1e-3f) << "frame " << i;
    EXPECT_LT(d, lastDistance + 1e-4f) << "frame " << i;
    if (i == 0) firstStep = 1300 - d;
    lastDistance = d;
  }
  EXPECT_GT(firstStep, 1.0f);
  EXPECT_LT(firstStep, 1000.0f) << "no glide: it jumped";
  EXPECT_LT(lastDistance, 1.0f);
}

// A fast drag leaves the smoothing with a velocity; the next press jumps the hint to its pointer
// and, held still there, the hint stays put instead of being carried off by the old velocity.
TEST_F(PointerHint, APressStartsTheGlideFromRest) {
  Hold({100, 900});
  for (int i = 1; i <= 5; ++i) Hold({100.0f + 150.0f * static_cast<float>(i), 900});
  ASSERT_GT(scene.hint->mouseVelocity.Magnitude(), 1000.0f);
  Lift();
  const Vec2 tap{400, 300};
  Hold(tap);
  float worst = 0;
  for (int i = 0; i < 10; ++i) {
    Hold(tap);
    const Vec3 p = scene.hint->transform().position();
    worst = std::max(worst, (Vec2{p.x, p.y} - tap).Magnitude());
  }
  EXPECT_LT(worst, 1e-3f);
}

}  // namespace
