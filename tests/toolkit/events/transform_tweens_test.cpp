/*
 * Starts transform and value tweens through TweenExt, runs simulated frames and compares the
 * outcome with values worked out by hand. Each test gets a fresh mover object from the fixture,
 * and a tween's effect is read after Step or RunFor has advanced the clock. Runs are a little
 * longer than the tween, such as 1.1 s for the default 1 s, so that the end value has been
 * written. Tests with a parent object tell world from local coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "events/TweenExt.hpp"
#include "korrin/core/time.hpp"
#include "korrin_test/engine_fixture.hpp"

namespace {

using korrin::Quat;
using korrin::SceneObject;
using korrin::TweenDescr;
using korrin::Vec2;
using korrin::Vec3;

void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// EngineTest is constructed before this class, so the constructor can already create scene
// objects. Both pointers are borrowed: nothing here deletes the object or its transform.
class TransformTweens : public korrin_test::EngineTest {
 protected:
  TransformTweens() {
    go = SceneObject::Create("mover");
    tf = &go->transform();
  }
  SceneObject* go = nullptr;
  korrin::Transform* tf = nullptr;
};

TEST_F(TransformTweens, RelativeTargetIsFixedWhenCalled) {
  tf->SetPosition({2, 0, 0});
  // The target is {2, 1, 0}, the position at this call plus the offset. Had it been taken when the
  // delay ended, the move would finish at {-7, 5, 9}.
  TweenExt::TweenPosBy(*tf, {0, 1, 0}, 1).setDelay(2);
  RunFor(1);
  tf->SetPosition({-7, 4, 9});  // moved during the delay
  RunFor(3);
  ExpectVec(tf->position(), {2, 1, 0});
}

TEST_F(TransformTweens, SingleComponentRelativeTargets) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  tf->SetParent(&parent->transform(), false);
  tf->SetLocalPosition({1, 2, 3});
  // The world start is {11, 2, 3}: x goes to 12, and local z goes from 3 to 0. The two tweens
  // overlap, so each must write its own axis and leave the other's alone.
  TweenExt::TweenPosByX(*tf, 1);
  TweenExt::TweenLocalPosByZ(*tf, -3);
  RunFor(1.1);
  ExpectVec(tf->position(), {12, 2, 0});
  // Adds to the local position the first pair left, {2, 2, 0}, which gives {3, 3, 1}.
  TweenExt::TweenLocalPosBy(*tf, {1, 1, 1});
  RunFor(1.1);
  ExpectVec(tf->localPosition(), {3, 3, 1});
}

TEST_F(TransformTweens, FlatTargetKeepsTheDepth) {
  tf->SetPosition({0, 0, 5});
  // A Vec2 target leaves z to the transform: 5 stays 5 instead of becoming 0.
  TweenExt::TweenPos(*tf, Vec2{3, 4});
  RunFor(1.1);
  ExpectVec(tf->position(), {3, 4, 5});
}

TEST_F(TransformTweens, DefaultDurations) {
  EXPECT_FLOAT_EQ(TweenExt::TweenPos(*tf, Vec3{1, 0, 0}).duration(), 1);
  EXPECT_FLOAT_EQ(TweenExt::TweenScale(*tf, Vec3{2, 2, 2}).duration(), 1);
  EXPECT_FLOAT_EQ(TweenExt::TweenAngleY(*tf, 90).duration(), 1);
  EXPECT_FLOAT_EQ(TweenExt::LeanRotateAround(*tf, Vec3::up(), 90).duration(), 1);

  // The ten free value tweens last 0.5 s.
  korrin::Component& c = *tf;
  // Index 0 to 4 start from a component, 5 to 9 from the object itself. A lone Vec2 is a pair of
  // floats, from x to y, not a 2D target.
  std::vector<TweenDescr> values = {
      TweenExt::Tween(c, Vec2{0, 1}),
      TweenExt::Tween(c, 0.0f, 1.0f),
      TweenExt::Tween(c, korrin::Color::red(), korrin::Color::blue()),
      TweenExt::Tween(c, Vec3{}, Vec3{1, 1, 1}),
      TweenExt::Tween(c, Vec2{}, Vec2{1, 1}),
      TweenExt::Tween(*go, Vec2{0, 1}),
      TweenExt::Tween(*go, 0.0f, 1.0f),
      TweenExt::Tween(*go, korrin::Color::red(), korrin::Color::blue()),
      TweenExt::Tween(*go, Vec3{}, Vec3{1, 1, 1}),
      TweenExt::Tween(*go, Vec2{}, Vec2{1, 1}),
  };
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_FLOAT_EQ(values[i].duration(), 0.5f) << "overload " << i;
    EXPECT_EQ(values[i].owner(), go) << "overload " << i;
  }
}

TEST_F(TransformTweens, FreeValueTweenHandsItsValueToTheCallback) {
  std::vector<float> seen;
  TweenExt::Tween(*go, Vec2{2, 4}).setOnUpdate([&](float v) { seen.push_back(v); });
  RunFor(0.6);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back(), 4);
  EXPECT_GT(seen.front(), 2);
  Vec2 last;
  // Two Vec2 arguments tween a 2D value, so the callback takes a Vec2 to match.
  TweenExt::Tween(*go, Vec2{0, 0}, Vec2{2, -2}).setDuration(0.1f).setOnUpdate([&](Vec2 v) { last = v; });
  RunFor(0.2);
  EXPECT_EQ(last, (Vec2{2, -2}));
}

TEST_F(TransformTweens, JumpLandsAtItsStartHeight) {
  tf->SetPosition({0, 1, 0});
  // The target's y of 9 is ignored: with height 3 the jump peaks at 1 + 3 = 4 and lands back on 1.
  korrin::TweenSequence seq = TweenExt::LeanJump(*tf, {4, 9, -2}, 3, 2);
  EXPECT_TRUE(seq.alive());
  float highest = tf->position().y;
  float highestAt = 0;
  while (korrin::Time::time() < 2.2f) {
    Step();
    if (tf->position().y > highest) {
      highest = tf->position().y;
      highestAt = korrin::Time::time();
    }
    // At half time x must still be short of 4: the sideways move takes the full 2 s, not just the
    // rise.
    if (korrin::Time::time() < 0.999f) {
      EXPECT_LT(tf->position().x, 4);
    }
  }
  ExpectVec(tf->position(), {4, 1, -2});
  EXPECT_NEAR(highest, 4, 1e-3f) << "apex: start height plus height";
  EXPECT_NEAR(highestAt, 1, 0.021f) << "rises for half the time";
}

TEST_F(TransformTweens, DirectSettersTouchOneComponent) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({0, 10, 0});
  tf->SetParent(&parent->transform(), false);
  tf->SetLocalPosition({1.25f, 2.5f, 3.75f});
  TweenExt::SetLocalPosY(*tf, -8);
  EXPECT_EQ(tf->localPosition().x, 1.25f);
  EXPECT_EQ(tf->localPosition().y, -8);
  EXPECT_EQ(tf->localPosition().z, 3.75f);
  // World y 0 under a parent at y 10 is local y 0 - 10 = -10.
  TweenExt::SetPosY(*tf, 0);
  EXPECT_FLOAT_EQ(tf->localPosition().y, -10);
  TweenExt::SetPosX(*tf, 7);
  TweenExt::SetPosZ(*tf, 8);
  ExpectVec(tf->position(), {7, 0, 8});
  TweenExt::SetLocalPosX(*tf, 0);
  TweenExt::SetLocalPosZ(*tf, 0);
  ExpectVec(tf->localPosition(), {0, -10, 0});
}

TEST_F(TransformTweens, TurnsAndScales) {
  TweenExt::TweenAngle(*tf, {0, 90, 0});
  TweenExt::TweenScaleX(*tf, 3);
  RunFor(1.1);
  EXPECT_EQ(tf->rotation(), Quat::Euler(0, 90, 0));
  ExpectVec(tf->localScale(), {3, 1, 1});

  // The turn is added to the present yaw: 90 + 450 = 540 degrees, which is the same rotation as
  // 180.
  TweenExt::LeanRotateAround(*tf, Vec3::up(), 360 + 90, 0.5f);
  RunFor(0.6);
  EXPECT_EQ(tf->rotation(), Quat::Euler(0, 180, 0));
  TweenExt::TweenScale(*tf, {1, 2, 1}, 0.5f);
  TweenExt::TweenAngleLocal(*tf, {0, 0, 45}, 0.5f);
  RunFor(0.6);
  ExpectVec(tf->localScale(), {1, 2, 1});
  EXPECT_EQ(tf->localRotation(), Quat::Euler(0, 0, 45));
}

TEST_F(TransformTweens, PathsEndOnTheirLastPoint) {
  const std::vector<Vec3> points{{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
  TweenExt::TweenPos(*tf, std::span<const Vec3>(points));
  RunFor(1.1);
  ExpectVec(tf->position(), {3, 0, 0});
  TweenExt::LeanMoveSpline(*tf, std::span<const Vec3>(points));
  RunFor(1.1);
  ExpectVec(tf->position(), {3, 0, 0});
  TweenExt::TweenLocalPos(*tf, korrin::SplinePath{{3, 0, 0}, {0, 5, 0}});
  RunFor(1.1);
  ExpectVec(tf->localPosition(), {0, 5, 0});
}

// Each follow member on its own property: it converges on the target, tracks it while it moves,
// and settles on it again once it stops; it runs until cancelled.
TEST_F(TransformTweens, FollowsConvergeAndTrackAMovingTarget) {
  using korrin::FollowProperty;
  using korrin::Transform;
  // read and write must use the same property that start follows, so that one loop can drive and
  // measure every row.
  struct Row {
    const char* name;
    std::function<TweenDescr(Transform& follower, Transform& target)> start;
    std::function<float(const Transform&)> read;
    std::function<void(Transform&, float)> write;
    float lag;  // how far behind a target moving at one unit a second it may stay
  };
  const Row rows[] = {
      {"damp, position", [](Transform& f, Transform& t) { return TweenExt::FollowDamp(f, t, FollowProperty::Position); },
       [](const Transform& t) { return t.position().x; }, [](Transform& t, float v) { t.SetPosition({v, 0, 0}); },
       0.25f},
      {"linear, world y",
       [](Transform& f, Transform& t) { return TweenExt::FollowLinear(f, t, FollowProperty::PositionY, 4); },
       [](const Transform& t) { return t.position().y; }, [](Transform& t, float v) { t.SetPosition({0, v, 0}); },
       0.01f},
      {"spring, scale",
       [](Transform& f, Transform& t) { return TweenExt::FollowSpring(f, t, FollowProperty::Scale, 0.3f); },
       [](const Transform& t) { return t.localScale().x; },
       [](Transform& t, float v) { t.SetLocalScale({v, v, v}); }, 0.2f},
      {"bounce out, local x",
       [](Transform& f, Transform& t) { return TweenExt::FollowBounceOut(f, t, FollowProperty::LocalX, 0.3f); },
       [](const Transform& t) { return t.localPosition().x; },
       [](Transform& t, float v) { t.SetLocalPosition({v, 0, 0}); }, 0.2f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* follower = SceneObject::Create("follower");
    SceneObject* target = SceneObject::Create("target");
    row.write(target->transform(), 5);
    const float from = row.read(follower->transform());
    TweenDescr f = row.start(follower->transform(), target->transform());
    EXPECT_GT(f.duration(), 1e30f);
    RunFor(3);
    EXPECT_NEAR(row.read(follower->transform()), 5, 0.02f) << "from " << from;
    // The target moves on at one unit a second for two seconds.
    float worst = 0;
    // 0.02 per frame of 0.02 s is one unit a second, taking the target from 5 to 7.
    for (int frame = 1; frame <= 100; ++frame) {
      row.write(target->transform(), 5 + frame * 0.02f);
      Step();
      // Lag is measured in the second half, after the follower has had a second to pick up speed.
      if (frame > 50) worst = std::max(worst, std::fabs(row.read(follower->transform()) - (5 + frame * 0.02f)));
    }
    EXPECT_LT(worst, row.lag) << "kept up with the moving target";
    RunFor(3);
    EXPECT_NEAR(row.read(follower->transform()), 7, 0.02f) << "settled where the target stopped";
    EXPECT_TRUE(f.alive());
    f.cancel();
    // A follower still running would be drawn from 7 towards 0 in the next half second.
    row.write(target->transform(), 0);
    RunFor(0.5);
    EXPECT_NEAR(row.read(follower->transform()), 7, 1e-5f) << "cancelled: it follows no more";
    korrin::Destroy(follower);
    korrin::Destroy(target);
  }
}

}  // namespace

#include "korrin/render/renderer.hpp"

namespace {

TEST_F(TransformTweens, ColourOfTheRenderersMaterial) {
  auto* r = go->AddComponent<korrin::MeshRenderer>();
  r->material().SetColor(korrin::Color{0.2f, 0.4f, 0.6f, 1});
  // With no colour argument this reads the material's colour, so no tween may be left running.
  EXPECT_EQ(TweenExt::LeanColor(*tf), (korrin::Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(korrin::Tweens::tweensRunning(), 0) << "starts nothing";
  // No renderer means no colour to return, and the call throws instead of giving a default.
  SceneObject* bare = SceneObject::Create("bare");
  EXPECT_THROW(TweenExt::LeanColor(bare->transform()), korrin::MissingReference);
}

}  // namespace
