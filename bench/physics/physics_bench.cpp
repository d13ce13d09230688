// The physics layer against the same work done directly on Bullet, in the same run, in a world of
// 80 boxes and one sphere. Each benchmark times batches of the layer's call and of Bullet's
// alternately and reports both per call and their ratio (layer / Bullet). The preview chain is
// measured against its budget of 0.15 ms. Heap allocations per call are counted for both sides.
//
// The queries (sweep, ray, overlap) are compared with what a Bullet user writes to get the same
// answers as the layer, checked hit for hit before timing: a sweep must skip the colliders its
// sphere overlaps where it starts, a ray those it starts inside (Bullet's plain convexSweepTest
// and rayTest report them, so from the sphere's own position half their answers would differ).
// Each query also reports the broadphase walk alone along the same path, the floor of the
// layer's way of answering (walk the tree, test each candidate exactly).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/core/random.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/physics/physics_world.hpp"
#include "korrin/physics/rigid_body.hpp"
#include "korrin_test/alloc_counter.hpp"

using namespace korrin;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct LayoutBox {
  Vec3 centre;
  float yaw;
};

// 80 unit boxes on a 10 x 8 grid, 2 apart, each turned a little; the sphere sits in front.
std::vector<LayoutBox> Layout() {
  Random::Seed(7);
  std::vector<LayoutBox> boxes;
  for (int i = 0; i < 80; ++i)
    boxes.push_back({{float(i % 10) * 2 - 9, 0.5f, float(i / 10) * 2 + 2}, Random::Range(-30.0f, 30.0f)});
  return boxes;
}
const Vec3 kSphereAt{0, 0.5f, -2};
constexpr float kSphereRadius = 0.3f;

enum class Boxes { Frozen, Drifting };

// The same world twice: through the layer, and built directly on Bullet.
struct Worlds {
  Engine engine;
  PhysicsWorld* layer = nullptr;
  SceneObject* sphere = nullptr;
  std::vector<SceneObject*> objects;  // the layer's, in the order of `bodies`

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld direct{&dispatcher, &broadphase, &solver, &config};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape sphereShape{kSphereRadius};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* directSphere = nullptr;

  explicit Worlds(Boxes kind) {
    boxShape.setMargin(0);
    direct.setGravity(btVector3(0, -9.81f, 0));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (const LayoutBox& b : Layout()) {
      const Quat q = Quat::Euler(0, b.yaw, 0);
      SceneObject* o = SceneObject::Create("box");
      o->transform().SetPositionAndRotation(b.centre, q);
      o->AddComponent<BoxCollider>();
      objects.push_back(o);
      RigidBody* rb = o->AddComponent<RigidBody>();
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.centre.x, b.centre.y, b.centre.z));
      auto body = std::make_unique<btRigidBody>(info);
      direct.addRigidBody(body.get());
      if (kind == Boxes::Frozen) {
        rb->SetConstraints(BodyConstraints::FreezeAll);
        body->setLinearFactor(btVector3(0, 0, 0));
        body->setAngularFactor(btVector3(0, 0, 0));
      } else {
        // Drifting apart, never touching, never asleep.
        const Vec3 v{float(b.centre.x) * 0.1f, 1, 0.2f};
        rb->SetUseGravity(false);
        rb->SetVelocity(v);
        body->setGravity(btVector3(0, 0, 0));
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setLinearVelocity(btVector3(v.x, v.y, v.z));
      }
      body->setDamping(0, 1 - std::exp(-0.05f));
      bodies.push_back(std::move(body));
    }
    sphere = SceneObject::Create("sphere");
    sphere->transform().SetPosition(kSphereAt);
    sphere->AddComponent<SphereCollider>(kSphereRadius);
    sphere->AddComponent<RigidBody>()->SetKinematic(true);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &sphereShape);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(kSphereAt.x, kSphereAt.y, kSphereAt.z));
    auto s = std::make_unique<btRigidBody>(info);
    s->setCollisionFlags(s->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    s->setActivationState(DISABLE_DEACTIVATION);
    direct.addRigidBody(s.get());
    directSphere = s.get();
    objects.push_back(sphere);
    bodies.push_back(std::move(s));
    layer = &Physics::World();
    engine.RunFrames(2, 0.02);
    direct.stepSimulation(0.02f, 0);
  }
  ~Worlds() {
    for (auto& b : bodies) direct.removeRigidBody(b.get());
  }
  // Index of the object hit, the same in both worlds; -1 for none.
  int IndexOf(const Transform* t) const {
    for (size_t i = 0; i < objects.size(); ++i)
      if (t == &objects[i]->transform()) return int(i);
    return -1;
  }
  int IndexOf(const btCollisionObject* o) const {
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].get() == o) return int(i);
    return -1;
  }
};

