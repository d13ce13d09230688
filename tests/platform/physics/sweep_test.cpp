// Sphere sweeps against the exact answer: single hits, the start-overlap rule, and bounce chains in
// a walled box with blocks.
#include "korrin/core/random.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

constexpr float kTol = 1e-4f;

struct RoomBlock {
  const char* name;
  // Full edge lengths; both the reference sweep and the clearance check halve them.
  Vec3 centre, size;
  float yaw;  // degrees about y
};

// A 12 x 12 room (inner faces at +-5.5), 4 high, with blocks: some turned, one small.
const RoomBlock kRoom[] = {
    {"wall +x", {6, 0, 0}, {1, 4, 13}, 0},        {"wall -x", {-6, 0, 0}, {1, 4, 13}, 0},
    {"wall +z", {0, 0, 6}, {13, 4, 1}, 0},        {"wall -z", {0, 0, -6}, {13, 4, 1}, 0},
    {"block a", {2, 0, 2}, {1, 2, 1}, 0},          {"block b", {-2.5f, 0, 1.5f}, {1.5f, 2, 0.8f}, 30},
    {"block c", {1, 0, -3}, {0.6f, 2, 2}, -50},    {"block d", {-3, 0, -2.5f}, {1, 2, 1}, 45},
    {"pebble", {3.5f, 0, -1}, {0.3f, 2, 0.3f}, 10},
};

class SphereSweep : public PhysicsTest {
 protected:
  void BuildRoom() {
    for (const RoomBlock& b : kRoom) Box(b.name, b.centre, b.size, Quat::Euler(0, b.yaw, 0));
    Step();
  }

  // Nearest reference hit over the room; `margin` gets the gap to the second nearest.
  RefHit Reference(Vec3 o, Vec3 d, float r, float maxDistance, const RoomBlock** which, float* margin) const {
    RefHit best;
    // Stays huge when only one block is hit, so the margin then reads as a clear win.
    float second = 1e30f;
    for (const RoomBlock& b : kRoom) {
      RefHit h = RefSweepBox(o, d, r, maxDistance, b.centre, b.size * 0.5f, Quat::Euler(0, b.yaw, 0));
      if (!h.hit) continue;
      if (!best.hit || h.t < best.t) {
        // A new nearest hit pushes the old one into second place. For hits at 5, 3 and 4, second
        // becomes 5 when 3 arrives and then 4, giving a margin of 1.
        if (best.hit) second = best.t;
        best = h;
        *which = &b;
      } else {
        second = std::min(second, h.t);
      }
    }
    *margin = second - best.t;
    // After a miss, which has not been written and the margin means nothing, so callers check hit
    // first.
    return best;
  }

  bool FreeAt(Vec3 p, float r) const {
    // Asks for 0.05 more than the radius, so a start is never so close to a block that the engine
    // and the reference could disagree on whether it overlaps.
    for (const RoomBlock& b : kRoom)
      if (SqrDistancePointBox(p, b.centre, b.size * 0.5f, Quat::Euler(0, b.yaw, 0)) < (r + 0.05f) * (r + 0.05f))
        return false;
    return true;
  }
};

// The distance is how far the sphere's centre travels, not how far away the surface is: with
// radius 0.3 the wall at 5.5 is met after 5.2. For the block edge, 0.2 beside the path, the centre
// stops sqrt(0.09 - 0.04) = 0.2236 short of x = 1.5, at 1.2764.
struct SingleCase {
  const char* what;
  Vec3 origin, direction;
  bool hit;
  Vec3 point, normal;
  float distance;
};

