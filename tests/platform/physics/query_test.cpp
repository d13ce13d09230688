// Ray casts (nearest and all hits into fixed arrays) and sphere overlaps.
#include <array>
#include <map>
#include <set>

#include "korrin/core/random.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

constexpr float kTol = 1e-4f;

// Reference ray against a turned box (slab test in double); no hit when the ray starts inside.
RefHit RefRayBox(Vec3 o, Vec3 d, float maxDistance, Vec3 c, Vec3 h, Quat q) {
  RefHit r;
  const Quat inv = q.Inverse();
  // In the box's own frame its faces line up with the axes, so each axis can be handled alone. A
  // rotation keeps lengths, so a distance found here is also the distance in the world.
  const Vec3 lo = inv * (o - c), ld = inv * d;
  double enter = -1e30, exit = 1e30;
  int axis = -1;
  double sign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a pair of faces never crosses them, and dividing by its zero component
    // would be useless. It misses if it starts outside the two planes; otherwise this axis sets no
    // limit.
    if (std::fabs(ld[i]) < 1e-12) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return r;
      continue;
    }
    double t1 = (-h[i] - double(lo[i])) / ld[i], t2 = (h[i] - double(lo[i])) / ld[i];
    double s = -1;
    // Running towards negative values the ray meets the far plane first, so the two distances swap
    // and the face entered is the positive one. With start 5, direction -1 and half size 1, t1 = 6
    // and t2 = 4 become 4 and 6, with sign +1.
    if (t1 > t2) std::swap(t1, t2), s = 1;
    // The ray is inside the box only once it has entered all three slabs, so the latest entry is
    // the hit and its axis gives the normal. The earliest exit ends the stay.
    if (t1 > enter) enter = t1, axis = i, sign = s;
    exit = std::min(exit, t2);
  }
  // Leaving one slab before entering another is a miss. A negative entry means the ray starts
  // inside or beyond the box, and axis stays -1 when the direction is zero.
  if (enter > exit || enter < 0 || enter > maxDistance || axis < 0) return r;
  r.hit = true;
  r.t = float(enter);
  r.point = o + d * r.t;
  Vec3 n;
  n[axis] = float(sign);
  r.normal = q * n;
  return r;
}

struct Block {
  // Full edge lengths, as the collider takes them; the reference wants half extents, so callers
  // halve the size.
  Vec3 centre, size;
  Quat rotation;
  SceneObject* object;
};

class Raycast : public PhysicsTest {};

TEST_F(Raycast, NearestHitOnTurnedBoxesIsExact) {
  std::vector<Block> blocks;
  for (int i = 0; i < 30; ++i) {
    Block b{{Random::Range(-8.0f, 8.0f), Random::Range(-2.0f, 2.0f), Random::Range(-8.0f, 8.0f)},
            {Random::Range(0.3f, 2.0f), Random::Range(0.3f, 2.0f), Random::Range(0.3f, 2.0f)},
            Random::RotationUniform(), nullptr};
    b.object = Box("block " + std::to_string(i), b.centre, b.size, b.rotation);
    blocks.push_back(b);
  }
  Step();
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    // No ray starts inside a block: centres lie at most about 11.5 from the origin and a half
    // diagonal adds at most 1.73, which stays below 14. The length of 40 reaches past the farthest
    // block, so it cuts off no hit.
    const Vec3 o = Random::OnUnitSphere() * 14;
    const Vec3 d = (Random::InsideUnitSphere() * 6 - o).Normalized();
    RefHit best;
    const Block* which = nullptr;
    for (const Block& b : blocks) {
      RefHit h = RefRayBox(o, d, 40, b.centre, b.size * 0.5f, b.rotation);
      if (h.hit && (!best.hit || h.t < best.t)) best = h, which = &b;
    }
    CastHit hit;
    // Stops at the first disagreement, because the checks below read both the hit and the block
    // behind the reference.
    ASSERT_EQ(Physics::Raycast(o, d, hit, 40), best.hit) << "ray " << n;
    if (!best.hit) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, best.t, kTol) << "ray " << n;
    EXPECT_TRUE(Near(hit.point, best.point, kTol)) << "ray " << n;
    EXPECT_TRUE(Near(hit.normal, best.normal, kTol)) << "ray " << n;
    EXPECT_EQ(hit.transform.get(), &which->object->transform()) << "ray " << n;
  }
  // Guards against a test that passes because nearly every ray missed and nothing was compared.
  EXPECT_GT(hits, 100);
}

