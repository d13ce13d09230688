// Transform starters: moves, rotations, scales; start values taken when the tween begins; the
// immediate update; colour value tweens' layout.
#include "tween_fixture.hpp"

using namespace korrin;
using korrin_test::ExpectVec;
using korrin_test::TweenTest;

class TweenTransforms : public TweenTest {};

TEST_F(TweenTransforms, MovesWorldLocalAndAxes) {
  Transform& parent = Tf("parent");
  parent.SetPosition({0, 10, 0});
  Transform& t = SceneObject::CreateChild(parent, "child")->transform();
  t.SetLocalPosition({1, 2, 3});
  Tweens::move(t, {4, 4, 4}, 0.25f);
  Frames(8);
  ExpectVec(t.position(), {2.5f, 8, 3.5f});  // halfway from (1, 12, 3)
  Frames(8);
  ExpectVec(t.position(), {4, 4, 4}, 0);
  Tweens::moveLocal(t, {0, 0, 0}, 0.25f);
  Frames(16);
  ExpectVec(t.localPosition(), {0, 0, 0}, 0);
  Tweens::moveX(t, 3, 0.25f);
  Tweens::moveLocalZ(t, -2, 0.25f);
  Frames(16);
  ExpectVec(t.position(), {3, 10, -2}, 1e-6f);
}

TEST_F(TweenTransforms, StartTakenWhenTheTweenBeginsTargetAtCall) {
  Transform& t = Tf();
  t.SetPosition({2, 0, 0});
  Tweens::move(t, {2, 1, 0}, 0.25f).setDelay(0.25f);
  Frames(8);
  t.SetPosition({0, 0, 5});  // moved by something else during the delay
  Frames(8 + 8);
  ExpectVec(t.position(), {1, 0.5f, 2.5f});  // halfway from where it was when it began
  Frames(8);
  ExpectVec(t.position(), {2, 1, 0}, 0);
}

TEST_F(TweenTransforms, RotateTakesTheShortWayPerAxis) {
  Transform& t = Tf();
  t.SetEulerAngles({0, 350, 0});
  Tweens::rotate(t, {0, 10, 0}, 0.25f);
  Frames(8);
  EXPECT_NEAR(Quat::Angle(t.rotation(), Quat::Euler(0, 0, 0)), 0.0f, 0.05f);  // through 0, not 180
  Frames(8);
  EXPECT_NEAR(Quat::Angle(t.rotation(), Quat::Euler(0, 10, 0)), 0.0f, 0.01f);
}

TEST_F(TweenTransforms, RotateSingleAxisKeepsTheOthers) {
  Transform& t = Tf();
  t.SetLocalEulerAngles({10, 20, 30});
  Tweens::rotateLocalY(t, 80, 0.25f);
  Frames(16);
  EXPECT_NEAR(Quat::Angle(t.localRotation(), Quat::Euler(10, 80, 30)), 0.0f, 0.01f);
  Tweens::rotateZ(t, 0, 0.25f);
  Frames(16);
  EXPECT_NEAR(Quat::Angle(t.rotation(), Quat::Euler(10, 80, 0)), 0.0f, 0.01f);
}

