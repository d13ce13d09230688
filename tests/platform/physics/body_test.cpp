// Rigid bodies: gravity, freeze flags, forces in each mode, kinematic moves, write-back, copies and
// the Bullet objects behind components.
#include <cmath>

#include "korrin/core/log.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class Bodies : public PhysicsTest {};

TEST_F(Bodies, FallUnderGravityAndWriteTheirPoseBack) {
  RigidBody* b = BoxBody("crate", {0, 10, 0});
  RigidBody* floating = BoxBody("floating", {5, 10, 0});
  floating->SetUseGravity(false);
  RunFor(1.0);
  // Fifty steps of 0.02 s, velocity first: 9.81 * 0.02^2 * (50 * 51 / 2) = 5.0 m.
  EXPECT_NEAR(b->transform().position().y, 10 - 5.003f, 1e-3f);
  EXPECT_NEAR(b->velocity().y, -9.81f, 1e-3f);
  EXPECT_TRUE(Near(b->position(), b->transform().position(), 1e-6f));
  EXPECT_TRUE(Near(floating->transform().position(), {5, 10, 0}, 1e-6f));
  Physics::SetGravity({0, 0, 9.81f});
  floating->SetUseGravity(true);
  RunFor(1.0);
  EXPECT_NEAR(floating->transform().position().z, 5.003f, 1e-3f);
}

TEST_F(Bodies, ATumblingBoxTurnsItsTransform) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  RigidBody* b = BoxBody("crate", {0, 3, 0});
  b->transform().SetRotation(Quat::Euler(20, 0, 35));
  RunFor(3.0);
  // Settled flat on a face: its up axis lines up with one of the world axes.
  const Vec3 up = b->transform().up();
  const float flat = std::max({std::fabs(up.x), std::fabs(up.y), std::fabs(up.z)});
  EXPECT_GT(flat, 0.999f);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(b->rotation() == b->transform().rotation());
}

TEST_F(Bodies, FrozenBlockUnfrozenFliesAndFalls) {
  RigidBody* b = BoxBody("block", {0, 1, 0});
  b->SetConstraints(BodyConstraints::FreezeAll);
  RunFor(3.0);
  EXPECT_TRUE(Near(b->transform().position(), {0, 1, 0}, 1e-6f)) << "frozen in the air";
  // Forces on a frozen body do nothing.
  b->AddForce({0, 20, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_TRUE(Near(b->transform().position(), {0, 1, 0}, 1e-6f));
  // Released the game's way: freeze flags cleared, a velocity change up, a torque impulse about -x.
  b->SetConstraints(BodyConstraints::None);
  b->AddForce({0, 20, 0}, ForceMode::VelocityChange);
  b->AddTorque(Vec3::left() * 10000, ForceMode::Impulse);
  EXPECT_NEAR(b->velocity().y, 20, 1e-4f);
  EXPECT_NEAR(b->angularVelocity().Magnitude(), b->maxAngularVelocity(), 1e-3f) << "capped";
  EXPECT_LT(b->angularVelocity().x, 0);
  float peak = 0;
  const Quat start = b->transform().rotation();
  for (int i = 0; i < 150; ++i) {  // 3 s
    Step();
    peak = std::max(peak, b->transform().position().y);
  }
  // v^2 / 2g = 20.4 m above the start, give or take the discrete steps.
  EXPECT_NEAR(peak, 1 + 20.4f, 0.3f);
  EXPECT_GT(Quat::Angle(start, b->transform().rotation()), 10.0f) << "it tumbles";
  RunFor(2.0);
  EXPECT_LT(b->transform().position().y, 0) << "and falls back past where it started";
}

// A frozen body is asleep after every step, moved by code or not; it still carries what lands on
// it, and what rests on it follows when code lowers it.
TEST_F(Bodies, AFrozenBodySleepsAtOnceYetHoldsAndWakesWhatRestsOnIt) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  RigidBody* block = BoxBody("block", {0, 2, 0});
  block->SetConstraints(BodyConstraints::FreezeAll);
  RigidBody* crate = BoxBody("crate", {0, 4, 0});
  Step();
  EXPECT_TRUE(block->IsSleeping());
  EXPECT_FALSE(crate->IsSleeping());
  RunFor(3.0);
  EXPECT_NEAR(crate->transform().position().y, 3, 0.02f) << "landed on the block";
  EXPECT_TRUE(crate->IsSleeping()) << "and settled";
  // Lowered a centimetre a frame down to the floor, as a tween moves a block.
  for (int i = 1; i <= 150; ++i) {
    block->transform().SetPosition({0, 2 - 0.01f * i, 0});
    Step();
    ASSERT_TRUE(block->IsSleeping()) << i;
  }
  RunFor(1.0);
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.02f) << "it followed the block down";
  EXPECT_TRUE(Near(block->transform().position(), {0, 0.5f, 0}, 1e-6f));
}

