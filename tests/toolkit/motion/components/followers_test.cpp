/*
 * Checks components that make an object track another one, or track its own movement, by moving
 * transforms by hand and stepping the engine. FollowPosition starts tweens for the chosen axes and
 * keeps their ids, so tests can ask whether a set is running; the rotation and heading components
 * work frame by frame instead. LookForward takes its heading from a LastPos on the same object,
 * which measures movement against a stored position. TransformSaver stands apart: it captures
 * values when added and writes them back on Load.
 */
#include <gtest/gtest.h>

#include "korrin/core/log.hpp"
#include "korrin/core/time.hpp"
#include "korrin/tween/tweens.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "motion/Followers.hpp"

using namespace korrin;
using P = FollowPosition::Property;

namespace {
float AngleBetween(Quat a, Quat b) { return Quat::Angle(a, b); }
}  // namespace

class Followers : public korrin_test::EngineTest {
 protected:
  Transform& Make(const char* name, Vec3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return o->transform();
  }
};

TEST_F(Followers, OnlyTheChosenWorldAxisFollows) {
  Transform& target = Make("target", {5, 8, -3});
  Transform& self = Make("self", {1, 0, 1});
  auto* f = self.sceneObject().AddComponentWith<FollowPosition>([&](FollowPosition& c) {
    c.target = &target;
    c.properties = P::PositionY;
  });
  // The setup callback runs before the component starts, so the follow already exists here without
  // a Step.
  EXPECT_EQ(f->tweenIds().size(), 1u);
  RunFor(3);
  EXPECT_NEAR(self.position().y, 8, 1e-2);
  EXPECT_FLOAT_EQ(self.position().x, 1);
  EXPECT_FLOAT_EQ(self.position().z, 1);
  target.SetPosition({5, -4, 0});  // read live
  RunFor(3);
  EXPECT_NEAR(self.position().y, -4, 1e-2);
}

TEST_F(Followers, AllAxesStartFourFollowsInLocalOrWorldSpace) {
  Transform& parent = Make("parent", {10, 0, 0});
  Transform& target = Make("target", {2, 3, 4});
  SceneObject* child = SceneObject::CreateChild(parent, "child");
  auto* f = child->AddComponentWith<FollowPosition>([&](FollowPosition& c) {
    c.target = &target;
    // All three flags together start four follows, one more than there are axes; the test pins
    // that count.
    c.properties = P::PositionX | P::PositionY | P::PositionZ;
    c.local = true;
    c.followType = FollowPosition::Type::Linear;
    c.moveSpeed = 100;
  });
  EXPECT_TRUE(f->hasAllProperties());
  EXPECT_EQ(f->tweenIds().size(), 4u);
  RunFor(1);
  // Local follows chase the target's local position: the child's local position, not its world one.
  EXPECT_NEAR(child->transform().localPosition().x, 2, 1e-3);
  EXPECT_NEAR(child->transform().position().x, 12, 1e-3);
}

TEST_F(Followers, EachFollowTypeConvergesOnTheTarget) {
  for (auto type : {FollowPosition::Type::Damp, FollowPosition::Type::Linear, FollowPosition::Type::Spring,
                    FollowPosition::Type::BounceOut}) {
    Transform& target = Make("target", {0, 0, 6});
    Transform& self = Make("self", {0, 0, 0});
    self.sceneObject().AddComponentWith<FollowPosition>([&](FollowPosition& c) {
      c.target = &target;
      c.properties = P::PositionZ;
      c.followType = type;
      c.moveSpeed = 10;
    });
    // Long enough for the spring and bounce types to settle; an earlier check could catch them
    // still in motion.
    RunFor(6);
    EXPECT_NEAR(self.position().z, 6, 0.05) << static_cast<int>(type);
  }
}

TEST_F(Followers, EnablingAgainKeepsOneSetAndDisablingDoesNotStopIt) {
  Transform& target = Make("target", {0, 9, 0});
  Transform& self = Make("self", {0, 0, 0});
  auto* f = self.sceneObject().AddComponentWith<FollowPosition>([&](FollowPosition& c) {
    c.target = &target;
    c.properties = P::PositionY | P::PositionX;
  });
  // A copy, so the first set's ids can still be queried after a new set replaces them.
  auto first = f->tweenIds();
  ASSERT_EQ(first.size(), 2u);
  f->SetEnabled(false);
  for (int32_t id : first) EXPECT_TRUE(Tweens::isTweening(id));
  // Enabling stops the running set and starts a new one; two sets would otherwise drive the same
  // axes.
  f->SetEnabled(true);
  for (int32_t id : first) EXPECT_FALSE(Tweens::isTweening(id));
  EXPECT_EQ(f->tweenIds().size(), 2u);
  for (int32_t id : f->tweenIds()) EXPECT_TRUE(Tweens::isTweening(id));
}

TEST_F(Followers, NoTargetOrNotPlayingStartsNothing) {
  Transform& self = Make("self", {0, 0, 0});
  auto* f = self.sceneObject().AddComponentWith<FollowPosition>([](FollowPosition& c) { c.properties = P::PositionX; });
  EXPECT_TRUE(f->tweenIds().empty());
  Transform& target = Make("target", {1, 0, 0});
  f->target = &target;
  // The playing flag is global, so it is set back right after the call under test.
  Application::SetPlaying(false);
  f->Follow();
  Application::SetPlaying(true);
  EXPECT_TRUE(f->tweenIds().empty());
  // The earlier attempts started nothing and do not block a later one; an explicit Follow starts
  // the one chosen axis.
  f->Follow();
  EXPECT_EQ(f->tweenIds().size(), 1u);
}