TEST_F(TweenTransforms, RotateAroundWorldAndLocalAxis) {
  Transform& a = Tf("a");
  Transform& b = Tf("b");
  a.SetEulerAngles({0, 90, 0});
  b.SetEulerAngles({0, 90, 0});
  Tweens::rotateAround(a, {1, 0, 0}, 90, 0.25f);       // world x
  Tweens::rotateAroundLocal(b, {1, 0, 0}, 90, 0.25f);  // its own x, which is world -z
  Frames(16);
  EXPECT_NEAR(Quat::Angle(a.rotation(), Quat::AngleAxis(90, {1, 0, 0}) * Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
  EXPECT_NEAR(Quat::Angle(b.rotation(), Quat::Euler(0, 90, 0) * Quat::AngleAxis(90, {1, 0, 0})), 0.0f, 0.01f);
  // Several turns: a full 720 degrees ends where it started, passing the half turn on the way.
  Transform& c = Tf("c");
  bool passedHalf = false;
  Tweens::rotateAroundLocal(c, {0, 2, 0}, 720, 0.25f).setOnUpdate([&](float angle) {
    if (angle > 170 && angle < 190) passedHalf = Quat::Angle(c.rotation(), Quat::Euler(0, 180, 0)) < 12;
  });
  Frames(16);
  EXPECT_TRUE(passedHalf);
  EXPECT_NEAR(Quat::Angle(c.rotation(), Quat::identity()), 0.0f, 0.01f);
}

TEST_F(TweenTransforms, ScaleWholeAndAxis) {
  Transform& t = Tf();
  Tweens::scale(t, {2, 3, 4}, 0.25f);
  Frames(16);
  ExpectVec(t.localScale(), {2, 3, 4}, 0);
  Tweens::scaleY(t, 1, 0.25f).setEase(TweenEase::OutBack);
  Frames(16);
  ExpectVec(t.localScale(), {2, 1, 4}, 0);
}

TEST_F(TweenTransforms, SetTargetDrivesAnotherTransform) {
  Transform& a = Tf("a");
  Transform& b = Tf("b");
  Tweens::move(a, {1, 1, 1}, 0.25f).setTarget(b);
  Frames(16);
  ExpectVec(a.position(), {0, 0, 0}, 0);
  ExpectVec(b.position(), {1, 1, 1}, 0);
}

// The immediate update applies the state for the elapsed time within the call.
TEST_F(TweenTransforms, UpdateNowAppliesAtOnce) {
  Transform& t = Tf();
  float seen = -1;
  TweenDescr d = Tweens::move(t, {8, 0, 0}, 1.0f).setOnUpdate([&](Vec3 v) { seen = v.x; });
  d.setElapsed(0.5f).updateNow();
  ExpectVec(t.position(), {4, 0, 0}, 0);
  EXPECT_EQ(seen, 4.0f);
  d.setFrom(Vec3{2, 0, 0}).setElapsed(0).updateNow();  // a start set before it began is kept
  ExpectVec(t.position(), {2, 0, 0}, 0);
  d.setElapsed(1.5f).updateNow();  // past the end: shown at the end, finishes on the next update
  ExpectVec(t.position(), {8, 0, 0}, 0);
  EXPECT_TRUE(d.alive());
  Frames(1);
  EXPECT_FALSE(d.alive());
}

TEST_F(TweenTransforms, DurationAndValuesReadableAndWritable) {
  Transform& t = Tf();
  TweenDescr d = Tweens::move(t, {1, 0, 0}, 1.0f);
  EXPECT_EQ(d.duration(), 1.0f);
  Frames(16);
  d.setDuration(0.5f);  // changed while running: the same elapsed time is now halfway
  Frames(1);
  EXPECT_NEAR(t.position().x, 17.0f / 32, 1e-6);
  ExpectVec(d.to(), {1, 0, 0}, 0);
  d.setTo(Vec3{0, 2, 0});
  d.setFrom(Vec3{0, 0, 0});
  Frames(15);
  ExpectVec(t.position(), {0, 2, 0}, 0);
}

// Colour value tweens keep the progress in x and the alpha in y; red, green and blue run between
// the stored colours.
TEST_F(TweenTransforms, ColourValueLayout) {
  SceneObject* o = Obj();
  std::vector<Color> seen;
  TweenDescr d = Tweens::value(*o, Color{1, 0, 0, 0.5f}, Color{0, 0, 1, 1}, 0.25f).setOnUpdate([&](Color c) {
    seen.push_back(c);
  });
  ExpectVec(d.from(), {0, 0.5f, 0}, 0);
  ExpectVec(d.to(), {1, 1, 0}, 0);
  // Starting the alpha elsewhere is a write of the stored start: (0, alpha, 0).
  d.setFrom(Vec3{0, 0.2f, 0});
  Frames(16);
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_NEAR(seen.front().a, 0.2f + 0.8f / 16, 1e-6);
  EXPECT_NEAR(seen[7].r, 0.5f, 1e-6);
  EXPECT_NEAR(seen[7].b, 0.5f, 1e-6);
  EXPECT_NEAR(seen[7].a, 0.6f, 1e-6);
  EXPECT_EQ(seen.back(), (Color{0, 0, 1, 1}));
}

// An alpha-only colour tween: the colour stays, the alpha runs from the given start.
TEST_F(TweenTransforms, ColourAlphaFromRange) {
  std::vector<Color> seen;
  TweenDescr d = Tweens::value(*Obj(), Color{1, 0, 0, 0.5f}, Color{1, 0, 0, 1}, 1.0f).setOnUpdate([&](Color c) {
    seen.push_back(c);
  });
  d.setFrom(Vec3{0, 0.2f, 0});
  Frames(64);
  EXPECT_NEAR(seen.front().a, 0.2f, 0.02f);
  EXPECT_EQ(seen.back(), (Color{1, 0, 0, 1}));
  d = Tweens::value(*Obj(), Color::white(), Color::black(), 1.0f).setFromColor(Color{0, 1, 0, 0});
  EXPECT_EQ(d.fromColor(), (Color{0, 1, 0, 0}));
  ExpectVec(d.from(), {0, 0, 0}, 0);
  EXPECT_EQ(d.toColor(), Color::black());
}