struct FlagCase {
  uint32_t flags;
  Vec3 moves;   // which position axes a velocity change (1, 1, 1) may move
  Vec3 spins;   // which rotation axes an angular velocity change (1, 1, 1) may turn
};

TEST_F(Bodies, FreezeFlagsLockTheirAxes) {
  const FlagCase cases[] = {
      {0, {1, 1, 1}, {1, 1, 1}},   {2, {0, 1, 1}, {1, 1, 1}},   {4, {1, 0, 1}, {1, 1, 1}},
      {8, {1, 1, 0}, {1, 1, 1}},   {16, {1, 1, 1}, {0, 1, 1}},  {32, {1, 1, 1}, {1, 0, 1}},
      {64, {1, 1, 1}, {1, 1, 0}},  {14, {0, 0, 0}, {1, 1, 1}},  {112, {1, 1, 1}, {0, 0, 0}},
      {126, {0, 0, 0}, {0, 0, 0}}, {2 | 64, {0, 1, 1}, {1, 1, 0}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.flags);
    RigidBody* b = BoxBody("body", {0, 0, 0});
    b->SetUseGravity(false);
    b->SetConstraints(c.flags);
    EXPECT_EQ(static_cast<uint32_t>(b->constraints()), c.flags);
    b->AddForce({1, 1, 1}, ForceMode::VelocityChange);
    b->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
    EXPECT_TRUE(Near(b->velocity(), c.moves, 1e-6f));
    EXPECT_TRUE(Near(b->angularVelocity(), c.spins, 1e-6f));
    Step();
    const Vec3 p = b->transform().position();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i] != 0, c.moves[i] != 0) << "axis " << i;
    Destroy(&b->sceneObject());
    Step();
  }
}

TEST_F(Bodies, ConstraintFlagsRoundTrip) {
  RigidBody* b = BoxBody("block", {0, 0, 0});
  b->SetConstraints(BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotationZ);
  // Freeze: read the flags, set all; unfreeze with what was read restores them.
  const BodyConstraints saved = b->constraints();
  b->SetConstraints(BodyConstraints::FreezeAll);
  EXPECT_EQ(static_cast<uint32_t>(b->constraints()), 126u);
  b->SetConstraints(saved);
  EXPECT_EQ(static_cast<uint32_t>(b->constraints()), 4u | 64u);
  b->SetConstraints(BodyConstraints::None);
  EXPECT_EQ(static_cast<uint32_t>(b->constraints()), 0u);
  // Out of the world the flags are kept and apply when the body enters.
  b->sceneObject().SetActive(false);
  b->SetConstraints(126u);
  b->sceneObject().SetActive(true);
  RunFor(0.5);
  EXPECT_TRUE(Near(b->transform().position(), Vec3::zero(), 1e-6f));
  // Bits that are no freeze flag are dropped, with a line naming the body.
  LogCapture capture;
  b->SetConstraints(1u | 128u | 2u);
  EXPECT_EQ(static_cast<uint32_t>(b->constraints()), 2u);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "RigidBody on 'block'"), 1);
}

struct ModeCase {
  ForceMode mode;
  float linear;   // velocity after one step from a force of 10 along z, mass 2
  float angular;  // angular velocity after one step from a torque of 1 about z
};

TEST_F(Bodies, ForceModes) {
  // Unit box of mass 2: inertia m (1 + 1) / 12 = 1/3 about each axis.
  const ModeCase cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f, 3.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f, 1.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2, 3.0f},
      {ForceMode::VelocityChange, 10.0f, 1.0f},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody* b = BoxBody("body", {0, 0, 0}, Vec3::one(), 2);
    b->SetUseGravity(false);
    b->SetAngularDrag(0);
    b->AddForce({0, 0, 10}, c.mode);
    b->AddTorque({0, 0, 1}, c.mode);
    Step();
    EXPECT_NEAR(b->velocity().z, c.linear, 1e-4f);
    EXPECT_NEAR(b->angularVelocity().z, c.angular, 1e-4f);
    // Continuous modes act for one step only.
    Step();
    EXPECT_NEAR(b->velocity().z, c.linear, 1e-4f);
    Destroy(&b->sceneObject());
    Step();
  }
}

TEST_F(Bodies, ForceAtAPointAlsoTurns) {
  RigidBody* b = BoxBody("body", {0, 0, 0}, Vec3::one(), 2);
  b->SetUseGravity(false);
  b->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(b->velocity().z, 0.5f, 1e-5f);
  // Torque (1, 0, 0) x (0, 0, 1) = (0, -1, 0); inertia 1/3.
  EXPECT_NEAR(b->angularVelocity().y, -3.0f, 1e-4f);
}

