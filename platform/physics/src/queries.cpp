// Sphere sweeps, ray casts and sphere overlaps. None allocates: callbacks live on the stack and
// results go into the caller's storage.
#include <algorithm>
#include <cmath>

#include "world_impl.hpp"

namespace korrin {

using detail::Actor;
using detail::ColliderRec;

namespace {
// Queries longer than this are cut: Bullet's single-precision bounds lose accuracy beyond it.
constexpr float kMaxQueryDistance = 1.0e5f;

// Callers have already turned away zero, negative and NaN lengths; infinity gets through and
// becomes 1.0e5.
float ClampDistance(float d) { return std::min(d, kMaxQueryDistance); }

void Fill(CastHit& hit, const btVector3& point, const btVector3& normal, float distance, Collider* c) {
  hit.point = FromBt(point);
  // A zero normal stays zero, since normalising it would divide by zero.
  hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = distance;
  hit.collider = c;
  hit.transform = &c->transform();
}

const Actor* ActorOf(const btCollisionObject* o) { return static_cast<const Actor*>(o->getUserPointer()); }

// Exact ray or sphere-sweep tests against what the broadphase finds along the path. A sweep skips
// colliders the sphere overlaps at its origin; a ray skips those it starts inside.
struct CastCallback final : btBroadphaseRayCallback {
  CastCallback(const PhysicsWorld::Impl& w, LayerMask m, const btVector3& o, const btVector3& d, float length, float r)
      : world(w), mask(m), from(o), dir(d), maxDistance(length), radius(r) {
    for (int i = 0; i < 3; ++i) {
      // Bullet's box test along the ray reads these base fields, so they must be set before Run. A
      // zero axis gets a huge inverse instead of a division by zero: direction (0, -1, 0) gives
      // (large, -1, large) with signs (0, 1, 0).
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
    best = length;
  }

  void Run(btBroadphaseInterface& broadphase) {
    const btVector3 grow(radius, radius, radius);
    // The bounds are widened by the radius on each side, so the broadphase also reports what only
    // the sphere's rim would reach. For a ray the widening is zero.
    broadphase.rayTest(from, from + dir * maxDistance, *this, -grow, grow);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const Actor* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a || !world.Eligible(*a, mask)) return true;
    if (a->single) {
      Test(*a, *a->single);
    } else {
      for (ColliderRec* p : a->parts) Test(*a, *p);
    }
    return true;
  }

  // Tests one collider and records it in one of two ways: with `out` set it appends each hit,
  // otherwise it keeps only the nearest.
  void Test(const Actor& a, ColliderRec& part) {
    if (!world.PartEligible(part)) return;
    const btTransform tr = a.PartTransform(part);
    float t;
    btVector3 point, normal;
    if (radius > 0) {
      // Strictly less, so a collider just touching the sphere still goes on to the sweep: with
      // radius 2, one at distance 1.5 is skipped (2.25 < 4), one at exactly 2 is not.
      if (detail::SqrDistanceToShape(*part.shape, tr, from) < radius * radius) return;
      if (!detail::SweepShape(*part.shape, tr, from, dir, radius, maxDistance, t, point, normal)) return;
    } else {
      if (!detail::RayShape(*part.shape, tr, from, dir, maxDistance, t, normal)) return;
      point = from + dir * t;
    }
    if (out) {
      // Once the span is full, further hits are dropped, so a short span may miss the nearest one.
      if (count < static_cast<int>(out->size())) Fill((*out)[static_cast<size_t>(count++)], point, normal, t, part.collider);
    } else if (t < best || !bestPart) {
      // `best` starts at the full length, so a first hit at exactly that distance would fail `t <
      // best`; the bestPart test lets it in. On a tie the earlier hit stays.
      best = t;
      bestPoint = point;
      bestNormal = normal;
      bestPart = &part;
    }
  }

  const PhysicsWorld::Impl& world;
  LayerMask mask;
  btVector3 from, dir;
  float maxDistance;
  float radius;
  // nearest
  float best;
  btVector3 bestPoint{0, 0, 0}, bestNormal{0, 0, 0};
  ColliderRec* bestPart = nullptr;
  // all hits
  std::span<CastHit>* out = nullptr;
  int count = 0;
};

// Writes into either a pointer array or a Ref array, whichever the caller gave.
struct OverlapCallback final : btBroadphaseAabbCallback {
  OverlapCallback(const PhysicsWorld::Impl& w, LayerMask m, const btVector3& c, float r, size_t cap)
      : world(w), mask(m), centre(c), radius2(r * r), capacity(static_cast<int>(cap)) {}

