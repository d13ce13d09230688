// Contact begins: once per start of touching, for both objects, never for colliders out of play.
#include <functional>

#include "korrin/core/log.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// Records every contact begin its object receives.
struct ContactLog : Component {
  // Kept in order of arrival, so contacts[0] is the first begin and contacts[1] the second. The
  // list goes away with its object, so a test that destroys the object has to count outside it.
  std::vector<Contact> contacts;
  std::function<void(const Contact&)> onBegin;
  void OnContactBegin(const Contact& c) override {
    // Stored before the hook runs, so a begin is counted even when the hook throws or destroys an
    // object.
    contacts.push_back(c);
    if (onBegin) onBegin(c);
  }
  int count() const { return static_cast<int>(contacts.size()); }
  int CountWith(const SceneObject* other) const {
    int n = 0;
    for (const Contact& c : contacts) n += c.otherObject() == other;
    return n;
  }
};

class Contacts : public PhysicsTest {
 protected:
  // A block the game's way: a dynamic body with every axis frozen, asleep in the air.
  SceneObject* FrozenBlock(const std::string& name, Vec3 position) {
    RigidBody* b = BoxBody(name, position);
    // With every axis frozen gravity cannot pull the block down, so it stays where it was placed
    // without a floor under it, although its body is dynamic.
    b->SetConstraints(BodyConstraints::FreezeAll);
    b->sceneObject().AddComponent<ContactLog>();
    return &b->sceneObject();
  }
};