// Against the +x wall alone (inner face x = 5.5) and the block at (2, 0, 2) (faces at 1.5 / 2.5).
const SingleCase kSingles[] = {
    {"square-on", {0, 0, 0}, {1, 0, 0}, true, {5.5f, 0, 0}, {-1, 0, 0}, 5.2f},
    {"direction need not be unit length", {0, 0, 0}, {7, 0, 0}, true, {5.5f, 0, 0}, {-1, 0, 0}, 5.2f},
    {"forty-five degrees", {0, 0, -4}, {1, 0, 1}, true, {5.5f, 0, 1.2f}, {-1, 0, 0}, 5.2f * 1.41421356f},
    {"grazing, one degree off the face", {5.0f, 0, -5}, {0.0174524f, 0, 0.9998477f}, true,
     {5.5f, 0, -5 + 0.2f / 0.0174524f * 0.9998477f}, {-1, 0, 0}, 0.2f / 0.0174524f},
    {"block face", {0, 0, 2}, {1, 0, 0}, true, {1.5f, 0, 2}, {-1, 0, 0}, 1.2f},
    // Centre path passes 0.2 from the block's edge at (1.5, *, 1.5): touches the edge itself.
    {"block edge", {0, 0, 1.3f}, {1, 0, 0}, true, {1.5f, 0, 1.5f}, {-0.7453560f, 0, -0.6666667f}, 1.2763932f},
    // Passes 0.31 below the edge: misses the block, runs on to the wall.
    {"just past the block's edge", {0, 0, 1.19f}, {1, 0, 0}, true, {5.5f, 0, 1.19f}, {-1, 0, 0}, 5.2f},
    {"away from everything", {0, 0, 0}, {-1, 0, 0}, false, {}, {}, 0},
    {"zero direction", {0, 0, 0}, {0, 0, 0}, false, {}, {}, 0},
};

TEST_F(SphereSweep, SingleHitsMatchTheExactAnswer) {
  Box("wall", {6, 0, 0}, {1, 4, 13});
  Box("block", {2, 0, 2}, {1, 2, 1});
  Step();
  for (const SingleCase& c : kSingles) {
    SCOPED_TRACE(c.what);
    CastHit hit;
    // The direction goes in as written in the table, including the one of length 7, whose distance
    // must still come out in world units.
    ASSERT_EQ(Physics::SphereCast(c.origin, 0.3f, c.direction, hit, 30), c.hit);
    if (!c.hit) {
      EXPECT_FALSE(hit.collider);
      continue;
    }
    EXPECT_TRUE(Near(hit.point, c.point, kTol));
    EXPECT_TRUE(Near(hit.normal, c.normal, kTol));
    EXPECT_NEAR(hit.distance, c.distance, kTol);
    ASSERT_TRUE(hit.transform);
    // The collider and the transform in a hit have to lead to an object of the same name.
    EXPECT_EQ(hit.collider->transform().sceneObject().name(), hit.transform->sceneObject().name());
  }
}

TEST_F(SphereSweep, SpheresAndCapsulesToo) {
  Ball("ball", {0, 0, 5}, 1);
  SceneObject* cap = SceneObject::Create("capsule");
  cap->transform().SetPosition({3, 0, 0});
  cap->AddComponent<CapsuleCollider>(0.5f, 3.0f);
  Step();
  // The spheres touch when their centres are 1 + 0.5 = 1.5 apart. With 1 of that sideways,
  // sqrt(2.25 - 1) remains along z, so the centre stops at about 3.882.
  const float z = 5 - std::sqrt(1.25f);  // centre 1.5 from the ball's centre, 1 off its axis
  // Points from the ball's centre to the stopped sphere's centre; dividing by their distance of
  // 1.5 makes it a unit vector. As the ball has radius 1, adding it to the ball's centre also
  // gives the contact point.
  const Vec3 n = Vec3{1, 0, z - 5} / 1.5f;
  struct Case {
    const char* what;
    float radius;
    Vec3 origin, direction;
    bool hit;
    Vec3 point, normal;
    float distance;
  } cases[] = {
      {"ball, head-on", 0.5f, {0, 0, 0}, {0, 0, 1}, true, {0, 0, 4}, {0, 0, -1}, 3.5f},
      {"ball, off its axis", 0.5f, {1, 0, 0}, {0, 0, 1}, true, Vec3{0, 0, 5} + n, n, z},
      {"capsule side", 0.25f, {0, 1, 0}, {1, 0, 0}, true, {2.5f, 1, 0}, {-1, 0, 0}, 2.25f},
      {"capsule cap", 0.25f, {3, 5, 0}, {0, -1, 0}, true, {3, 1.5f, 0}, {0, 1, 0}, 3.25f},
      {"capsule, just past its side", 0.25f, {0, 0, 0.76f}, {1, 0, 0}, false, {}, {}, 0},
  };
  // The last case passes 0.76 from the capsule's axis, only 0.01 more than the two radii together
  // (0.5 + 0.25), so a shape even slightly too fat would be hit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CastHit hit;
    ASSERT_EQ(Physics::SphereCast(c.origin, c.radius, c.direction, hit, 30), c.hit);
    if (!c.hit) continue;
    EXPECT_TRUE(Near(hit.point, c.point, kTol));
    EXPECT_TRUE(Near(hit.normal, c.normal, kTol));
    EXPECT_NEAR(hit.distance, c.distance, kTol);
  }
}