  bool process(const btBroadphaseProxy* proxy) override {
    if (count >= capacity) return false;
    const Actor* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a || !world.Eligible(*a, mask)) return true;
    if (a->single) {
      Test(*a, *a->single);
    } else {
      for (ColliderRec* p : a->parts) Test(*a, *p);
    }
    return true;
  }

  void Test(const Actor& a, const ColliderRec& part) {
    // Capacity is checked again for each part because one actor can fill the array midway: with 4
    // slots and 3 used, an actor with three matching parts adds only its first.
    if (count >= capacity || !world.PartEligible(part)) return;
    // A collider exactly at the radius counts as overlapping. Both sides are squared, which saves
    // a root.
    if (detail::SqrDistanceToShape(*part.shape, a.PartTransform(part), centre) > radius2) return;
    const auto i = static_cast<size_t>(count++);
    // Overlap's callers pass one array and null for the other, so each hit is written once, at the
    // same index it is counted under.
    if (pointers) pointers[i] = part.collider;
    if (refs) refs[i] = part.collider;
  }

  const PhysicsWorld::Impl& world;
  LayerMask mask;
  btVector3 centre;
  float radius2;
  int capacity;
  Collider** pointers = nullptr;
  Ref<Collider>* refs = nullptr;
  int count = 0;
};

int Overlap(PhysicsWorld::Impl& w, const Vec3& center, float radius, LayerMask mask, size_t capacity, Collider** pointers,
            Ref<Collider>* refs) {
  // The negated comparison turns away NaN as well as negative radii; zero is allowed. Nothing is
  // synced for a request that cannot return anything.
  if (capacity == 0 || !(radius >= 0)) return 0;
  w.EnsureSynced();
  const btVector3 c = ToBt(center);
  const btVector3 extent(radius, radius, radius);
  OverlapCallback cb(w, mask, c, radius, capacity);
  cb.pointers = pointers;
  cb.refs = refs;
  // The box only preselects: for radius 1 its corners lie about 1.73 from the centre, so Test
  // measures the real distance to each shape.
  w.broadphase.aabbTest(c - extent, c + extent, cb);
  return cb.count;
}
}  // namespace

bool PhysicsWorld::Impl::Eligible(const Actor& a, LayerMask mask) const {
  // Switched-off actors keep their place in the broadphase, so queries still meet them and must
  // pass over them here.
  if (a.off) return false;
  const SceneObject& o = *a.owner;
  if (!MaskHasLayer(mask, o.layer()) || o.markedForDestroy()) return false;
  return queriesHitTriggers || !a.trigger;
}

// Checked per collider, since one part of a body can be marked for destruction while its object
// and the other parts live on.
bool PhysicsWorld::Impl::PartEligible(const ColliderRec& part) const { return !part.collider->markedForDestroy(); }

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, CastHit& hit,
                              float maxDistance, LayerMask mask) {
  // Cleared before any check, so a caller never sees an old hit after a false return.
  hit = CastHit{};
  const Vec3 d = direction.Normalized();
  if (d == Vec3::zero() || !(maxDistance > 0) || !(radius >= 0)) return false;
  Impl& w = *impl_;
  w.EnsureSynced();
  // The direction must be of unit length here, because the callback treats its hit parameter as a
  // distance.
  CastCallback cb(w, mask, ToBt(origin), ToBt(d), ClampDistance(maxDistance), radius);
  cb.Run(w.broadphase);
  if (!cb.bestPart) return false;
  Fill(hit, cb.bestPoint, cb.bestNormal, cb.best, cb.bestPart->collider);
  return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, CastHit& hit, float maxDistance, LayerMask mask) {
  // Radius 0 selects the exact ray test in CastCallback, so both casts share the same checks and
  // nearest-hit choice.
  return SphereCast(ray.origin, 0, ray.direction, hit, maxDistance, mask);
}

int PhysicsWorld::RaycastAll(const Ray& ray, std::span<CastHit> hits, float maxDistance, LayerMask mask) {
  const Vec3 d = ray.direction.Normalized();
  // Entries past the returned count are left as they were, unlike the single cast, which clears
  // its result.
  if (hits.empty() || d == Vec3::zero() || !(maxDistance > 0)) return 0;
  Impl& w = *impl_;
  w.EnsureSynced();
  CastCallback cb(w, mask, ToBt(ray.origin), ToBt(d), ClampDistance(maxDistance), 0);
  cb.out = &hits;
  cb.Run(w.broadphase);
  return cb.count;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out, LayerMask mask) {
  return Overlap(*impl_, center, radius, mask, out.size(), out.data(), nullptr);
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> out, LayerMask mask) {
  return Overlap(*impl_, center, radius, mask, out.size(), nullptr, out.data());
}

}  // namespace korrin