TEST_F(Bodies, DragSlowsExponentially) {
  RigidBody* b = BoxBody("body", {0, 0, 0});
  b->SetUseGravity(false);
  b->SetDrag(1);
  b->SetVelocity({10, 0, 0});
  RunFor(1.0);
  EXPECT_NEAR(b->velocity().x, 10 * std::exp(-1.0f), 0.01f);
}

TEST_F(Bodies, KinematicMoveArrivesWithinTheNextStepAndPushes) {
  SceneObject* pusherObject = Box("pusher", {0, 0.5f, 0}, {1, 1, 1});
  RigidBody* pusher = pusherObject->AddComponent<RigidBody>();
  pusher->SetKinematic(true);
  Box("floor", {0, -0.5f, 0}, {40, 1, 40});
  RigidBody* crate = BoxBody("crate", {2, 0.5f, 0});
  RunFor(0.5);
  for (int i = 1; i <= 50; ++i) {
    pusher->MovePosition({0.05f * i, 0.5f, 0});
    EXPECT_TRUE(Near(pusher->position(), {0.05f * i, 0.5f, 0}, 1e-6f)) << "the target shows at once";
    Step();
    ASSERT_TRUE(Near(pusherObject->transform().position(), {0.05f * i, 0.5f, 0}, 1e-5f)) << i;
  }
  EXPECT_NEAR(pusher->velocity().x, 2.5f, 1e-3f) << "0.05 m per 0.02 s step";
  EXPECT_GT(crate->transform().position().x, 2.4f) << "pushed out of the way";
  // Forces do not act on a kinematic body.
  pusher->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_TRUE(Near(pusherObject->transform().position(), {2.5f, 0.5f, 0}, 1e-5f));
}

TEST_F(Bodies, MovedByCodeIsPlacedThereAndKeepsItsVelocity) {
  RigidBody* b = BoxBody("body", {0, 0, 0});
  b->SetUseGravity(false);
  b->SetVelocity({1, 0, 0});
  Step();
  b->transform().SetPosition({10, 5, 0});
  Step();
  EXPECT_TRUE(Near(b->transform().position(), {10.02f, 5, 0}, 1e-5f));
  EXPECT_NEAR(b->velocity().x, 1, 1e-6f);
  b->MovePosition({-3, 0, 0});
  Step();
  EXPECT_TRUE(Near(b->transform().position(), {-3 + 0.02f, 0, 0}, 1e-5f));
}

TEST_F(Bodies, SettingsApplyInAndOutOfTheWorld) {
  RigidBody* b = BoxBody("body", {0, 0, 0});
  b->sceneObject().SetActive(false);
  b->SetUseGravity(false);
  b->SetVelocity({0, 0, 2});
  b->AddForce({0, 0, 1}, ForceMode::VelocityChange);
  EXPECT_FALSE(b->inWorld());
  EXPECT_TRUE(Near(b->velocity(), {0, 0, 3}, 1e-6f));
  b->sceneObject().SetActive(true);
  EXPECT_TRUE(b->inWorld());
  RunFor(1.0);
  EXPECT_NEAR(b->transform().position().z, 3, 1e-3f);
  // Disabled, the body leaves and its collider stays as a static one.
  BoxCollider* box = b->GetComponent<BoxCollider>();
  EXPECT_EQ(box->attachedRigidBody(), b);
  b->SetEnabled(false);
  EXPECT_EQ(box->attachedRigidBody(), nullptr);
  EXPECT_TRUE(box->inWorld());
  const Vec3 at = b->transform().position();
  RunFor(0.5);
  EXPECT_TRUE(Near(b->transform().position(), at, 1e-6f));
  // Back on, it goes on with the velocity it had.
  b->SetEnabled(true);
  EXPECT_EQ(box->attachedRigidBody(), b);
  RunFor(1.0);
  EXPECT_NEAR(b->transform().position().z - at.z, 3, 1e-3f);
}

TEST_F(Bodies, BadSettingsAreRefusedWithTheField) {
  LogCapture capture;
  RigidBody* b = BoxBody("Heavy Crate", {0, 0, 0}, Vec3::one(), 3);
  b->SetMass(-1);
  b->SetMass(std::nanf(""));
  b->SetDrag(-0.5f);
  EXPECT_EQ(b->mass(), 3);
  EXPECT_EQ(b->drag(), 0);
  EXPECT_EQ(capture.Count(LogLevel::Error, "RigidBody on 'Heavy Crate': mass"), 2);
  EXPECT_EQ(capture.Count(LogLevel::Error, "drag must be"), 1);
  b->GetComponent<BoxCollider>()->SetSize({1, -2, 1});
  EXPECT_EQ(capture.Count(LogLevel::Error, "size.y must be"), 1);
  EXPECT_TRUE(Near(b->GetComponent<BoxCollider>()->size(), Vec3::one(), 0));
}

