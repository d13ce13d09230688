// Colliders switched off and on: out of every query and contact while off, back where their
// object is (and in its layer) when on, and nothing left over when they go while off.
#include <array>

#include "physics_fixture.hpp"

namespace physics_test {
namespace {

struct BeginLog : Component {
  int begins = 0;
  bool lastTrigger = false;
  void OnContactBegin(const Contact& c) override {
    ++begins;
    lastTrigger = c.trigger;
  }
};

enum class Subject { Static, Body, KinematicBody, Trigger };

struct SwitchCase {
  const char* name;
  Subject subject;
};

class Switching : public PhysicsTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // A unit box at `at`, made the way the case says.
  BoxCollider* MakeSubject(Vec3 at) {
    SceneObject* o = Box("subject", at, Vec3::one());
    auto* box = o->GetComponent<BoxCollider>();
    switch (GetParam().subject) {
      case Subject::Static:
        break;
      case Subject::Body:  // a block the game's way
        o->AddComponent<RigidBody>()->SetConstraints(BodyConstraints::FreezeAll);
        break;
      case Subject::KinematicBody:
        o->AddComponent<RigidBody>()->SetKinematic(true);
        break;
      case Subject::Trigger:
        box->SetTrigger(true);
        break;
    }
    return box;
  }
  // Queries that find a collider at `at` (ray from above, sweep from the side, overlap).
  static int Found(const Collider* c, Vec3 at, LayerMask mask = kAllLayers) {
    int n = 0;
    CastHit hit;
    n += Physics::Raycast(at + Vec3{0, 5, 0}, Vec3::down(), hit, 10, mask) && hit.collider == c;
    n += Physics::SphereCast(at + Vec3{-5, 0, 0}, 0.2f, Vec3::right(), hit, 10, mask) && hit.collider == c;
    std::array<CastHit, 4> hits;
    const int k = Physics::RaycastAll(Ray(at + Vec3{5, 0, 0}, Vec3::left()), hits, 10, mask);
    for (int i = 0; i < k; ++i) n += hits[static_cast<size_t>(i)].collider == c;
    std::array<Collider*, 4> found;
    const int m = Physics::OverlapSphere(at, 0.2f, found, mask);
    for (int i = 0; i < m; ++i) n += found[static_cast<size_t>(i)] == c;
    return n;
  }
};

TEST_P(Switching, OffLeavesQueriesAndContactsOnComesBackWhereTheObjectIs) {
  const Vec3 home{0, 0.5f, 0}, away{0, 0.5f, 4};
  BoxCollider* box = MakeSubject(home);
  BeginLog* log = box->sceneObject().AddComponent<BeginLog>();
  SceneObject* moverObj = Ball("mover", {-6, 0.5f, 0}, 0.3f);
  RigidBody* mover = moverObj->AddComponent<RigidBody>();
  mover->SetKinematic(true);
  auto visit = [&](Vec3 p) {  // into the place and out again
    mover->MovePosition(p);
    Step(3);
    mover->MovePosition({-6, 0.5f, p.z});
    Step(3);
  };
  Step();
  ASSERT_EQ(Found(box, home), 4);
  visit(home);
  ASSERT_EQ(log->begins, 1);
  EXPECT_EQ(log->lastTrigger, GetParam().subject == Subject::Trigger);

  box->SetEnabled(false);
  EXPECT_FALSE(box->inWorld());
  EXPECT_EQ(box->attachedRigidBody(), nullptr);
  const bool body = GetParam().subject == Subject::Body || GetParam().subject == Subject::KinematicBody;
  EXPECT_EQ(world().collisionObjectCount(), body ? 2 : 1) << "the mover, and a body goes on simulating";
  EXPECT_EQ(Found(box, home), 0);
  visit(home);
  EXPECT_EQ(log->begins, 1) << "no contact while off";

  // Moved and put in another layer while off.
  box->transform().SetPosition(away);
  box->sceneObject().SetLayer(5);
  Step();
  EXPECT_EQ(Found(box, away), 0);
  box->SetEnabled(true);
  EXPECT_TRUE(box->inWorld());
  EXPECT_EQ(box->attachedRigidBody() != nullptr, body);
  EXPECT_EQ(Found(box, away), 4);
  EXPECT_EQ(Found(box, away, ~LayerBit(5)), 0);
  EXPECT_EQ(Found(box, home), 0);
  visit(home);
  EXPECT_EQ(log->begins, 1) << "nothing left where it was";
  visit(away);
  EXPECT_EQ(log->begins, 2);
  EXPECT_TRUE(Near(box->transform().position(), away, 1e-6f)) << "it stays where it was put";

  // Switched on while the mover sits in it: the touch begins without either moving.
  mover->MovePosition(away);
  Step(3);
  box->SetEnabled(false);
  Step(3);
  EXPECT_EQ(log->begins, 3);
  box->SetEnabled(true);
  Step(3);
  EXPECT_EQ(log->begins, 4);

  // A layer the mover's layer does not collide with: no contacts, though queries find it.
  box->SetEnabled(false);
  world().SetLayerCollision(0, 5, false);
  box->SetEnabled(true);
  Step(3);
  EXPECT_EQ(log->begins, 4);
  EXPECT_EQ(Found(box, away), 4);
}

INSTANTIATE_TEST_SUITE_P(Subjects, Switching,
                         ::testing::Values(SwitchCase{"StaticCollider", Subject::Static},
                                           SwitchCase{"FrozenBody", Subject::Body},
                                           SwitchCase{"KinematicBody", Subject::KinematicBody},
                                           SwitchCase{"Trigger", Subject::Trigger}),
                         [](const auto& info) { return std::string(info.param.name); });

class SwitchedOff : public PhysicsTest {};

TEST_F(SwitchedOff, ChangesWhileOffAreTakenWhenItComesBack) {
  // A shape changed while off is built anew.
  SceneObject* a = Box("a", {0, 0.5f, 0}, Vec3::one());
  auto* box = a->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  box->SetSize({1, 3, 1});
  box->SetEnabled(true);
  CastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down(), hit, 10));
  EXPECT_NEAR(hit.point.y, 2, 1e-5f);

  // A body added while off takes the collider when it comes back; removed while off, it leaves
  // the collider static.
  box->SetEnabled(false);
  RigidBody* body = a->AddComponent<RigidBody>();
  body->SetUseGravity(false);
  EXPECT_EQ(box->attachedRigidBody(), nullptr);
  box->SetEnabled(true);
  EXPECT_EQ(box->attachedRigidBody(), body);
  box->SetEnabled(false);
  body->SetEnabled(false);
  box->SetEnabled(true);
  EXPECT_TRUE(box->inWorld());
  EXPECT_EQ(box->attachedRigidBody(), nullptr);

  // A second collider joining a body whose only collider is off: the two make one body again.
  body->SetEnabled(true);
  box->SetEnabled(false);
  auto* ball = a->AddComponent<SphereCollider>(0.5f, Vec3{0, 0, 2});
  box->SetEnabled(true);
  EXPECT_EQ(box->attachedRigidBody(), body);
  EXPECT_EQ(ball->attachedRigidBody(), body);
  EXPECT_EQ(world().collisionObjectCount(), 1);
  ASSERT_TRUE(Physics::Raycast({0, 5, 2}, Vec3::down(), hit, 10));
  EXPECT_EQ(hit.collider, ball);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down(), hit, 10));
  EXPECT_EQ(hit.collider, box);

  // A trigger made solid while off comes back solid.
  SceneObject* t = Box("t", {5, 0.5f, 0}, Vec3::one());
  auto* trig = t->GetComponent<BoxCollider>();
  trig->SetTrigger(true);
  trig->SetEnabled(false);
  trig->SetTrigger(false);
  trig->SetEnabled(true);
  SceneObject* faller = Ball("faller", {5, 2, 0}, 0.25f);
  faller->AddComponent<RigidBody>();
  RunFor(1.5);
  EXPECT_NEAR(faller->transform().position().y, 1.25f, 0.02f) << "rests on it";
}