TEST_F(Followers, FollowRotationSettlesOnTheTargetsOrientationWithTheOffset) {
  Transform& target = Make("target", {0, 0, 0});
  target.SetRotation(Quat::Euler(0, 90, 0));
  Transform& self = Make("self", {0, 0, 0});
  self.sceneObject().AddComponentWith<FollowRotation>([&](FollowRotation& c) {
    c.target = &target;
    c.angleOffset = {0, 30, 0};
  });
  Step();
  // The goal is the target's 90 degrees plus the offset of 30, so 120 about y.
  float early = AngleBetween(self.rotation(), Quat::Euler(0, 120, 0));
  EXPECT_GT(early, 1);  // damped, not a jump
  RunFor(3);
  EXPECT_LT(AngleBetween(self.rotation(), Quat::Euler(0, 120, 0)), 0.5f);
}

TEST_F(Followers, FollowRotationWithoutTargetFailsEachFrameAndTheGameGoesOn) {
  Transform& self = Make("self", {0, 0, 0});
  self.sceneObject().AddComponent<FollowRotation>();
  // Catches the errors so the test can look for the component's name; the frame count then shows
  // that all three frames completed.
  LogCapture logged;
  Step(3);
  EXPECT_GE(logged.Count(LogLevel::Error, "FollowRotation"), 1);
  EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(Followers, LastPosAdvancesOnlyPastTheThreshold) {
  Transform& self = Make("self", {0, 0, 0});
  auto* lp = self.sceneObject().AddComponent<LastPos>();
  Step();
  std::vector<float> deltas;
  std::vector<float> posZ;
  // Each move is 0.004. The delta is measured from the stored position and grows to 0.008 and then
  // 0.012, which is past the threshold, so the position catches up and the next delta is 0.004
  // again.
  for (int i = 1; i <= 6; ++i) {
    self.SetPosition({0, 0, 0.004f * static_cast<float>(i)});
    Step();
    deltas.push_back(lp->delta());
    posZ.push_back(lp->pos.z);
  }
  const float expect[] = {0.004f, 0.008f, 0.012f, 0.004f, 0.008f, 0.012f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(deltas[i], expect[i], 1e-6) << i;
  EXPECT_FLOAT_EQ(posZ[1], 0);
  EXPECT_NEAR(posZ[2], 0.012f, 1e-6);  // every third frame
  EXPECT_NEAR(posZ[5], 0.024f, 1e-6);
}

TEST_F(Followers, LastPosKeepsItsHeadingWhileStillAndResetZeroesTheDirection) {
  Transform& self = Make("self", {0, 0, 0});
  auto* lp = self.sceneObject().AddComponent<LastPos>();
  Step();
  self.SetPosition({1, 0, 0});
  Step();
  EXPECT_TRUE(lp->isMoving());
  Step();  // standing still
  EXPECT_FALSE(lp->isMoving());
  EXPECT_FLOAT_EQ(lp->nonZeroDirection.x, 1);
  self.SetPosition({1, 0, 0.005f});
  // Refreshes the direction against the stored position without moving that position. The
  // direction is the raw offset, 0.005, and not a unit vector.
  lp->UpdateCurrentData();
  EXPECT_FLOAT_EQ(lp->pos.z, 0);  // not moved by the partial update
  EXPECT_NEAR(lp->direction.z, 0.005f, 1e-7);
  // Clears the current movement but leaves nonZeroDirection, the last heading, in place.
  lp->Reset();
  EXPECT_FALSE(lp->isMoving());
  EXPECT_NEAR(lp->nonZeroDirection.z, 0.005f, 1e-7);
}

TEST_F(Followers, LookForwardFacesTheHeadingAndKeepsItWhenStopped) {
  Transform& self = Make("self", {0, 0, 0});
  auto* look = self.sceneObject().AddComponent<LookForward>();
  EXPECT_TRUE(look->lastPos);
  EXPECT_EQ(self.sceneObject().GetComponent<LastPos>(), look->lastPos.get());
  Step();
  for (int i = 1; i <= 30; ++i) {
    self.SetPosition({0.1f * static_cast<float>(i), 0, 0});  // moving along +x
    Step();
  }
  EXPECT_LT(AngleBetween(self.rotation(), Quat::LookRotation({1, 0, 0})), 1);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_LT(AngleBetween(self.rotation(), Quat::LookRotation({1, 0, 0})), 1);
}

TEST_F(Followers, TransformSaverRestoresLocalPositionScaleAndWorldPositionButNotRotation) {
  Transform& parent = Make("parent", {0, 0, 0});
  SceneObject* child = SceneObject::CreateChild(parent, "child");
  Transform& t = child->transform();
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalScale({2, 2, 2});
  auto* saver = child->AddComponentWith<TransformSaver>([](TransformSaver& s) {
    s.types = TransformSaver::Type::Position | TransformSaver::Type::Scale;
  });
  t.SetLocalPosition({9, 9, 9});
  t.SetLocalScale({5, 5, 5});
  t.SetRotation(Quat::Euler(0, 45, 0));
  parent.SetPosition({10, 0, 0});  // the saved local and world values now disagree
  // The saved local x of 1 would put the child at world 11 under the moved parent. Restoring world
  // x 1 needs local 1 - 10 = -9.
  saver->Load();
  EXPECT_NEAR(t.position().x, 1, 1e-5);  // the world position wins
  EXPECT_NEAR(t.localPosition().x, -9, 1e-5);
  EXPECT_FLOAT_EQ(t.localScale().x, 2);
  EXPECT_LT(AngleBetween(t.rotation(), Quat::Euler(0, 45, 0)), 1e-3f);
}