// Directions fanning into the box field from in front of it.
std::vector<Vec3> Fan(int n) {
  std::vector<Vec3> dirs;
  for (int i = 0; i < n; ++i) {
    const float a = -50 + 100.0f * float(i) / float(n - 1);
    dirs.push_back(Quat::Euler(0, a, 0) * Vec3::forward());
  }
  return dirs;
}

constexpr int kBatch = 64;

// Time and allocations of the two sides, measured batch by batch.
struct Sides {
  double layer = 0, bullet = 0;
  long layerAllocs = 0, bulletAllocs = 0;
  Clock::time_point t0, t1;
  long a0 = 0, a1 = 0;
  void StartLayer() {
    a0 = korrin_test::AllocationCount();
    t0 = Clock::now();
  }
  void StartBullet() {
    t1 = Clock::now();
    a1 = korrin_test::AllocationCount();
  }
  void End() {
    const auto t2 = Clock::now();
    const long a2 = korrin_test::AllocationCount();
    layer += Seconds(t0, t1);
    bullet += Seconds(t1, t2);
    layerAllocs += a1 - a0;
    bulletAllocs += a2 - a1;
  }
};
void Report(benchmark::State& state, const Sides& sides, double calls) {
  const double layer = sides.layer, bullet = sides.bullet;
  state.counters["layer_allocs_per_call"] = double(sides.layerAllocs) / calls;
  state.counters["bullet_allocs_per_call"] = double(sides.bulletAllocs) / calls;
  state.counters["layer_us"] = layer / calls * 1e6;
  state.counters["bullet_us"] = bullet / calls * 1e6;
  state.counters["ratio"] = bullet > 0 ? layer / bullet : 0;
}

// What a query answered: the object hit (its index, the same in both worlds) and how far along.
struct Answer {
  int object = -1;
  float distance = -1;
};

// Colliders a sphere overlaps, from Bullet's contact test (the probe object carries the sphere).
// Each object the probe reaches into, once. Bullet also reports objects up to its contact
// threshold away (2 cm), which the user leaves out by the contact's distance.
struct Touched final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* seen[32];
  int count = 0;
  const btCollisionObject* probe = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() >= 0) return 0;
    const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    for (int i = 0; i < count; ++i)
      if (seen[i] == other) return 0;
    if (count < 32) seen[count++] = other;
    return 0;
  }
};

struct SkippingSweep final : btCollisionWorld::ClosestConvexResultCallback {
  using ClosestConvexResultCallback::ClosestConvexResultCallback;
  const Touched* skip = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (int i = 0; i < skip->count; ++i)
      if (skip->seen[i] == proxy->m_clientObject) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
};

// The sweep a Bullet user writes for the layer's answer: the objects the sphere overlaps at the
// start, from a contact test there, skipped by the sweep's callback.
struct UserSweep {
  Worlds& w;
  btCollisionObject probe;
  explicit UserSweep(Worlds& worlds) : w(worlds) { probe.setCollisionShape(&w.sphereShape); }
  Answer operator()(const btVector3& from, const btVector3& dir, float length) {
    const btQuaternion id = btQuaternion::getIdentity();
    Touched skip;
    skip.probe = &probe;
    probe.setWorldTransform(btTransform(id, from));
    w.direct.contactTest(&probe, skip);
    const btVector3 to = from + dir * length;
    SkippingSweep cb(from, to);
    cb.skip = &skip;
    w.direct.convexSweepTest(&w.sphereShape, btTransform(id, from), btTransform(id, to), cb);
    if (!cb.hasHit()) return {};
    return {w.IndexOf(cb.m_hitCollisionObject), cb.m_closestHitFraction * length};
  }
};