// Frozen blocks step with their collider off: wherever code moved them meanwhile, they are there
// for the body's own readings at once, for queries and contacts when the collider is back, and
// for the fall when the freeze is lifted instead.
TEST_F(SwitchedOff, AFrozenBodyMovedWhileOffIsWhereItWasMovedToWhenItComesBackOrThaws) {
  RigidBody* stepper = BoxBody("stepper", {0, 0.5f, 0});
  RigidBody* thawing = BoxBody("thawing", {3, 0.5f, 0});
  for (RigidBody* b : {stepper, thawing}) {
    b->SetConstraints(BodyConstraints::FreezeAll);
    b->sceneObject().GetComponent<BoxCollider>()->SetEnabled(false);
  }
  Step();
  for (int i = 1; i <= 20; ++i) {  // a step of 2 m over 20 frames, with a hop
    const float hop = i < 20 ? 0.5f : 0.0f;
    stepper->transform().SetPosition({0, 0.5f + hop, 0.1f * i});
    thawing->transform().SetPosition({3, 0.5f + hop, 0.1f * i});
    Step();
    ASSERT_TRUE(Near(stepper->position(), {0, 0.5f + hop, 0.1f * i}, 1e-6f)) << i;
  }
  auto* box = stepper->sceneObject().GetComponent<BoxCollider>();
  box->SetEnabled(true);
  CastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 2}, Vec3::down(), hit, 10));
  EXPECT_EQ(hit.collider, box);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down(), hit, 10)) << "nothing left where it started";
  SceneObject* moverObj = Ball("mover", {0, 0.5f, 4}, 0.3f);
  RigidBody* mover = moverObj->AddComponent<RigidBody>();
  mover->SetKinematic(true);
  auto* log = stepper->sceneObject().AddComponent<BeginLog>();
  for (int i = 1; i <= 10; ++i) {
    mover->MovePosition({0, 0.5f, 4 - 0.2f * i});
    Step();
  }
  EXPECT_EQ(log->begins, 1) << "touched where it stands now";
  EXPECT_TRUE(Near(stepper->transform().position(), {0, 0.5f, 2}, 1e-6f));

  // Thawed with its collider still off: it falls from where it was moved to.
  thawing->SetConstraints(BodyConstraints::None);
  Step(25);  // half a second: 1.2 m down
  const Vec3 p = thawing->transform().position();
  EXPECT_NEAR(p.x, 3, 1e-4f);
  EXPECT_NEAR(p.z, 2, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f - 1.25f, 0.05f);
}