TEST_F(Contacts, BallDroppedOnAFloorBeginsOnceForBoth) {
  SceneObject* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  ContactLog* floorLog = floor->AddComponent<ContactLog>();
  SceneObject* ball = Ball("ball", {0, 2, 0}, 0.5f);
  ball->AddComponent<RigidBody>();
  ContactLog* ballLog = ball->AddComponent<ContactLog>();
  RunFor(1.0);  // it lands after about 0.55 s
  // Asserted rather than expected, because contacts[0] is read below and would be out of bounds in
  // an empty list.
  ASSERT_EQ(ballLog->count(), 1);
  ASSERT_EQ(floorLog->count(), 1);
  const Contact& c = ballLog->contacts[0];
  EXPECT_EQ(c.otherObject(), floor);
  EXPECT_EQ(c.thisCollider.get(), ball->GetComponent<SphereCollider>());
  EXPECT_EQ(c.otherCollider(), floor->GetComponent<BoxCollider>());
  EXPECT_FALSE(c.rigidBody) << "the floor is static";
  EXPECT_FALSE(c.trigger);
  // The normal points from the other object towards the one that receives the contact: up for the
  // ball, down for the floor. The relative velocity flips its sign between the two sides in the
  // same way.
  EXPECT_TRUE(Near(c.normal, {0, 1, 0}, 1e-3f));
  EXPECT_NEAR(c.point.y, 0, 0.05f);
  // Falling 1.5 m: about 5.4 m/s downwards relative to the floor.
  EXPECT_LT(c.relativeVelocity.y, -4.5f);
  const Contact& f = floorLog->contacts[0];
  EXPECT_EQ(f.otherObject(), ball);
  EXPECT_EQ(f.rigidBody.get(), ball->GetComponent<RigidBody>());
  EXPECT_TRUE(Near(f.normal, {0, -1, 0}, 1e-3f));
  EXPECT_NEAR(f.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
  // Resting for seconds, asleep at last: no flicker.
  RunFor(4.0);
  EXPECT_EQ(ballLog->count(), 1);
  EXPECT_EQ(floorLog->count(), 1);
  // The pair still counts as touching while the ball sleeps. If sleep dropped the pair, waking up
  // could look like a new touch and send a second begin.
  EXPECT_EQ(world().touchingPairCount(), 1);
  EXPECT_TRUE(ball->GetComponent<RigidBody>()->IsSleeping());
}

// How the mover is driven through the blocks.
enum class Mover { MovedCollider, KinematicByTransform, KinematicByMovePosition };

class ContactsThrough : public Contacts, public ::testing::WithParamInterface<Mover> {
 protected:
  SceneObject* MakeMover(Vec3 at) {
    SceneObject* m = Ball("mover", at, 0.25f);
    // MovedCollider gets no rigid body at all: it is a bare collider whose transform is set from
    // code. The other two movers are kinematic bodies and differ only in how MoveTo drives them.
    if (GetParam() != Mover::MovedCollider) m->AddComponent<RigidBody>()->SetKinematic(true);
    m->AddComponent<ContactLog>();
    return m;
  }
  void MoveTo(SceneObject* m, Vec3 p) {
    if (GetParam() == Mover::KinematicByMovePosition)
      m->GetComponent<RigidBody>()->MovePosition(p);
    else
      m->transform().SetPosition(p);
  }
  // Moves along z in steps of 0.1 m, one per frame.
  void Travel(SceneObject* m, float fromZ, float toZ) {
    // Adding 0.5 before the cast rounds to the nearest count, so a quotient of 59.9999 for a 6 m
    // trip still gives 60 steps. Equal ends give n = 0, and the loop that divides by n is not
    // entered.
    const int n = static_cast<int>(std::fabs(toZ - fromZ) / 0.1f + 0.5f);
    for (int i = 1; i <= n; ++i) {
      // Each position is worked out from the start instead of adding 0.1 repeatedly, so rounding
      // errors do not pile up and the last step lands on toZ.
      MoveTo(m, {0, 0, fromZ + (toZ - fromZ) * static_cast<float>(i) / static_cast<float>(n)});
      Step();
    }
  }
};

TEST_P(ContactsThrough, TouchLeaveTouchBeginsTwice) {
  SceneObject* block = FrozenBlock("block", {0, 0, 3});
  SceneObject* mover = MakeMover({0, 0, 0});
  // The wait matters: the block has to be asleep before the mover arrives, so the test shows that
  // a sleeping body still takes part in new contacts.
  RunFor(3.0);  // the block falls asleep
  ASSERT_TRUE(block->GetComponent<RigidBody>()->IsSleeping());
  auto* blockLog = block->GetComponent<ContactLog>();
  auto* moverLog = mover->GetComponent<ContactLog>();
  // The block fills z = 2.5 to 3.5 and the mover has radius 0.25, so they touch from z = 2.25 to
  // 3.75. At 0.1 m per frame that is about 15 frames in a row, which must give one begin, not one
  // per frame.
  Travel(mover, 0, 6);  // through the block and out
  EXPECT_EQ(blockLog->count(), 1);
  EXPECT_EQ(moverLog->count(), 1);
  EXPECT_EQ(blockLog->CountWith(mover), 1);
  Travel(mover, 6, 0);  // and back through: one more
  EXPECT_EQ(blockLog->count(), 2);
  EXPECT_EQ(moverLog->count(), 2);
  // The frozen block never moved.
  EXPECT_TRUE(Near(block->transform().position(), {0, 0, 3}, 1e-6f));
  // On the way back the mover ran towards -z: relative to the block it moves at -5 m/s.
  EXPECT_NEAR(moverLog->contacts[1].relativeVelocity.z, -5.0f, 0.01f);
  // Coming back from z = 6 the mover meets the face at z = 3.5, so the normal towards it is +z.
  EXPECT_TRUE(Near(moverLog->contacts[1].normal, {0, 0, 1}, 0.05f));
}

TEST_P(ContactsThrough, DisabledCollidersAndObjectsDoNotBegin) {
  SceneObject* off = FrozenBlock("collider off", {0, 0, 2});
  SceneObject* inactive = FrozenBlock("inactive", {0, 0, 4});
  SceneObject* on = FrozenBlock("on", {0, 0, 6});
  // Two ways of being out of play: here only the collider is switched off, on the next line the
  // whole object. The third block stays in play as the control, showing that the same trip does
  // produce a begin.
  off->GetComponent<BoxCollider>()->SetEnabled(false);
  inactive->SetActive(false);
  SceneObject* mover = MakeMover({0, 0, 0});
  Step();
  Travel(mover, 0, 8);
  auto* moverLog = mover->GetComponent<ContactLog>();
  EXPECT_EQ(moverLog->CountWith(off), 0);
  EXPECT_EQ(moverLog->CountWith(inactive), 0);
  EXPECT_EQ(moverLog->CountWith(on), 1);
  EXPECT_EQ(off->GetComponent<ContactLog>()->count(), 0);
  // Switched on while overlapping: that is the start of a touch.
  MoveTo(mover, {0, 0, 2});
  Step();
  // The step before this ran with the mover already at the block's centre and the collider still
  // off. Nothing moves from here on, so the begin can only come from switching the collider on.
  off->GetComponent<BoxCollider>()->SetEnabled(true);
  Step();
  EXPECT_EQ(moverLog->CountWith(off), 1);
}

INSTANTIATE_TEST_SUITE_P(Movers, ContactsThrough,
                         ::testing::Values(Mover::MovedCollider, Mover::KinematicByTransform,
                                           Mover::KinematicByMovePosition),
                         [](const ::testing::TestParamInfo<Mover>& i) {
                           // The returned text becomes part of the test's name, and names must be
                           // unique within the suite. A new Mover needs its own case, since the
                           // default would give it a name already in use.
                           switch (i.param) {
                             case Mover::MovedCollider: return "MovedCollider";
                             case Mover::KinematicByTransform: return "KinematicByTransform";
                             default: return "KinematicByMovePosition";
                           }
                         });

TEST_F(Contacts, ObjectDestroyedDuringTheStepSendsNothingMore) {
  // A moved collider that starts touching three blocks in one step; the first block to hear of it
  // destroys the mover.
  SceneObject* blocks[3] = {FrozenBlock("a", {-0.6f, 0, 2}), FrozenBlock("b", {0, 0, 2}), FrozenBlock("c", {0.6f, 0, 2})};
  SceneObject* mover = Ball("mover", {0, 0, 0}, 0.4f);
  int moverHeard = 0;  // counted outside: the mover's log goes with it
  mover->AddComponent<ContactLog>()->onBegin = [&](const Contact&) { ++moverHeard; };
  int heard = 0;
  for (SceneObject* b : blocks)
    b->GetComponent<ContactLog>()->onBegin = [&, mover](const Contact& c) {
      // The filter is needed because the blocks overlap one another: a reaches x = -0.1 while b
      // starts at x = -0.5. Once Destroy has been called, the mover's pointer is only compared
      // here, not followed.
      if (c.otherObject() == mover) {
        ++heard;
        Destroy(mover);
      }
    };
  Step();
  // The front faces are at z = 1.5 and the mover now reaches z = 1.6. The outer blocks are 0.1
  // away in x and 0.3 in z, about 0.316 in all, which is within the radius of 0.4, so all three
  // are touched at once.
  mover->transform().SetPosition({0, 0, 1.2f});
  Step();
  EXPECT_EQ(heard, 1);
  // Zero or one are both fine: the test leaves open whether the mover hears of the first pair
  // before the block that destroys it.
  EXPECT_LE(moverHeard, 1);
  Step(5);
  EXPECT_EQ(heard, 1);
  // Only the three blocks remain, so the mover's collision object went with it.
  EXPECT_EQ(world().collisionObjectCount(), 3);
}

TEST_F(Contacts, EveryEnabledComponentHearsItAndAFailureStopsOnlyItself) {
  LogCapture capture;
  SceneObject* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject* ball = Ball("Bouncy Ball", {0, 1, 0}, 0.5f);
  ball->AddComponent<RigidBody>();
  ContactLog* failing = ball->AddComponent<ContactLog>();
  failing->onBegin = [](const Contact&) { throw std::runtime_error("boom"); };
  ContactLog* second = ball->AddComponent<ContactLog>();
  ContactLog* disabled = ball->AddComponent<ContactLog>();
  disabled->SetEnabled(false);
  ContactLog* floorLog = floor->AddComponent<ContactLog>();
  RunFor(1.0);
  EXPECT_EQ(failing->count(), 1);
  // The exception must end only the failing component's own call. The ball's other enabled log and
  // the floor's log each still get their begin.
  EXPECT_EQ(second->count(), 1);
  EXPECT_EQ(disabled->count(), 0);
  EXPECT_EQ(floorLog->count(), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "OnContactBegin on 'Bouncy Ball': boom"), 1);
}