// Whether a point lies inside a box or sphere object: what a Bullet user checks to leave out the
// colliders a ray starts in.
bool StartsInside(const btCollisionObject* o, const btVector3& p) {
  const btVector3 local = o->getWorldTransform().invXform(p);
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) return static_cast<const btBoxShape*>(shape)->isInside(local, 0);
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
    return local.length2() < r * r;
  }
  return false;
}

struct ClosestRayNotFromInside final : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestRayResultCallback::needsCollision(proxy) &&
           !StartsInside(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_rayFromWorld);
  }
};

Answer UserRay(Worlds& w, const btVector3& from, const btVector3& dir, float length) {
  const btVector3 to = from + dir * length;
  ClosestRayNotFromInside cb(from, to);
  w.direct.rayTest(from, to, cb);
  if (!cb.hasHit()) return {};
  return {w.IndexOf(cb.m_collisionObject), cb.m_closestHitFraction * length};
}

// The broadphase walk alone: every proxy whose box the (grown) path crosses, nothing tested.
struct CountAlongRay final : btBroadphaseRayCallback {
  CountAlongRay(const btVector3& dir, float length) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy*) override {
    ++found;
    return true;
  }
  int found = 0;
};
int WalkAlong(Worlds& w, const btVector3& from, const btVector3& dir, float length, float radius) {
  CountAlongRay cb(dir, length);
  const btVector3 grow(radius, radius, radius);
  w.direct.getBroadphase()->rayTest(from, from + dir * length, cb, -grow, grow);
  return cb.found;
}

// Layer (time, allocations), the Bullet user's query and the walk, each over a batch.
struct QuerySides {
  double layer = 0, user = 0, walk = 0;
  long layerAllocs = 0, userAllocs = 0;
  template <class Layer, class User, class Walk>
  void Batch(Layer&& layerBatch, User&& userBatch, Walk&& walkBatch) {
    const long a0 = korrin_test::AllocationCount();
    const auto t0 = Clock::now();
    layerBatch();
    const auto t1 = Clock::now();
    const long a1 = korrin_test::AllocationCount();
    userBatch();
    const auto t2 = Clock::now();
    const long a2 = korrin_test::AllocationCount();
    walkBatch();
    const auto t3 = Clock::now();
    layer += Seconds(t0, t1);
    user += Seconds(t1, t2);
    walk += Seconds(t2, t3);
    layerAllocs += a1 - a0;
    userAllocs += a2 - a1;
  }
  // ratio_vs_bullet leaves out that the two answer differently inside: Bullet with its iterative
  // convex cast (or ray-shape test) and, for sweeps and overlaps, a contact-test pass the user
  // needs for the same answers; the layer with closed-form shape tests plus its own bookkeeping
  // (layers, triggers, destroyed colliders, the hit records). ratio_vs_walk leaves out the exact
  // tests any answer needs after the walk, so it reads as the distance to a floor, not to a peer.
  void Report(benchmark::State& state, double calls) const {
    state.counters["layer_us"] = layer / calls * 1e6;
    state.counters["bullet_us"] = user / calls * 1e6;
    state.counters["walk_us"] = walk / calls * 1e6;
    state.counters["ratio_vs_bullet"] = user > 0 ? layer / user : 0;
    state.counters["ratio_vs_walk"] = walk > 0 ? layer / walk : 0;
    state.counters["layer_allocs_per_call"] = double(layerAllocs) / calls;
    state.counters["bullet_allocs_per_call"] = double(userAllocs) / calls;
  }
};

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

// Directions where the two hit different objects (or one misses), and the largest gap between
// their distances where they hit the same one.
struct Comparison {
  int disagreements = 0;
  float gap = 0;
  Comparison(const std::vector<Answer>& layer, const std::vector<Answer>& user) {
    for (size_t i = 0; i < layer.size(); ++i) {
      if (layer[i].object != user[i].object)
        ++disagreements;
      else if (layer[i].object >= 0)
        gap = std::max(gap, std::fabs(layer[i].distance - user[i].distance));
    }
  }
  void Report(benchmark::State& state) const {
    state.counters["disagreements"] = disagreements;
    state.counters["max_distance_gap"] = gap;
  }
};