TEST_F(SwitchedOff, GoingWhileOffFreesEverythingAndCopiesAreTheirOwn) {
  SceneObject* s = Box("static", {0, 0.5f, 0}, Vec3::one());
  RigidBody* b = BoxBody("body", {3, 0.5f, 0});
  b->SetUseGravity(false);
  SceneObject* t = Box("trigger", {6, 0.5f, 0}, Vec3::one());
  t->GetComponent<BoxCollider>()->SetTrigger(true);
  EXPECT_EQ(world().collisionObjectCount(), 3);
  s->GetComponent<BoxCollider>()->SetEnabled(false);
  b->GetComponent<BoxCollider>()->SetEnabled(false);
  t->SetActive(false);
  EXPECT_EQ(world().collisionObjectCount(), 1) << "the body, simulating without a collider";

  // A copy of an object whose collider is off starts off too, and builds its own when switched on.
  SceneObject* copy = Instantiate(*s, {0, 0.5f, 5}, Quat::identity());
  auto* copyBox = copy->GetComponent<BoxCollider>();
  EXPECT_FALSE(copyBox->inWorld());
  copyBox->SetEnabled(true);
  EXPECT_EQ(world().collisionObjectCount(), 2);
  CastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down(), hit, 10)) << "the original stays off";
  ASSERT_TRUE(Physics::Raycast({0, 5, 5}, Vec3::down(), hit, 10));
  EXPECT_EQ(hit.collider, copyBox);

  Destroy(s->GetComponent<BoxCollider>());
  DestroyNow(&b->sceneObject());
  DestroyNow(t);
  Step();
  EXPECT_EQ(world().collisionObjectCount(), 1);
  // Queries and steps see only the copy.
  std::array<Collider*, 8> found;
  EXPECT_EQ(Physics::OverlapSphere({3, 0.5f, 0}, 10, found), 1);
  EXPECT_EQ(found[0], copyBox);
  RunFor(0.5);
  EXPECT_EQ(world().touchingPairCount(), 0);
}

}  // namespace
}  // namespace physics_test