TEST_F(Contacts, TriggersReportAndLetThingsThrough) {
  SceneObject* zone = Box("zone", {0, 0, 0}, {4, 1, 4});
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  ContactLog* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* ball = Ball("ball", {0, 2, 0}, 0.25f);
  ball->AddComponent<RigidBody>();
  RunFor(1.0);
  ASSERT_EQ(zoneLog->count(), 1);
  EXPECT_TRUE(zoneLog->contacts[0].trigger);
  // Free fall for one second covers about 4.9 m, which takes the ball from y = 2 to roughly -2.9.
  // A zone that stopped it would hold it near y = 0.75.
  EXPECT_LT(ball->transform().position().y, -1.0f) << "fell through";
}

TEST_F(Contacts, CollisionMatrixTurnsLayerPairsOff) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10}, Quat::identity(), 3);
  SceneObject* ball = Ball("ball", {0, 1, 0}, 0.5f, 10);
  ball->AddComponent<RigidBody>();
  ContactLog* ballLog = ball->AddComponent<ContactLog>();
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 10));
  // Set as (10, 3) but read as (3, 10), so the test fails if only one half of the matrix is
  // written.
  Physics::IgnoreLayerCollision(10, 3);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 10)) << "the matrix is symmetric";
  EXPECT_FALSE(MaskHasLayer(Physics::GetLayerCollisionMask(3), 10));
  EXPECT_TRUE(MaskHasLayer(Physics::GetLayerCollisionMask(3), 3));
  RunFor(1.0);
  EXPECT_EQ(ballLog->count(), 0);
  EXPECT_LT(ball->transform().position().y, -1.0f);
  // Back on, with the ball placed on the floor again.
  Physics::IgnoreLayerCollision(3, 10, false);
  ball->transform().SetPosition({0, 1, 0});
  // After a second of falling the ball moves at nearly 10 m/s. Setting the position does not stand
  // in for clearing that speed, so it is zeroed for a fresh drop from y = 1.
  ball->GetComponent<RigidBody>()->SetVelocity(Vec3::zero());
  RunFor(1.0);
  EXPECT_EQ(ballLog->count(), 1);
  // Resting on the floor the centre is near y = 0.5; the bound leaves room for slight sinking.
  EXPECT_GT(ball->transform().position().y, 0.4f);
  // A whole row through the mask setter.
  Physics::SetLayerCollisionMask(10, ~LayerBit(3));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 10));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(10, 10));
}