// The exact first hit of a ray from the sphere's centre among the boxes, by slabs in each box's
// frame: the arbiter where the two disagree.
float ExactRayAmongBoxes(const Vec3& from, const Vec3& dir) {
  float best = -1;
  for (const LayoutBox& b : Layout()) {
    const Quat inv = Quat::Euler(0, b.yaw, 0).Inverse();
    const Vec3 o = inv * (from - b.centre), v = inv * dir;
    float t0 = -mathf::kInfinity, t1 = mathf::kInfinity;
    for (int k = 0; k < 3; ++k) {
      const float ok = k == 0 ? o.x : k == 1 ? o.y : o.z, vk = k == 0 ? v.x : k == 1 ? v.y : v.z;
      if (vk == 0) {
        if (std::fabs(ok) > 0.5f) t0 = mathf::kInfinity;
        continue;
      }
      float a = (-0.5f - ok) / vk, c = (0.5f - ok) / vk;
      if (a > c) std::swap(a, c);
      t0 = std::max(t0, a);
      t1 = std::min(t1, c);
    }
    if (t0 <= t1 && t0 > 0 && (best < 0 || t0 < best)) best = t0;
  }
  return best;
}

void BM_SphereSweep(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  const std::vector<Vec3> dirs = Fan(kBatch);
  const btVector3 from = Bt(kSphereAt);
  UserSweep sweep(w);
  std::vector<Answer> layerAt, userAt;
  for (const Vec3& d : dirs) {
    CastHit hit;
    layerAt.push_back(Physics::SphereCast(kSphereAt, kSphereRadius, d, hit, 30) ? Answer{w.IndexOf(hit.transform.get()), hit.distance}
                                                                               : Answer{});
    userAt.push_back(sweep(from, Bt(d), 30));
  }
  const Comparison same(layerAt, userAt);
  QuerySides sides;
  int hits = 0;
  for (auto _ : state) {
    sides.Batch(
        [&] {
          for (const Vec3& d : dirs) {
            CastHit hit;
            hits += Physics::SphereCast(kSphereAt, kSphereRadius, d, hit, 30);
          }
        },
        [&] {
          for (const Vec3& d : dirs) hits += sweep(from, Bt(d), 30).object >= 0;
        },
        [&] {
          for (const Vec3& d : dirs) hits += WalkAlong(w, from, Bt(d), 30, kSphereRadius);
        });
  }
  benchmark::DoNotOptimize(hits);
  sides.Report(state, double(state.iterations()) * kBatch);
  same.Report(state);
}

void BM_RayCast(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  const std::vector<Vec3> dirs = Fan(kBatch);
  const btVector3 from = Bt(kSphereAt);
  std::vector<Answer> layerAt, userAt;
  int layerOff = 0, userOff = 0;  // answers more than 0.1 mm from the exact one
  for (const Vec3& d : dirs) {
    CastHit hit;
    layerAt.push_back(Physics::Raycast(kSphereAt, d, hit, 30) ? Answer{w.IndexOf(hit.transform.get()), hit.distance} : Answer{});
    userAt.push_back(UserRay(w, from, Bt(d), 30));
    const float exact = ExactRayAmongBoxes(kSphereAt, d.Normalized());
    layerOff += std::fabs(layerAt.back().distance - exact) > 1e-4f;
    userOff += std::fabs(userAt.back().distance - exact) > 1e-4f;
  }
  const Comparison same(layerAt, userAt);
  QuerySides sides;
  int hits = 0;
  for (auto _ : state) {
    sides.Batch(
        [&] {
          for (const Vec3& d : dirs) {
            CastHit hit;
            hits += Physics::Raycast(kSphereAt, d, hit, 30);
          }
        },
        [&] {
          for (const Vec3& d : dirs) hits += UserRay(w, from, Bt(d), 30).object >= 0;
        },
        [&] {
          for (const Vec3& d : dirs) hits += WalkAlong(w, from, Bt(d), 30, 0);
        });
  }
  benchmark::DoNotOptimize(hits);
  sides.Report(state, double(state.iterations()) * kBatch);
  same.Report(state);
  state.counters["layer_off_exact"] = layerOff;
  state.counters["bullet_off_exact"] = userOff;
}

// Colliders within a sphere: the layer's OverlapSphere against a contact test with a sphere
// object (the Bullet user's way), at points spread over the field.
struct CountInBox final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy*) override {
    ++found;
    return true;
  }
  int found = 0;
};

