/*
 * Checks the stretch, position and rotation tween components by playing them through simulated
 * frames and comparing the resulting transform with worked values. A component is configured as it
 * is added, gets its first active frame from Step or RunFor, and is then driven through calls such
 * as Play, Skip and Cancel. That first frame matters: the stretch records its rest scale there,
 * while position and rotation start playing by themselves. Tests that turn play mode off turn it
 * on again before they end or run more frames.
 */
#include <gtest/gtest.h>

#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/TweenComponents.hpp"

using namespace korrin;
using Mode = StretchTween::Axis;

namespace {
// The label names the moment being checked, which tells apart several calls in one test that
// expect the same vector.
void ExpectVec(Vec3 got, Vec3 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}
}  // namespace

class TweenComponents : public korrin_test::EngineTest {
 protected:
  // Builds a stretch that is ready for Play. The scale is set before Step because that frame
  // records it as the rest scale; setting it later would leave the component working from the
  // wrong base. The linear ease replaces whatever the component would use by default.
  TweenStretch* Stretch(Vec3 scale, TweenStretch::Type type, TweenStretch::Axis3 axis, TweenStretch::AxisLock lock,
                        float a, float b) {
    SceneObject* o = SceneObject::Create("stretch");
    o->transform().SetLocalScale(scale);
    auto* s = o->AddComponentWith<TweenStretch>([&](TweenStretch& c) {
      c.type = type;
      c.stretchAxis = axis;
      c.lockAxis = lock;
      // The mode is worked out by hand here because the editing hooks that normally derive it from
      // stretch and lock do nothing while the game runs.
      c.tweenAxis = TweenStretch::UpdateTweenAxis(axis, lock);
      c.a = a;
      c.b = b;
      c.easeType = TweenEase::Linear;
    });
    Step();  // first active: the rest scale is captured
    return s;
  }
};

TEST(TweenStretchAxes, ModeTableAndEditingHooks) {
  using A = TweenStretch::Axis3;
  using L = TweenStretch::AxisLock;
  struct Case {
    A stretch;
    L lock;
    Mode mode;
  };
  // With no lock, or a lock on the stretched axis itself, the mode is that single axis. Otherwise
  // the stretched axis comes first and the axis that is neither stretched nor locked comes second:
  // stretch X with lock Y gives XZ.
  for (Case c : {Case{A::X, L::X, Mode::X}, Case{A::X, L::Y, Mode::XZ}, Case{A::X, L::Z, Mode::XY},
                 Case{A::X, L::NONE, Mode::X}, Case{A::Y, L::X, Mode::YZ}, Case{A::Y, L::Y, Mode::Y},
                 Case{A::Y, L::Z, Mode::YX}, Case{A::Y, L::NONE, Mode::Y}, Case{A::Z, L::X, Mode::ZY},
                 Case{A::Z, L::Y, Mode::ZX}, Case{A::Z, L::Z, Mode::Z}, Case{A::Z, L::NONE, Mode::Z}}) {
    EXPECT_EQ(TweenStretch::UpdateTweenAxis(c.stretch, c.lock), c.mode)
        << static_cast<int>(c.stretch) << "/" << static_cast<int>(c.lock);
  }
}

TEST_F(TweenComponents, EditingHooksWorkOnlyOutsidePlay) {
  auto* s = SceneObject::Create("s")->AddComponent<TweenStretch>();
  s->lockAxis = TweenStretch::AxisLock::X;  // same axis as the stretch
  s->OnLockAxisChanged();                   // the game runs: nothing
  EXPECT_EQ(s->stretchAxis, TweenStretch::Axis3::X);
  EXPECT_EQ(s->tweenAxis, Mode::NONE);
  Application::SetPlaying(false);
  s->OnLockAxisChanged();
  // The lock on X stays and the stretch gives way to Y. Z is then the only free axis left, hence
  // YZ.
  EXPECT_EQ(s->stretchAxis, TweenStretch::Axis3::Y);
  EXPECT_EQ(s->tweenAxis, Mode::YZ);
  s->stretchAxis = TweenStretch::Axis3::X;  // onto the locked axis: the lock goes
  s->OnStretchAxisChanged();
  // The axis edited last wins: after a stretch edit the lock is dropped, whereas after a lock edit
  // the stretch moves.
  EXPECT_EQ(s->lockAxis, TweenStretch::AxisLock::NONE);
  EXPECT_EQ(s->tweenAxis, Mode::X);
  s->lockAxis = TweenStretch::AxisLock::Z;
  s->stretchAxis = TweenStretch::Axis3::Z;
  s->OnLockAxisChanged();  // from Y or Z the stretch moves to X
  EXPECT_EQ(s->stretchAxis, TweenStretch::Axis3::X);
  EXPECT_EQ(s->tweenAxis, Mode::XY);
  Application::SetPlaying(true);
}