TEST_F(Bodies, SeveralCollidersMakeOneBody) {
  SceneObject* o = SceneObject::Create("dumbbell");
  o->transform().SetPosition({0, 5, 0});
  RigidBody* b = o->AddComponent<RigidBody>();
  SphereCollider* left = o->AddComponent<SphereCollider>(0.5f, Vec3{-1, 0, 0});
  SphereCollider* right = o->AddComponent<SphereCollider>(0.5f, Vec3{1, 0, 0});
  EXPECT_EQ(world().collisionObjectCount(), 1) << "one compound";
  EXPECT_EQ(left->attachedRigidBody(), b);
  EXPECT_EQ(right->attachedRigidBody(), b);
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  RunFor(2.0);
  // Resting on both balls: level, centre one radius up.
  EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(Near(left->ClosestPoint({-1, -5, 0}), {-1, 0, 0}, 0.03f));
  right->SetEnabled(false);
  EXPECT_EQ(world().collisionObjectCount(), 2) << "the body and the floor";
  EXPECT_EQ(right->attachedRigidBody(), nullptr);
  EXPECT_FALSE(right->inWorld());
}

class BulletObjects : public PhysicsTest {};

TEST_F(BulletObjects, CopiesGetTheirOwn) {
  SceneObject* tmpl = engine.CreateTemplate("crate template");
  tmpl->AddComponent<BoxCollider>();
  tmpl->AddComponent<RigidBody>()->SetMass(4);
  SceneObject* copies[3];
  for (int i = 0; i < 3; ++i) copies[i] = Instantiate(*tmpl, {3.0f * i, 10, 0}, Quat::identity());
  EXPECT_EQ(world().collisionObjectCount(), 3) << "the template holds none";
  copies[1]->GetComponent<RigidBody>()->SetUseGravity(false);
  RunFor(1.0);
  EXPECT_LT(copies[0]->transform().position().y, 6);
  EXPECT_NEAR(copies[1]->transform().position().y, 10, 1e-6f);
  EXPECT_LT(copies[2]->transform().position().y, 6);
  EXPECT_EQ(copies[2]->GetComponent<RigidBody>()->mass(), 4);
  // A copy of a live object too.
  SceneObject* again = Instantiate(*copies[0]);
  EXPECT_EQ(world().collisionObjectCount(), 4);
  EXPECT_NE(again->GetComponent<BoxCollider>()->attachedRigidBody(), copies[0]->GetComponent<RigidBody>());
}

TEST_F(BulletObjects, LeaveWithTheirComponents) {
  SceneObject* a = Box("a", {0, 0, 0}, {1, 1, 1});
  SceneObject* b = Box("b", {3, 0, 0}, {1, 1, 1});
  SceneObject* c = Box("c", {6, 0, 0}, {1, 1, 1});
  RigidBody* body = c->AddComponent<RigidBody>();
  EXPECT_EQ(world().collisionObjectCount(), 3);
  Destroy(a->GetComponent<BoxCollider>());
  EXPECT_EQ(world().collisionObjectCount(), 3) << "until the end of the frame";
  Step();
  EXPECT_EQ(world().collisionObjectCount(), 2);
  DestroyNow(b);
  EXPECT_EQ(world().collisionObjectCount(), 1);
  DestroyNow(body);  // its collider stays, static
  EXPECT_EQ(world().collisionObjectCount(), 1);
  EXPECT_EQ(c->GetComponent<BoxCollider>()->attachedRigidBody(), nullptr);
  c->SetActive(false);
  EXPECT_EQ(world().collisionObjectCount(), 0);
  c->SetActive(true);
  EXPECT_EQ(world().collisionObjectCount(), 1);
  // A scene load takes everything with it.
  engine.SetSceneList({{"empty", nullptr}});
  engine.LoadSceneNow(0);
  EXPECT_EQ(world().collisionObjectCount(), 0);
}

TEST_F(BulletObjects, TwoEnginesInARowShareNothing) {
  Box("here", {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(world().collisionObjectCount(), 1);
  {
    korrin::Engine inner;
    EXPECT_EQ(Physics::World().collisionObjectCount(), 0);
    SceneObject::Create("there")->AddComponent<SphereCollider>();
    EXPECT_EQ(Physics::World().collisionObjectCount(), 1);
  }
  EXPECT_EQ(world().collisionObjectCount(), 1);
  CastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 10));
}

}  // namespace
}  // namespace physics_test