TEST_F(SphereSweep, StartingInsideAWallIgnoresIt) {
  Box("wall +x", {6, 0, 0}, {1, 4, 13});
  Box("wall -x", {-6, 0, 0}, {1, 4, 13});
  Step();
  CastHit hit;
  // Radius 1 at x = 5: the sphere reaches 0.5 into the +x wall.
  EXPECT_FALSE(Physics::SphereCast({5, 0, 0}, 1, {1, 0, 0}, hit, 30)) << "reported " << hit.transform->sceneObject().name();
  // The overlapped wall is skipped in this direction too. The centre stops 1 before the face at
  // -5.5, at x = -4.5, after 9.5.
  ASSERT_TRUE(Physics::SphereCast({5, 0, 0}, 1, {-1, 0, 0}, hit, 30));
  EXPECT_EQ(hit.transform->sceneObject().name(), "wall -x");
  EXPECT_TRUE(Near(hit.point, {-5.5f, 0, 0}, kTol));
  EXPECT_NEAR(hit.distance, 9.5f, kTol);
}

TEST_F(SphereSweep, ChainsStartingOnTheLastHitMoveOn) {
  Box("wall", {6, 0, 0}, {1, 4, 13});
  Box("wall -x", {-6, 0, 0}, {1, 4, 13});
  Step();
  CastHit first, second;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.3f, {1, 0, 0}, first, 30));
  // Centred on the hit point the sphere is half inside the wall; the reflected sweep goes back.
  const Vec3 back = Vec3::Reflect(Vec3::right(), first.normal);
  EXPECT_TRUE(Near(back, Vec3::left(), 1e-6f));
  ASSERT_TRUE(Physics::SphereCast(first.point, 0.3f, back, second, 30));
  EXPECT_EQ(second.transform->sceneObject().name(), "wall -x");
  // The faces are 11 apart and the sweep starts with its centre right on one of them, so only one
  // radius is taken off.
  EXPECT_NEAR(second.distance, 11 - 0.3f, kTol);
}

TEST_F(SphereSweep, BounceChainsInAWalledRoomMatchTheExactAnswer) {
  BuildRoom();
  const float r = 0.3f;
  int hits = 0, stuck = 0;
  for (int chain = 0; chain < 40; ++chain) {
    Vec3 o;
    // Draws again until the sphere starts clear of every block, because a block overlapped at the
    // start would be left out of the first sweep.
    do {
      o = {Random::Range(-5.0f, 5.0f), Random::Range(-0.5f, 0.5f), Random::Range(-5.0f, 5.0f)};
    } while (!FreeAt(o, r));
    const float angle = Random::Range(0.0f, 360.0f);
    // The slight slope brings in heights other than zero. It also makes the direction a little
    // longer than 1, so the reference gets the normalised copy while the engine gets d as it is.
    Vec3 d = Quat::Euler(0, angle, 0) * Vec3{0, Random::Range(-0.05f, 0.05f), 1};
    for (int bounce = 0; bounce < 10; ++bounce) {
      SCOPED_TRACE("chain " + std::to_string(chain) + " bounce " + std::to_string(bounce));
      const Vec3 dn = d.Normalized();
      const RoomBlock* which = nullptr;
      float margin = 0;
      const RefHit ref = Reference(o, dn, r, 30, &which, &margin);
      CastHit hit;
      const bool got = Physics::SphereCast(o, r, d, hit, 30);
      ASSERT_EQ(got, ref.hit);
      // A chain ends at its first miss, which can happen: the walls are only 4 high and the slope
      // may carry the sphere past their top or bottom.
      if (!got) break;
      ++hits;
      // A hit after almost no travel would mean that the block just bounced off was reported
      // again, leaving the chain on the spot.
      if (hit.distance < 1e-3f) ++stuck;
      EXPECT_TRUE(Near(hit.point, ref.point, kTol));
      EXPECT_TRUE(Near(hit.normal, ref.normal, kTol));
      EXPECT_NEAR(hit.distance, ref.t, kTol);
      // Near a corner two blocks can be hit at almost the same distance, and rounding may then
      // decide which one is named. The name is compared only when the nearest leads by more than
      // 0.001.
      if (margin > 1e-3f) {
        EXPECT_EQ(hit.transform->sceneObject().name(), which->name);
      }
      // The next centre is the contact point on the surface, not the place where the sphere
      // stopped. Each later sweep therefore starts overlapping the block it just hit and depends
      // on the start-overlap rule, which the reference follows as well.
      o = hit.point;
      d = Vec3::Reflect(dn, hit.normal);
    }
  }
  // Out of at most 400 sweeps; it fails if chains end early too often to prove much.
  EXPECT_GT(hits, 300);
  EXPECT_EQ(stuck, 0);
}