TEST_F(TweenComponents, StretchFromAToBSetsTheStartAtOnceAndTweensBack) {
  using A = TweenStretch::Axis3;
  using L = TweenStretch::AxisLock;
  struct Case {
    L lock;
    Vec3 start;
  };
  // The start factor is 2 on Y and the volume stays 1. Without a lock, X and Z share the change,
  // each 1 / sqrt(2) = 0.7071; with X locked, Z takes all of it and becomes 1 / 2.
  for (Case c : {Case{L::NONE, {0.70710678f, 2, 0.70710678f}}, Case{L::X, {1, 2, 0.5f}}}) {
    auto* s = Stretch({1, 1, 1}, TweenStretch::Type::A_To_B, A::Y, c.lock, 2, 1);
    s->Play();
    // No frame has run since Play, so the start scale must have been set inside the call itself.
    ExpectVec(s->transform().localScale(), c.start, 1e-4f, "start");
    RunFor(1.1);
    ExpectVec(s->transform().localScale(), {1, 1, 1}, 1e-4f, "end");
  }
}

TEST_F(TweenComponents, StretchByBWorksFromTheRestScaleEveryPlay) {
  // By_B multiplies the rest scale: X goes to 2 * 1.5 = 3, and Y and Z to 2 / sqrt(1.5) = 1.633,
  // which keeps the volume at 8. The 3 passed as a plays no part, as the restart at 2 shows.
  auto* s = Stretch({2, 2, 2}, TweenStretch::Type::By_B, TweenStretch::Axis3::X, TweenStretch::AxisLock::NONE, 3, 1.5f);
  s->Play();
  RunFor(1.1);
  ExpectVec(s->transform().localScale(), {3, 1.633f, 1.633f}, 1e-3f, "end");
  // Working from the stretched scale would carry X on towards 4.5.
  s->Play();  // restarts from the rest scale, not from the stretched one
  ExpectVec(s->transform().localScale(), {2, 2, 2}, 1e-4f, "restart");
  RunFor(0.5);
  s->Play();  // the unfinished run is finished first, then reset to rest
  ExpectVec(s->transform().localScale(), {2, 2, 2}, 1e-4f, "replay mid-run");
  RunFor(1.1);
  ExpectVec(s->transform().localScale(), {3, 1.633f, 1.633f}, 1e-3f, "end again");
  // Cancel puts the rest scale back, unlike the position tween, which stays where it was stopped.
  s->Cancel();
  ExpectVec(s->transform().localScale(), {2, 2, 2}, 1e-5f, "cancel");
  EXPECT_FALSE(s->mainTween.isTweening());
}

TEST_F(TweenComponents, StretchTakesDurationEaseAndElasticOvershoot) {
  auto* s = Stretch({1, 1, 1}, TweenStretch::Type::To_B, TweenStretch::Axis3::X, TweenStretch::AxisLock::NONE, 0, 2);
  s->time = 0.4f;
  s->easeType = TweenEase::OutElastic;
  s->Play();
  TweenDescr d = s->mainTween.tween();
  // An empty handle ends the test here, before its duration, ease and overshoot are read.
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d.duration(), 0.4f);
  EXPECT_EQ(d.ease(), TweenEase::OutElastic);
  EXPECT_FLOAT_EQ(d.overshoot(), 2);
  // Skip reaches the end scale without a frame passing: X is 2, the other two are 1 / sqrt(2).
  s->Skip();
  ExpectVec(s->transform().localScale(), {2, 0.70710678f, 0.70710678f}, 1e-4f, "skipped to its end");
}

TEST_F(TweenComponents, StretchWithoutModePlaysAChangelessTween) {
  // Three different scale values make a change on any axis visible, and a factor of 2 would be far
  // outside the tolerance.
  auto* s = Stretch({1, 2, 3}, TweenStretch::Type::By_B, TweenStretch::Axis3::X, TweenStretch::AxisLock::NONE, 3, 2);
  s->tweenAxis = Mode::NONE;
  s->Play();
  RunFor(1.1);
  ExpectVec(s->transform().localScale(), {1, 2, 3}, 1e-6f, "unchanged");
}