void BM_OverlapSphere(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  constexpr float kRadius = 1.5f;
  std::vector<Vec3> centres;
  for (int i = 0; i < kBatch; ++i) centres.push_back({float(i % 8) * 2.5f - 9, 0.5f, float(i / 8) * 2 + 1});
  btSphereShape shape(kRadius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  std::array<Collider*, 32> found;
  auto user = [&](const Vec3& c) {
    Touched touched;
    touched.probe = &probe;
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(c)));
    w.direct.contactTest(&probe, touched);
    return touched.count;
  };
  int disagreements = 0;  // centres where the two find different sets of objects
  for (const Vec3& c : centres) {
    const int n = Physics::OverlapSphere(c, kRadius, found);
    Touched touched;
    touched.probe = &probe;
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(c)));
    w.direct.contactTest(&probe, touched);
    std::vector<int> a, b;
    for (int i = 0; i < n; ++i) a.push_back(w.IndexOf(&found[size_t(i)]->transform()));
    for (int i = 0; i < touched.count; ++i) b.push_back(w.IndexOf(touched.seen[i]));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    disagreements += a != b;
  }
  QuerySides sides;
  int total = 0;
  for (auto _ : state) {
    sides.Batch([&] { for (const Vec3& c : centres) total += Physics::OverlapSphere(c, kRadius, found); },
                [&] { for (const Vec3& c : centres) total += user(c); },
                [&] {
                  for (const Vec3& c : centres) {
                    CountInBox cb;
                    const btVector3 e(kRadius, kRadius, kRadius);
                    w.direct.getBroadphase()->aabbTest(Bt(c) - e, Bt(c) + e, cb);
                    total += cb.found;
                  }
                });
  }
  benchmark::DoNotOptimize(total);
  sides.Report(state, double(state.iterations()) * kBatch);
  state.counters["disagreements"] = disagreements;
}

// One fixed step with the sphere moving through the field: sync, step, write-back and contacts
// against Bullet's stepSimulation alone.
void BM_FixedStep(benchmark::State& state) {
  const Boxes kind = state.range(0) == 0 ? Boxes::Frozen : Boxes::Drifting;
  Worlds w(kind);
  RigidBody* sphereBody = w.sphere->GetComponent<RigidBody>();
  const int steps = 16;
  Sides sides;
  long frame = 0;
  // The sphere's path repeats after 20 pi (6,283 steps of 0.01).
  auto at = [](long f) {
    const float a = float(f % 6283) * 0.01f;
    return Vec3{9 * std::sin(a), 0.5f, 9 + 7 * std::sin(a * 1.3f)};
  };
  auto layerStep = [&](long f) {
    sphereBody->MovePosition(at(f));
    w.layer->Simulate(0.02f);
  };
  auto bulletStep = [&](long f) {
    const Vec3 p = at(f);
    w.directSphere->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    w.direct.stepSimulation(0.02f, 0);
  };
  // Frozen boxes: one whole pass of the path first, so they fall asleep, as they do in a level,
  // and every pair the sphere makes has been made once (both worlds' pair and contact stores are
  // grown). Drifting boxes: three seconds, as they drift away while the benchmark runs.
  for (const long warm = kind == Boxes::Frozen ? 6283 : 150; frame < warm; ++frame) {
    layerStep(frame);
    bulletStep(frame);
  }
  for (auto _ : state) {
    sides.StartLayer();
    for (int i = 0; i < steps; ++i) layerStep(frame + i);
    sides.StartBullet();
    for (int i = 0; i < steps; ++i) bulletStep(frame + i);
    sides.End();
    frame += steps;
  }
  Report(state, sides, double(state.iterations()) * steps);
}