TEST_F(Raycast, SpheresAndCapsules) {
  Ball("ball", {0, 0, 5}, 1);
  SceneObject* cap = SceneObject::Create("capsule");
  cap->transform().SetPosition({3, 0, 0});
  // The height of 3 includes the round caps: the tips are at y = 1.5 and -1.5, and the straight
  // part runs from -1 to 1. The expected points below rest on this.
  cap->AddComponent<CapsuleCollider>(0.5f, 3.0f, CapsuleCollider::Axis::Y);
  SceneObject* lying = SceneObject::Create("lying capsule");
  lying->transform().SetPosition({-4, 0, 0});
  lying->AddComponent<CapsuleCollider>(0.5f, 3.0f, CapsuleCollider::Axis::Z);
  Step();
  // Expected values follow from the shapes. For the off-centre ray, 0.6 beside the axis of a unit
  // ball, the surface is sqrt(1 - 0.36) = 0.8 before the centre, so it hits at z = 4.2 with normal
  // (0.6, 0, -0.8).
  struct Case {
    const char* what;
    Vec3 origin, direction;
    const char* object;
    Vec3 point, normal;
  } cases[] = {
      {"sphere, through the centre", {0, 0, 0}, {0, 0, 1}, "ball", {0, 0, 4}, {0, 0, -1}},
      {"sphere, off centre", {0.6f, 0, 0}, {0, 0, 1}, "ball", {0.6f, 0, 5 - 0.8f}, {0.6f, 0, -0.8f}},
      {"capsule side", {0, 1, 0}, {1, 0, 0}, "capsule", {2.5f, 1, 0}, {-1, 0, 0}},
      {"capsule cap", {3, 5, 0}, {0, -1, 0}, "capsule", {3, 1.5f, 0}, {0, 1, 0}},
      {"lying capsule end", {-4, 0, -9}, {0, 0, 1}, "lying capsule", {-4, 0, -1.5f}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 20));
    EXPECT_EQ(hit.transform->sceneObject().name(), c.object);
    EXPECT_TRUE(Near(hit.point, c.point, kTol));
    EXPECT_TRUE(Near(hit.normal, c.normal, kTol));
  }
}

TEST_F(Raycast, StartingInsideAColliderIgnoresIt) {
  Box("around the origin", {0, 0, 0}, {2, 2, 2});
  Box("ahead", {0, 0, 5}, {1, 1, 1});
  Ball("ball around", {0, 0, 10}, 2);
  Step();
  CastHit hit;
  // The box around the start ends at z = 1. Counting its inner side as a hit would report it
  // instead of the box ahead, whose face is at 4.5.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.transform->sceneObject().name(), "ahead");
  EXPECT_FALSE(Physics::Raycast({0, 0, 10}, {0, 0, 1}, hit, 20));
  // Starting on a face and leaving: nothing.
  EXPECT_FALSE(Physics::Raycast({0, 0, 5.5f}, {0, 0, 1}, hit, 2));
}

TEST_F(Raycast, MissWritesTheEmptyRecord) {
  Box("block", {0, 0, 5}, {1, 1, 1});
  Step();
  CastHit hit;
  // Fills the record first, so the miss that follows has to clear old values and cannot pass on a
  // record that was empty anyway.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit, 20));
  EXPECT_EQ(hit.point, Vec3::zero());
  EXPECT_EQ(hit.normal, Vec3::zero());
  EXPECT_FALSE(hit.transform);
  EXPECT_FALSE(hit.collider);
  // Too short, zero direction, zero length.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.4f));
  // A zero direction cannot be normalised and a zero length covers nothing; both must come back as
  // plain misses.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 20));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0));
}

TEST_F(Raycast, AllHitsFillTheFixedArray) {
  Box("first", {0, 0, 2}, {1, 1, 0.5f});
  Box("second", {0, 0, 4}, {1, 1, 0.5f});
  Box("third", {0, 0, 6}, {1, 1, 0.5f});
  Box("beside", {3, 0, 4}, {1, 1, 1});
  Step();
  // The boxes are 0.5 deep, so each near face lies 0.25 before its centre. Hits are looked up by
  // name because their order in the array is not part of what is tested.
  const std::map<std::string, float> distances{{"first", 1.75f}, {"second", 3.75f}, {"third", 5.75f}};
  const Ray ray({0, 0, 0}, {0, 0, 1});
  for (size_t capacity : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(capacity);
    std::array<CastHit, 5> hits;
    // The span may be shorter than the array behind it. With room for one or two, the count stops
    // at the capacity; which of the three boxes are kept is left open.
    const int n = Physics::RaycastAll(ray, std::span<CastHit>(hits.data(), capacity), 20);
    EXPECT_EQ(n, static_cast<int>(std::min<size_t>(capacity, 3)));
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
      const std::string& name = hits[static_cast<size_t>(i)].transform->sceneObject().name();
      ASSERT_TRUE(distances.count(name)) << name;
      EXPECT_NEAR(hits[static_cast<size_t>(i)].distance, distances.at(name), kTol);
      EXPECT_TRUE(Near(hits[static_cast<size_t>(i)].normal, {0, 0, -1}, kTol));
      seen.insert(name);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n)) << "each collider once";
    // Slots past the count are left alone.
    for (size_t i = static_cast<size_t>(n); i < hits.size(); ++i) EXPECT_FALSE(hits[i].collider);
  }
  std::array<CastHit, 4> hits;
  // A length of 4.5 reaches the faces at 1.75 and 3.75 but not the one at 5.75.
  EXPECT_EQ(Physics::RaycastAll(ray, hits, 4.5f), 2);
  EXPECT_EQ(Physics::RaycastAll(ray, hits, 20, LayerBit(5)), 0);
  EXPECT_EQ(Physics::RaycastAll(ray, std::span<CastHit>(), 20), 0);
}