TEST_F(TweenComponents, PositionPlayedTwiceEndsTwoUnitsHigher) {
  SceneObject* o = SceneObject::Create("mover");
  o->transform().SetPosition({0, 5, 0});
  auto* p = o->AddComponent<TweenPosition>();
  Step();  // first active: plays once
  // Y starts at 5 and the first run heads for 6. Ending that run at once puts it at 6, and the
  // second run adds one more unit to reach 7. Dropping the first run halfway would lose part of
  // its move.
  p->Play();  // finishes the first run at once, then moves again
  EXPECT_NEAR(o->transform().position().y, 6, 1e-5);
  RunFor(1.1);
  EXPECT_NEAR(o->transform().position().y, 7, 1e-5);
}

TEST_F(TweenComponents, PositionLoopsAndCancelLoopEndsAfterOneMoreCycle) {
  SceneObject* o = SceneObject::Create("mover");
  // One leg lasts 0.5 s, so a full cycle there and back takes 1 s; a ping-pong count of -1 repeats
  // without end.
  auto* p = o->AddComponentWith<TweenPosition>([](TweenPosition& c) {
    c.loop = true;
    c.loopPingPong = -1;
    c.time = 0.5f;
    c.local = true;
  });
  RunFor(3.02);
  EXPECT_TRUE(p->moveTween.isTweening());
  p->CancelLoop();
  // 1.1 s covers a whole cycle of 1 s, so the loop has had time to come back to its start at 0.
  RunFor(1.1);
  EXPECT_FALSE(p->moveTween.isTweening());
  EXPECT_NEAR(o->transform().position().y, 0, 1e-5);  // a ping-pong rests at its start
  p->CancelLoop();  // nothing runs: nothing happens
  p->Play();
  RunFor(0.25);
  // Cancel comes in the middle of a leg, so the height is neither 0 nor the end value, and it must
  // hold for the next second.
  p->Cancel();
  float stopped = o->transform().position().y;
  RunFor(1);
  EXPECT_FLOAT_EQ(o->transform().position().y, stopped);
  EXPECT_GT(stopped, 0.1f);
}

TEST_F(TweenComponents, RotationSpinsAboutTheNormalisedLocalAxisWithoutEnd) {
  SceneObject* o = SceneObject::Create("spinner");
  auto* r = o->AddComponentWith<TweenRotation>([](TweenRotation& c) {
    c.axis = {0, 0, 2};
    c.loopType = TweenRotation::LoopType::Repeat;
    c.loop = -1;
  });
  Step();
  // The axis of length 2 has been scaled to length 1 in the component's own field.
  EXPECT_FLOAT_EQ(r->axis.z, 1);
  // 25 frames of 0.01 s are 0.25 s, and 90 degrees in that time means a full turn each second.
  Step(25, 0.01);  // a quarter turn; started during the first frame, so that frame's delta is not its own
  EXPECT_NEAR(o->transform().localEulerAngles().z, 90, 0.5);
  RunFor(10);
  EXPECT_TRUE(r->spinTween.isTweening());
  EXPECT_NEAR(o->transform().localEulerAngles().x, 0, 1e-3);
}

TEST_F(TweenComponents, RotationWithAZeroAxisRotatesNothing) {
  SceneObject* o = SceneObject::Create("spinner");
  o->AddComponent<TweenRotation>();
  RunFor(1.5);
  Quat q = o->transform().rotation();
  // A zero vector has no direction, and dividing it by its own length would give NaN, which would
  // spread into the rotation.
  EXPECT_TRUE(std::isfinite(q.w));
  EXPECT_NEAR(Quat::Angle(q, Quat::identity()), 0, 1e-4);
}

TEST_F(TweenComponents, PlayDoesNothingOutsideTheGame) {
  SceneObject* o = SceneObject::Create("mover");
  auto* p = o->AddComponent<TweenPosition>();
  Step();
  // Reset ends the run that the first active frame started; otherwise the isTweening check below
  // would see that run instead of one begun by Play.
  p->Reset();
  float y = o->transform().position().y;
  Application::SetPlaying(false);
  p->Play();
  // Play mode returns before the frames run, so a tween started by mistake would get the chance to
  // move the object.
  Application::SetPlaying(true);
  EXPECT_FALSE(p->moveTween.isTweening());
  RunFor(1.1);
  EXPECT_FLOAT_EQ(o->transform().position().y, y);
}