TEST_F(Contacts, StaticCollidersDoNotTouchEachOtherUntilOneMoves) {
  SceneObject* a = Box("a", {0, 0, 0}, {1, 1, 1});
  ContactLog* aLog = a->AddComponent<ContactLog>();
  Box("overlapping b", {0.5f, 0, 0}, {1, 1, 1});
  Step(3);
  EXPECT_EQ(aLog->count(), 0);
  a->transform().SetPosition({0.1f, 0, 0});  // moved by code: now it counts as moving
  Step();
  EXPECT_EQ(aLog->count(), 1);
}

TEST_F(Contacts, PartsOfOneHierarchyDoNotTouch) {
  SceneObject* parent = Ball("parent", {0, 0, 0}, 0.5f);
  parent->AddComponent<RigidBody>()->SetKinematic(true);
  ContactLog* parentLog = parent->AddComponent<ContactLog>();
  SceneObject* child = SceneObject::CreateChild(parent->transform(), "child");
  // Both balls have radius 0.5 and their centres are 0.5 apart, so they overlap from the start and
  // would report each other if parts of one body were paired.
  child->transform().SetLocalPosition({0.5f, 0, 0});
  child->AddComponent<SphereCollider>(0.5f);
  ContactLog* childLog = child->AddComponent<ContactLog>();
  SceneObject* other = Ball("other", {3, 0, 0}, 0.5f);
  for (int i = 1; i <= 10; ++i) {
    // The child runs 0.5 ahead of its parent and meets the other ball once its centre passes x =
    // 2, at i = 8 (parent 1.6, child 2.1). The parent itself gets no further than x = 2, just at
    // the other ball's surface, so no count is expected for that pair.
    parent->transform().SetPosition({0.2f * i, 0, 0});
    Step();
  }
  EXPECT_EQ(parentLog->CountWith(child), 0);
  EXPECT_EQ(childLog->CountWith(parent), 0);
  EXPECT_EQ(childLog->CountWith(other), 1) << "the child collider follows its parent body";
}

}  // namespace
}  // namespace physics_test