// The aim preview: a 10-bounce chain of sweeps, each starting on the last hit point, in a walled
// room around the boxes. Budget 0.15 ms per chain. Bullet's chain (convexSweepTest with a skip list
// from contactTest at each origin) runs alongside for reference.
void BM_PreviewChain(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  // Walls around the field in both worlds.
  const struct {
    Vec3 c, size;
  } walls[] = {{{-11, 0.5f, 9}, {1, 4, 26}}, {{11, 0.5f, 9}, {1, 4, 26}}, {{0, 0.5f, 22}, {23, 4, 1}}, {{0, 0.5f, -4}, {23, 4, 1}}};
  std::vector<std::unique_ptr<btBoxShape>> wallShapes;
  std::vector<std::unique_ptr<btCollisionObject>> wallObjects;
  for (const auto& wall : walls) {
    SceneObject* o = SceneObject::Create("wall");
    o->transform().SetPosition(wall.c);
    o->AddComponent<BoxCollider>(wall.size);
    auto shape = std::make_unique<btBoxShape>(btVector3(wall.size.x, wall.size.y, wall.size.z) * 0.5f);
    shape->setMargin(0);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape.get());
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(wall.c.x, wall.c.y, wall.c.z)));
    w.direct.addCollisionObject(obj.get());
    wallShapes.push_back(std::move(shape));
    wallObjects.push_back(std::move(obj));
  }
  w.engine.RunFrames(1, 0.02);
  const std::vector<Vec3> dirs = Fan(16);
  btCollisionObject probe;
  probe.setCollisionShape(&w.sphereShape);
  const btQuaternion id = btQuaternion::getIdentity();
  // Each chain writes its bounce points, so the two can be compared before timing.
  auto layerChain = [&](const Vec3& start, std::vector<Vec3>* out) {
    Vec3 o = kSphereAt, d = start;
    CastHit hit;
    int b = 0;
    for (; b < 10 && Physics::SphereCast(o, kSphereRadius, d, hit, 50); ++b) {
      d = Vec3::Reflect(d.Normalized(), hit.normal);
      o = hit.point;
      if (out) out->push_back(o);
    }
    return b;
  };
  auto bulletChain = [&](const Vec3& start, std::vector<Vec3>* out) {
    btVector3 o(kSphereAt.x, kSphereAt.y, kSphereAt.z), d(start.x, start.y, start.z);
    int b = 0;
    for (; b < 10; ++b) {
      Touched skip;
      skip.probe = &probe;
      probe.setWorldTransform(btTransform(id, o));
      w.direct.contactTest(&probe, skip);
      const btVector3 to = o + d * 50;
      SkippingSweep cb(o, to);
      cb.skip = &skip;
      w.direct.convexSweepTest(&w.sphereShape, btTransform(id, o), btTransform(id, to), cb);
      if (!cb.hasHit()) break;
      const btVector3 n = cb.m_hitNormalWorld.normalized();
      d = d - n * (2 * d.dot(n));
      o = cb.m_hitPointWorld;
      if (out) out->push_back({o.x(), o.y(), o.z()});
    }
    return b;
  };
  // Bounces the two chains share (within 5 cm) before they part. Between close boxes a chain is
  // chaotic: the fraction of a millimetre by which Bullet's cast stops early at each bounce grows
  // into a different path a few bounces later, so whole chains agree only where they stay open.
  int shared = 0, whole = 0, all = 0;
  for (const Vec3& start : dirs) {
    std::vector<Vec3> a, b;
    layerChain(start, &a);
    bulletChain(start, &b);
    size_t i = 0;
    while (i < a.size() && i < b.size() && Vec3::Distance(a[i], b[i]) <= 0.05f) ++i;
    shared += int(i);
    all += int(a.size());
    whole += i == a.size() && a.size() == b.size();
  }
  Sides sides;
  int bounces = 0;
  for (auto _ : state) {
    sides.StartLayer();
    for (const Vec3& start : dirs) bounces += layerChain(start, nullptr);
    sides.StartBullet();
    for (const Vec3& start : dirs) bounces += bulletChain(start, nullptr);
    sides.End();
  }
  benchmark::DoNotOptimize(bounces);
  for (auto& obj : wallObjects) w.direct.removeCollisionObject(obj.get());
  const double chains = double(state.iterations()) * double(dirs.size());
  Report(state, sides, chains);
  state.counters["budget_150us_used"] = sides.layer / chains / 150e-6;
  state.counters["shared_bounces"] = all > 0 ? double(shared) / all : 1;
  state.counters["chains_agreeing"] = whole;
}

}  // namespace

BENCHMARK(BM_SphereSweep);
BENCHMARK(BM_RayCast);
BENCHMARK(BM_OverlapSphere);
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->ArgName("awake");
BENCHMARK(BM_PreviewChain);

BENCHMARK_MAIN();