TEST_F(SphereSweep, TurnedBoxesEdgesAndCornersMatchTheExactAnswer) {
  // Boxes turned every way, swept at from all around: faces, edges and corners all get hit.
  struct Placed {
    Vec3 centre, size;
    Quat rotation;
  };
  std::vector<Placed> boxes;
  for (int i = 0; i < 12; ++i) {
    Placed b{{Random::Range(-6.0f, 6.0f), Random::Range(-6.0f, 6.0f), Random::Range(-6.0f, 6.0f)},
             {Random::Range(0.3f, 2.0f), Random::Range(0.3f, 2.0f), Random::Range(0.3f, 2.0f)},
             Random::RotationUniform()};
    Box("box " + std::to_string(i), b.centre, b.size, b.rotation);
    boxes.push_back(b);
  }
  Step();
  int hits = 0;
  for (int n = 0; n < 300; ++n) {
    const float r = Random::Range(0.05f, 0.8f);
    // Far enough out to start clear: a box centre is at most about 10.4 from the origin, and a
    // half diagonal of 1.73 plus the largest radius of 0.8 bring that to 12.9.
    const Vec3 o = Random::OnUnitSphere() * 15;
    const Vec3 d = (Random::InsideUnitSphere() * 6 - o).Normalized();
    RefHit best;
    for (const Placed& b : boxes) {
      RefHit h = RefSweepBox(o, d, r, 40, b.centre, b.size * 0.5f, b.rotation);
      // The nearest over all boxes is what the engine must report. The strict comparison keeps the
      // earlier box on a tie.
      if (h.hit && (!best.hit || h.t < best.t)) best = h;
    }
    CastHit hit;
    ASSERT_EQ(Physics::SphereCast(o, r, d, hit, 40), best.hit) << "sweep " << n;
    if (!best.hit) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, best.t, kTol) << "sweep " << n;
    EXPECT_TRUE(Near(hit.point, best.point, kTol)) << "sweep " << n;
    EXPECT_TRUE(Near(hit.normal, best.normal, kTol)) << "sweep " << n;
  }
  // Without a minimum the test could pass with hardly a hit compared.
  EXPECT_GT(hits, 100);
}

TEST_F(SphereSweep, LayerMaskSelectsByTheObjectsLayer) {
  Box("near, layer 3", {2, 0, 0}, {1, 1, 1}, Quat::identity(), 3);
  Box("far, layer 10", {4, 0, 0}, {1, 1, 1}, Quat::identity(), 10);
  Step();
  struct Case {
    LayerMask mask;
    const char* expect;
  } cases[] = {{kAllLayers, "near, layer 3"}, {LayerBit(10), "far, layer 10"}, {LayerBit(3) | LayerBit(10), "near, layer 3"},
               {LayerBit(0), nullptr}};
  // Both boxes lie on the path, so masking out the near one must reveal the far one instead of
  // ending the sweep. A mask with neither layer expects no hit, shown by a null name.
  for (const Case& c : cases) {
    CastHit hit;
    const bool got = Physics::SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, hit, 10, c.mask);
    EXPECT_EQ(got, c.expect != nullptr) << c.mask;
    if (got && c.expect) {
      EXPECT_EQ(hit.transform->sceneObject().name(), c.expect);
    }
  }
}

