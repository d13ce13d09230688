// Steady-state physics frames allocate nothing: stepping, write-back, contact begins and every
// query. Bullet allocates through malloc, which the counter replaces, so its allocations count too.
#include <array>

#include "korrin_test/alloc_expect.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

struct Counter : Component {
  int begins = 0;
  void OnContactBegin(const Contact&) override { ++begins; }
};

class PhysicsAllocations : public PhysicsTest {};

TEST_F(PhysicsAllocations, SteadyStateFramesAllocateNothing) {
  // 80 blocks the game's way (frozen bodies), a floor, a few loose crates, a kinematic mover that
  // sweeps back and forth through a row of blocks, making and breaking contacts every pass.
  Box("floor", {0, -0.5f, 0}, {60, 1, 60});
  for (int i = 0; i < 80; ++i) {
    RigidBody* b = BoxBody("block", {float(i % 10) * 2 - 9, 0.5f, float(i / 10) * 2 - 7});
    b->SetConstraints(BodyConstraints::FreezeAll);
    b->sceneObject().AddComponent<Counter>();
  }
  for (int i = 0; i < 4; ++i) BoxBody("crate", {float(i) * 3 - 4.5f, 3, 12});
  SceneObject* mover = Ball("mover", {-12, 0.5f, -7}, 0.4f);
  RigidBody* body = mover->AddComponent<RigidBody>();
  body->SetKinematic(true);
  Counter* moverCount = mover->AddComponent<Counter>();

  std::array<CastHit, 4> hits;
  std::array<Collider*, 16> found;
  std::array<Ref<Collider>, 16> foundRefs;
  int frame = 0;
  auto frameWork = [&] {
    const float x = -12 + 24 * std::fabs(std::fmod(frame * 0.01f, 2.0f) - 1.0f);
    body->MovePosition({x, 0.5f, -7});
    CastHit hit;
    Vec3 o{0, 0.5f, -12}, d{0.3f, 0, 1};
    for (int bounce = 0; bounce < 10 && Physics::SphereCast(o, 0.3f, d, hit, 50); ++bounce) {
      d = Vec3::Reflect(d.Normalized(), hit.normal);
      o = hit.point;
    }
    Physics::Raycast({x, 5, -5}, Vec3::down(), hit, 10);
    Physics::RaycastAll(Ray({-12, 0.5f, -5}, Vec3::right()), hits, 30);
    Physics::OverlapSphere({0, 0.5f, 0}, 3, found);
    Physics::OverlapSphere({0, 0.5f, 0}, 3, foundRefs);
    Step();
    ++frame;
  };
  for (int i = 0; i < 400; ++i) frameWork();  // two full passes: every pair has been made once
  const int beginsBefore = moverCount->begins;
  korrin_test::AllocationWindow window;
  for (int i = 0; i < 400; ++i) frameWork();
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_GE(moverCount->begins - beginsBefore, 20) << "contacts kept beginning while counted";
}

TEST_F(PhysicsAllocations, SwitchingCollidersOffAndOnAllocatesNothing) {
  // Blocks switch off while they step one cell and on again, a static wall, a trigger and a
  // kinematic body blink too, while a kinematic ball sweeps through them all.
  Box("floor", {0, -0.5f, 0}, {60, 1, 60});
  std::array<RigidBody*, 20> blocks;
  for (int i = 0; i < 20; ++i) {
    blocks[static_cast<size_t>(i)] = BoxBody("block", {float(i % 10) * 2 - 9, 0.5f, float(i / 10) * 2});
    blocks[static_cast<size_t>(i)]->SetConstraints(BodyConstraints::FreezeAll);
    blocks[static_cast<size_t>(i)]->sceneObject().AddComponent<Counter>();
  }
  std::array<Collider*, 3> others = {
      Box("wall", {0, 0.5f, 4}, {1, 1, 1})->GetComponent<BoxCollider>(),
      Box("trigger", {4, 0.5f, 4}, {1, 1, 1})->GetComponent<BoxCollider>(),
      Box("platform", {-4, 0.5f, 4}, {1, 1, 1})->GetComponent<BoxCollider>(),
  };
  others[1]->SetTrigger(true);
  others[2]->sceneObject().AddComponent<RigidBody>()->SetKinematic(true);
  SceneObject* mover = Ball("mover", {-12, 0.5f, 0}, 0.4f);
  RigidBody* body = mover->AddComponent<RigidBody>();
  body->SetKinematic(true);
  Counter* moverCount = mover->AddComponent<Counter>();

  int frame = 0;
  auto frameWork = [&] {
    const float x = -12 + 24 * std::fabs(std::fmod(frame * 0.013f, 2.0f) - 1.0f);
    const float z = 4 * std::fabs(std::fmod(frame * 0.002f, 2.0f) - 1.0f);
    body->MovePosition({x, 0.5f, z});
    // Each block steps every 40 frames: off, ten frames gliding half a cell out and back, on.
    for (int i = 0; i < 20; ++i) {
      RigidBody& b = *blocks[static_cast<size_t>(i)];
      const int phase = (frame + i * 2) % 40;
      Transform& t = b.transform();
      if (phase == 0) b.GetComponent<BoxCollider>()->SetEnabled(false);
      if (phase < 10) t.SetPosition(t.position() + Vec3{0, 0, phase < 5 ? 0.1f : -0.1f});
      if (phase == 10) b.GetComponent<BoxCollider>()->SetEnabled(true);
    }
    for (size_t i = 0; i < others.size(); ++i) others[i]->SetEnabled((frame / 7 + int(i)) % 3 != 0);
    CastHit hit;
    Physics::SphereCast({0, 0.5f, -6}, 0.3f, {0.2f, 0, 1}, hit, 20);
    Step();
    ++frame;
  };
  for (int i = 0; i < 800; ++i) frameWork();  // every switch and pair has been made once
  const int beginsBefore = moverCount->begins;
  korrin_test::AllocationWindow window;
  for (int i = 0; i < 800; ++i) frameWork();
  EXPECT_TRUE(korrin_test::NothingAllocated(window));
  EXPECT_GE(moverCount->begins - beginsBefore, 20) << "contacts kept beginning while counted";
}

}  // namespace
}  // namespace physics_test
