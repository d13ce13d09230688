/*
 * Runs the spin, look-at and stretch tweens on a single object and compares its transform, or the
 * target a tween reports, with values worked out by hand. Most tests start a tween and let engine
 * time pass slightly beyond its duration before looking. The stretch tests depend on which scale
 * serves as the basis: the one a StretchTween captured when bound, the object's present one, or
 * one handed in.
 */
#include <gtest/gtest.h>

#include "events/TweenExt.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/GameUtil.hpp"
#include "motion/ScaleUtil.hpp"

namespace {

using korrin::Quat;
using korrin::SceneObject;
using korrin::TweenDescr;
using korrin::Vec3;
using Axis = StretchTween::Axis;

void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

class MotionTweens : public korrin_test::EngineTest {
 protected:
  MotionTweens() { tf = &SceneObject::Create("spinner")->transform(); }
  // The angle between two rotations has no sign and lies in 0 to 180, so a turn of 270 degrees
  // reads as 90.
  float Yaw() const { return Quat::Angle(Quat::identity(), tf->rotation()); }
  korrin::Transform* tf = nullptr;
};

TEST_F(MotionTweens, AutoSpinTurnsAtConstantSpeedWithoutEnd) {
  TweenDescr d = GameUtil::AutoSpinY(*tf, 1);
  EXPECT_FLOAT_EQ(d.duration(), 0.8f);
  RunFor(0.2);
  EXPECT_NEAR(Yaw(), 90, 0.5f);
  RunFor(0.2);
  EXPECT_NEAR(Yaw(), 180, 0.5f);
  RunFor(0.4);
  EXPECT_NEAR(Yaw(), 0, 0.5f) << "a whole turn in 0.8 s";
  // One second has now passed, which is 1.0 / 0.8 * 360 = 450 degrees, read as 90: the spin went
  // on into a second turn.
  RunFor(0.2);
  EXPECT_NEAR(Yaw(), 90, 0.5f);
  EXPECT_TRUE(d.alive());
}

TEST_F(MotionTweens, SpinTurnsOnceEasingInAndOut) {
  TweenDescr d = GameUtil::SpinY(*tf, 0.5f);
  RunFor(0.1);
  // A linear turn would have reached 0.1 / 0.8 * 180 = 22.5 degrees by now; the ease must keep it
  // below half of that, 11.25.
  EXPECT_LT(Yaw(), 0.1f / 0.8f * 180 * 0.5f) << "slow start";
  RunFor(0.8);
  EXPECT_NEAR(Yaw(), 180, 0.01f);
  EXPECT_FALSE(d.alive());
  GameUtil::SpinX(*tf, 0.25f);
  RunFor(0.9);
  // The new turn is multiplied on the right, so it applies in the object's own space after the
  // half turn left by SpinY.
  EXPECT_EQ(tf->rotation(), Quat::Euler(0, 180, 0) * Quat::AngleAxis(90, Vec3::right())) << "about its own right axis";
}

TEST_F(MotionTweens, LookAtTurnsInOneSecond) {
  tf->SetPosition({1, 0, 0});
  // The target lies straight behind the object, which faces +z, so the whole turn is 180 degrees
  // and half of it 90.
  TweenDescr d = GameUtil::TweenLookAt(*tf, {1, 0, -5});
  EXPECT_FLOAT_EQ(d.duration(), 1);
  RunFor(0.5);
  EXPECT_NEAR(Yaw(), 90, 1.0f) << "half way by the normalised lerp";
  RunFor(0.6);
  EXPECT_EQ(tf->rotation(), Quat::LookRotation({0, 0, -1}));
}

TEST_F(MotionTweens, StretchTweenToWithALock) {
  StretchTween stretch = StretchTween::LockZ();
  stretch.BindTo(tf->sceneObject());
  TweenDescr d = stretch.TweenToX(0.4f);
  ASSERT_TRUE(d.alive());
  EXPECT_FLOAT_EQ(d.duration(), 1);
  RunFor(1.1);
  // With z locked, y alone makes up for x: 1 / 0.4 = 2.5.
  ExpectVec(tf->localScale(), {0.4f, 2.5f, 1});
}

TEST_F(MotionTweens, StretchTweenByWorksFromTheBoundScale) {
  StretchTween stretch = StretchTween::LockX();
  stretch.BindTo(tf->sceneObject());
  tf->SetLocalScale({3, 3, 3});  // whatever the scale is now
  // The basis is the (1, 1, 1) captured by BindTo, so y goes to 2 and z to 1 / 2. Working from the
  // present scale would give y = 6.
  stretch.TweenByY(2);
  RunFor(1.1);
  ExpectVec(tf->localScale(), {1, 2, 0.5f});
  stretch.TweenByY(2);
  RunFor(1.1);
  SCOPED_TRACE("no compounding");
  ExpectVec(tf->localScale(), {1, 2, 0.5f});
  stretch.TweenByZY(0.5f);
  RunFor(1.1);
  ExpectVec(tf->localScale(), {1, 2, 0.5f});  // z 0.5, y 1 / 0.5 / 1
  stretch.Recover();
  // Recover has to finish within 0.11 s, far sooner than the one-second stretches.
  RunFor(0.11);
  ExpectVec(tf->localScale(), {1, 1, 1});
}

TEST_F(MotionTweens, TwoTweenToInOneFrameShareTheirBasis) {
  tf->SetLocalScale({1, 1, 1});
  StretchTween stretch;
  stretch.BindTo(tf->sceneObject());
  stretch.TweenToX(4);
  // The target is fixed at the call, while the scale is still (1, 1, 1). The delay lets the first
  // tween finish before this one moves the scale, so both are done after 2.1 s.
  TweenDescr second = stretch.TweenToYX(2).setDelay(1.0f);
  EXPECT_EQ(second.to(), (Vec3{0.5f, 2, 1})) << "computed from (1, 1, 1), not from (4, 0.5, 0.5)";
  RunFor(2.1);
  ExpectVec(tf->localScale(), {0.5f, 2, 1});
}

TEST_F(MotionTweens, StretchTweenModes) {
  tf->SetLocalScale({2, 3, 4});
  struct Case {
    const char* name;
    TweenDescr (*start)(StretchTween&);
    Vec3 want;
  };
  // Two-axis modes keep the third axis: ToXZ with 4 gives z = 2 * 4 / 4 = 2 and leaves y at 3.
  // Without a lock the other two axes become equal: ToY with 1.5 gives sqrt(24 / 1.5) = 4 for
  // both. The factor -1 is refused, so that target is the basis itself.
  const Case cases[] = {
      {"ToXZ", [](StretchTween& s) { return s.TweenToXZ(4); }, {4, 3, 2}},
      {"ToZX", [](StretchTween& s) { return s.TweenToZX(8); }, {1, 3, 8}},
      {"ToYZ", [](StretchTween& s) { return s.TweenToYZ(6); }, {2, 6, 2}},
      {"ToZY", [](StretchTween& s) { return s.TweenToZY(2); }, {2, 6, 2}},
      {"ToXY", [](StretchTween& s) { return s.TweenToXY(1); }, {1, 6, 4}},
      {"ToY none", [](StretchTween& s) { return s.TweenToY(1.5f); }, {4, 1.5f, 4}},
      {"ToZ none", [](StretchTween& s) { return s.TweenToZ(24); }, {1, 1, 24}},
      {"ByYX", [](StretchTween& s) { return s.TweenByYX(0.5f); }, {4, 1.5f, 4}},
      {"ByXY", [](StretchTween& s) { return s.TweenByXY(2); }, {4, 1.5f, 4}},
      {"ByXZ", [](StretchTween& s) { return s.TweenByXZ(2); }, {4, 3, 2}},
      {"ByZX", [](StretchTween& s) { return s.TweenByZX(2); }, {1, 3, 8}},
      {"ByYZ", [](StretchTween& s) { return s.TweenByYZ(2); }, {2, 6, 2}},
      {"ByX none", [](StretchTween& s) { return s.TweenByX(3); }, {6, 2, 2}},
      {"ByZ none", [](StretchTween& s) { return s.TweenByZ(-1); }, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tf->SetLocalScale({2, 3, 4});
    StretchTween s;
    s.BindTo(tf->sceneObject());
    ExpectVec(c.start(s).to(), c.want);
  }
}

TEST_F(MotionTweens, UnboundStretchStartsNothing) {
  StretchTween stretch;
  EXPECT_FALSE(stretch.TweenTo(2, Axis::X).alive());
  EXPECT_FALSE(stretch.TweenByXY(2).alive());
  EXPECT_FALSE(stretch.Recover().alive());
  stretch.BindTo(tf->sceneObject());
  stretch.Destroy();
  EXPECT_FALSE(stretch.TweenToX(2).alive());
  // Dead handles alone would not prove it: no tween may be left running in the engine either.
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 0);
}

TEST_F(MotionTweens, StretchHelpersTweenTheTransform) {
  tf->SetLocalScale({2, 3, 4});
  TweenDescr d = ScaleUtil::TweenStretchTo(*tf, 6, Axis::X);
  ExpectVec(d.to(), {6, 2, 2});
  d.cancel();
  ExpectVec(ScaleUtil::TweenStretchTo(*tf, 6, Axis::NONE).to(), {2, 3, 4});
  ExpectVec(ScaleUtil::TweenStretchTo(*tf, 4, Axis::XZ).to(), {4, 3, 2});
  // The basis is the vector passed in, not the object's (2, 3, 4): x = 1 * 4, and y and z are
  // sqrt(1 / 4) = 0.5.
  ExpectVec(ScaleUtil::TweenStretchBy(*tf, {1, 1, 1}, 4, Axis::X).to(), {4, 0.5f, 0.5f});
  ExpectVec(ScaleUtil::TweenStretchBy(*tf, {1, 2, 1}, 0.4f, Axis::XY).to(), {0.4f, 5, 1});
}

}  // namespace