TEST_F(SphereSweep, LayerChangesApplyToTheNextQuery) {
  SceneObject* o = Box("block", {2, 0, 0}, {1, 1, 1});
  Step();
  CastHit hit;
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, hit, 10, LayerBit(3)));
  o->SetLayer(3);
  // There is no step between the change and this query, so the new layer has to count at once.
  EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, hit, 10, LayerBit(3)));
}

TEST_F(SphereSweep, MaxDistanceAndRadiusBoundTheSweep) {
  Box("block", {3, 0, 0}, {1, 1, 1});
  Step();
  CastHit hit;
  // The face is at 2.5 and the radius 0.5, so contact comes after 2.0: a limit of 1.9 falls short
  // and 2.1 is enough.
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 1.9f));
  EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 2.1f));
  EXPECT_NEAR(hit.distance, 2.0f, kTol);
  // Passing 0.8 beside the block: a sphere of 0.25 misses, one of 0.35 touches its face.
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0.8f}, 0.25f, {1, 0, 0}, hit, 10));
  // The block reaches z = 0.5, which leaves a gap of 0.3 to the path, between the two radii tried.
  EXPECT_TRUE(Physics::SphereCast({0, 0, 0.8f}, 0.35f, {1, 0, 0}, hit, 10));
  // Radius 0 is a ray.
  EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0, {1, 0, 0}, hit, 10));
  EXPECT_NEAR(hit.distance, 2.5f, kTol);
}

TEST_F(SphereSweep, SeesOnlyCollidersTakingPart) {
  // The boxes stand in a row with those that must be skipped in front, so one wrongly seen would
  // be hit first and its name would give it away.
  SceneObject* disabled = Box("disabled", {1, 0, 0}, {0.5f, 1, 1});
  SceneObject* inactive = Box("inactive", {2, 0, 0}, {0.5f, 1, 1});
  SceneObject* dying = Box("dying", {3, 0, 0}, {0.5f, 1, 1});
  SceneObject* trigger = Box("trigger", {4, 0, 0}, {0.5f, 1, 1});
  Box("solid", {5, 0, 0}, {0.5f, 1, 1});
  disabled->GetComponent<BoxCollider>()->SetEnabled(false);
  inactive->SetActive(false);
  trigger->GetComponent<BoxCollider>()->SetTrigger(true);
  Step();
  // No step follows, so the query runs while the object is marked but not yet freed, and it must
  // already be skipped.
  Destroy(dying);  // marked now, freed at the end of the frame
  CastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.transform->sceneObject().name(), "trigger");
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.transform->sceneObject().name(), "solid");
}

TEST_F(SphereSweep, FollowsTransformsMovedByCode) {
  SceneObject* o = Box("block", {3, 0, 0}, {1, 1, 1});
  Step();
  o->transform().SetPosition({6, 0, 0});
  CastHit hit;
  // Within the frame that already queried, the move shows after SyncTransforms.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20));
  // The query above asks only for a hit, not for a distance. From here on the new place must
  // count: 6 less half the box and the radius is 5.0.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20));
  EXPECT_NEAR(hit.distance, 5.0f, kTol);
  // The next frame syncs by itself.
  o->transform().SetPosition({8, 0, 0});
  Step();
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20));
  EXPECT_NEAR(hit.distance, 7.0f, kTol);
  // Scale grows the box.
  o->transform().SetLocalScale({3, 1, 1});
  Step();
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20));
  // Three times as wide, the box reaches 1.5 from its centre at 8, so its face is at 6.5 and the
  // sphere stops at 6.0.
  EXPECT_NEAR(hit.distance, 6.0f, kTol);
}

}  // namespace
}  // namespace physics_test
