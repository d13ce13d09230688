// The physics layer against the same calls made directly on Bullet, in the same run, in a world of
// 80 boxes and one sphere. Each benchmark times batches of the layer's call and of Bullet's call
// alternately and reports both per call and their ratio (layer / Bullet). The preview chain is
// measured against its budget of 0.15 ms. Heap allocations per call are counted for both sides.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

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

struct BoxSpec {
  Vec3 centre;
  float yaw;
};

// 80 unit boxes on a 10 x 8 grid, 2 apart, each turned a little; the sphere sits in front.
std::vector<BoxSpec> Layout() {
  Random::Seed(7);
  std::vector<BoxSpec> boxes;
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
    for (const BoxSpec& b : Layout()) {
      const Quat q = Quat::Euler(0, b.yaw, 0);
      SceneObject* o = SceneObject::Create("box");
      o->transform().SetPositionAndRotation(b.centre, q);
      o->AddComponent<BoxCollider>();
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
    bodies.push_back(std::move(s));
    layer = &Physics::World();
    engine.RunFrames(2, 0.02);
    direct.stepSimulation(0.02f, 0);
  }
  ~Worlds() {
    for (auto& b : bodies) direct.removeRigidBody(b.get());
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

void BM_SphereSweep(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  const std::vector<Vec3> dirs = Fan(kBatch);
  const btQuaternion id = btQuaternion::getIdentity();
  const btVector3 from(kSphereAt.x, kSphereAt.y, kSphereAt.z);
  Sides sides;
  int hits = 0;
  for (auto _ : state) {
    sides.StartLayer();
    for (const Vec3& d : dirs) {
      CastHit hit;
      hits += Physics::SphereCast(kSphereAt, kSphereRadius, d, hit, 30);
    }
    sides.StartBullet();
    for (const Vec3& d : dirs) {
      const btVector3 to = from + btVector3(d.x, d.y, d.z) * 30;
      btCollisionWorld::ClosestConvexResultCallback cb(from, to);
      w.direct.convexSweepTest(&w.sphereShape, btTransform(id, from), btTransform(id, to), cb);
      hits += cb.hasHit();
    }
    sides.End();
  }
  benchmark::DoNotOptimize(hits);
  Report(state, sides, double(state.iterations()) * kBatch);
}

void BM_RayCast(benchmark::State& state) {
  Worlds w(Boxes::Frozen);
  const std::vector<Vec3> dirs = Fan(kBatch);
  const btVector3 from(kSphereAt.x, kSphereAt.y, kSphereAt.z);
  Sides sides;
  int hits = 0;
  for (auto _ : state) {
    sides.StartLayer();
    for (const Vec3& d : dirs) {
      CastHit hit;
      hits += Physics::Raycast(kSphereAt, d, hit, 30);
    }
    sides.StartBullet();
    for (const Vec3& d : dirs) {
      const btVector3 to = from + btVector3(d.x, d.y, d.z) * 30;
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      w.direct.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    sides.End();
  }
  benchmark::DoNotOptimize(hits);
  Report(state, sides, double(state.iterations()) * kBatch);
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
  // Let frozen boxes fall asleep first, as they do in a level.
  for (int i = 0; i < 150; ++i) {
    w.layer->Simulate(0.02f);
    w.direct.stepSimulation(0.02f, 0);
  }
  for (auto _ : state) {
    sides.StartLayer();
    for (int i = 0; i < steps; ++i) {
      const float a = float(frame + i) * 0.01f;
      sphereBody->MovePosition({9 * std::sin(a), 0.5f, 9 + 7 * std::sin(a * 1.3f)});
      w.layer->Simulate(0.02f);
    }
    sides.StartBullet();
    for (int i = 0; i < steps; ++i) {
      const float a = float(frame + i) * 0.01f;
      w.directSphere->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(9 * std::sin(a), 0.5f, 9 + 7 * std::sin(a * 1.3f))));
      w.direct.stepSimulation(0.02f, 0);
    }
    sides.End();
    frame += steps;
  }
  Report(state, sides, double(state.iterations()) * steps);
}

// The aim preview: a 10-bounce chain of sweeps, each starting on the last hit point, in a walled
// room around the boxes. Budget 0.15 ms per chain. Bullet's chain (convexSweepTest with a skip list
// from contactTest at each origin) runs alongside for reference.
struct SkipList final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* skip[16];
  int count = 0;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b,
                           int, int) override {
    const btCollisionObject* other = a->getCollisionObject();
    if (other == probe) other = b->getCollisionObject();
    for (int i = 0; i < count; ++i)
      if (skip[i] == other) return 0;
    if (count < 16) skip[count++] = other;
    return 0;
  }
  const btCollisionObject* probe = nullptr;
};

struct SkippingSweep final : btCollisionWorld::ClosestConvexResultCallback {
  using ClosestConvexResultCallback::ClosestConvexResultCallback;
  const SkipList* skip = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (int i = 0; i < skip->count; ++i)
      if (skip->skip[i] == proxy->m_clientObject) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
};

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
  Sides sides;
  int bounces = 0;
  for (auto _ : state) {
    sides.StartLayer();
    for (const Vec3& start : dirs) {
      Vec3 o = kSphereAt, d = start;
      CastHit hit;
      for (int b = 0; b < 10 && Physics::SphereCast(o, kSphereRadius, d, hit, 50); ++b, ++bounces) {
        d = Vec3::Reflect(d.Normalized(), hit.normal);
        o = hit.point;
      }
    }
    sides.StartBullet();
    for (const Vec3& start : dirs) {
      btVector3 o(kSphereAt.x, kSphereAt.y, kSphereAt.z), d(start.x, start.y, start.z);
      for (int b = 0; b < 10; ++b, ++bounces) {
        SkipList skip;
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
      }
    }
    sides.End();
  }
  benchmark::DoNotOptimize(bounces);
  for (auto& obj : wallObjects) w.direct.removeCollisionObject(obj.get());
  const double chains = double(state.iterations()) * double(dirs.size());
  Report(state, sides, chains);
  state.counters["budget_150us_used"] = sides.layer / chains / 150e-6;
}

}  // namespace

BENCHMARK(BM_SphereSweep);
BENCHMARK(BM_RayCast);
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->ArgName("awake");
BENCHMARK(BM_PreviewChain);

BENCHMARK_MAIN();