TEST_F(Raycast, TurnedCompoundBodyReportsEachCollider) {
  SceneObject* o = SceneObject::Create("dumbbell");
  o->transform().SetPosition({0, 0, 5});
  o->AddComponent<SphereCollider>(0.5f, Vec3{0, 0, -1});
  o->AddComponent<SphereCollider>(0.5f, Vec3{0, 0, 1});
  RigidBody* b = o->AddComponent<RigidBody>();
  // Without this the dynamic body would start to fall during the steps, and the exact distances
  // below would no longer hold.
  b->SetUseGravity(false);
  Step();
  std::array<CastHit, 4> hits;
  ASSERT_EQ(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), hits, 20), 2);
  EXPECT_NE(hits[0].collider.get(), hits[1].collider.get());
  CastHit nearest;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nearest, 20));
  EXPECT_NEAR(nearest.distance, 3.5f, kTol);
  // Turned a quarter about y, the spheres sit at x = -1 and x = 1.
  o->transform().SetRotation(Quat::Euler(0, 90, 0));
  Step();
  // Before the turn both spheres lay on x = 0 with radius 0.5, so a ray along x = 1 would have
  // missed. Hitting at 4.5, half a unit before z = 5, shows that the colliders' offsets turn with
  // the body.
  ASSERT_TRUE(Physics::Raycast({1, 0, 0}, {0, 0, 1}, nearest, 20));
  EXPECT_NEAR(nearest.distance, 4.5f, kTol);
}

class Overlap : public PhysicsTest {};

TEST_F(Overlap, CountsCollidersTouchingOrInside) {
  // A 5 x 5 grid of unit boxes, 2 apart, around the origin.
  for (int x = -2; x <= 2; ++x)
    for (int z = -2; z <= 2; ++z) Box("box", {2.0f * x, 0, 2.0f * z}, {1, 1, 1});
  Step();
  struct Case {
    Vec3 centre;
    float radius;
    int count;
  } cases[] = {
      {{0, 0, 0}, 0.1f, 1},   // inside one box
      {{1, 0, 0}, 0.4f, 0},   // between two boxes, 0.5 from each
      {{1, 0, 0}, 0.6f, 2},   // reaches both
      {{1, 0, 1}, 0.75f, 4},  // the four around a gap: corners at sqrt(0.5) = 0.707
      {{0, 0, 0}, 2.6f, 9},   // the 3 x 3 block (the next ring starts 3.5 off... along axes 1.5)
      {{0, 5, 0}, 1.0f, 0},   // above
      {{0, 0, 0}, 100, 25},
  };
  for (const Case& c : cases) {
    // There are 32 slots for at most 25 boxes, so the array never limits the count and each number
    // is purely geometric.
    std::array<Collider*, 32> out{};
    EXPECT_EQ(Physics::OverlapSphere(c.centre, c.radius, out), c.count)
        << c.centre.x << "," << c.centre.z << " r " << c.radius;
  }
}

TEST_F(Overlap, FillsAtMostTheArrayEachColliderOnce) {
  for (int i = 0; i < 6; ++i) Ball("ball " + std::to_string(i), {float(i), 0, 0}, 0.4f);
  Step();
  std::array<Collider*, 3> small{};
  // The sphere reaches all six balls, so only the size of the array holds the result at three.
  EXPECT_EQ(Physics::OverlapSphere({2.5f, 0, 0}, 10, small), 3);
  std::set<Collider*> unique(small.begin(), small.end());
  EXPECT_EQ(unique.size(), 3u);
  std::array<Ref<Collider>, 10> refs;
  EXPECT_EQ(Physics::OverlapSphere({2.5f, 0, 0}, 10, refs), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(refs[static_cast<size_t>(i)]);
  // Six results fill slots 0 to 5; the next one must stay empty.
  EXPECT_FALSE(refs[6]);
}

TEST_F(Overlap, MaskTriggersAndInactiveObjects) {
  Ball("layer 3", {0, 0, 0}, 0.5f, 3);
  SceneObject* trig = Ball("trigger", {0, 0, 0.2f}, 0.5f);
  trig->GetComponent<SphereCollider>()->SetTrigger(true);
  Ball("inactive", {0, 0, -0.2f}, 0.5f)->SetActive(false);
  Step();
  std::array<Collider*, 8> out{};
  // The two found are the ball on layer 3 and the trigger on the default layer 0; the inactive one
  // never counts. Each mask below then picks one of the two, and with triggers switched off only
  // the layer 3 ball is left.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, out), 2);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, out, LayerBit(3)), 1);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, out, ~LayerBit(3)), 1);
  Physics::SetQueriesHitTriggers(false);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, out), 1);
}

}  // namespace
}  // namespace physics_test
