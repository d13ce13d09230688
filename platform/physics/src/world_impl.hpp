#pragma once
// Bullet side of the physics world. Only the physics library's own sources include this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "korrin/core/engine.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics.hpp"
#include "korrin/physics/physics_world.hpp"
#include "korrin/physics/rigid_body.hpp"

namespace korrin {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

namespace detail {

struct Actor;

// One collider in the world: its Bullet shape (built at the object's scale) and where it sits.
struct ColliderRec {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  Actor* actor = nullptr;  // null only while its body is leaving with the object
  int child = -1;          // index in the body's compound shape; -1 when the actor uses `shape` itself
};

// One rigid body in the world.
struct BodyRec {
  RigidBody* body = nullptr;
  Actor* actor = nullptr;
  Vec3 pendingAcceleration;         // ForceMode::Acceleration, applied as a velocity change at the step
  Vec3 pendingAngularAcceleration;
  Vec3 movePosition;
  Quat moveRotation;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  bool hasAcceleration = false;
};

enum class ActorKind : uint8_t { Static, Body };

// One Bullet collision object: a static collider, or a body with the colliders of its object.
struct Actor {
  ActorKind kind = ActorKind::Static;
  SceneObject* owner = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
  btRigidBody* rigid = nullptr;
  ColliderRec* single = nullptr;  // static actor: its collider
  BodyRec* body = nullptr;        // body actor
  std::vector<ColliderRec*> parts;  // body actor: its colliders, in compound child order
  std::unique_ptr<btCompoundShape> compound;
  Mat4 synced;      // the transform's world matrix when the actor last followed it
  Vec3 scale = Vec3::one();  // lossy scale the shapes were built for
  Vec3 stepPosition;  // moving static: position at the previous step, for its velocity
  Vec3 velocity;      // velocity used for contacts (see PhysicsWorld::Impl::Step)
  Vec3 angularVelocity;
  Vec3 centre;        // centre of mass before the step
  int layer = 0;      // layer the broadphase filter saw when the actor entered
  int index = -1;     // in Impl::actors
  bool moving = false;   // static collider moved by code, or a trigger riding on a body's object
  bool trigger = false;  // static actor of a trigger collider
  bool inWorld = false;
  // Its one collider is switched off: it keeps its shape and Bullet object, stays in the
  // broadphase and pairs there, but touches nothing and no query finds it.
  bool off = false;
  // Body: frozen and switched off, moved by code since it was last placed (see Sync).
  bool parked = false;
  bool wasAwake = false;  // body: awake before the current step
  bool written = false;   // body: pose written to the transform after the current step

  bool mobile() const { return kind == ActorKind::Body || moving; }
  bool kinematic() const { return rigid && rigid->isKinematicObject(); }
  // The collider of compound child / manifold index `index`.
  ColliderRec* Part(int index) const {
    if (single) return single;
    if (parts.empty()) return nullptr;
    if (compound && index >= 0 && index < static_cast<int>(parts.size())) return parts[static_cast<size_t>(index)];
    return parts[0];
  }
  // World transform of a part's shape.
  btTransform PartTransform(const ColliderRec& part) const {
    const btTransform& w = object->getWorldTransform();
    if (part.child >= 0 && compound) return w * compound->getChildTransform(part.child);
    return w;
  }
};

// Bullet's world (on a btDbvtBroadphase), with work only for what is awake. Bullet predicts the
// motion of every body, asleep or not; here only awake ones (a sleeping body has no velocity, and
// its prediction is read only for bounds, which it keeps). Awake objects have their bounds
// computed anew each step; resting ones cannot have moved (code that moves one refreshes its
// bounds itself), so they keep theirs, and stay in the broadphase's moving tree: a migration to
// its resting tree and back would allocate tree nodes whenever blocks wake and fall asleep again.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

// Refuses pairs of static colliders, pairs inside one hierarchy, and pairs of layers the matrix
// turns off.
struct PairFilter final : btOverlapFilterCallback {
  const uint32_t* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A pair of colliders touching after a step, keyed by their ids (lo < hi).
struct TouchPair {
  uint64_t lo = 0, hi = 0;
  float distance = 0;
  Collider* colliderLo = nullptr;
  Collider* colliderHi = nullptr;
  Vec3 point;
  Vec3 normalToLo;  // from hi towards lo
  Vec3 velocityLo, velocityHi;  // at the point
};

}  // namespace detail

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Bullet
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<detail::DynamicsWorld> world;
  detail::PairFilter filter;

  // Our side
  std::vector<detail::Actor*> actors;  // owned; dense, swap-removed
  uint32_t matrix[kLayerCount];
  bool queriesHitTriggers = true;
  int64_t syncedFrame = -1;
  Physics::ScreenRayProvider screenRays;
  std::vector<detail::TouchPair> previous, current, begins;
  Engine* engine = nullptr;

  // Colliders and bodies entering and leaving.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void SwitchOff(Collider& c);
  void SetOff(detail::Actor& a, bool off);
  void RebuildCollider(Collider& c);
  void AddBody(RigidBody& b);
  void RemoveBody(RigidBody& b);
  void ApplyBodySettings(detail::BodyRec& rec, bool readd);

  // Actors
  detail::Actor* NewActor(detail::ActorKind kind, SceneObject& owner);
  void FreeActor(detail::Actor* a);
  void MakeStaticActor(detail::ColliderRec& rec, bool moving);
  void BuildBodyShape(detail::Actor& a);
  void Enter(detail::Actor& a);
  void Leave(detail::Actor& a);
  void PlaceStatic(detail::Actor& a, const Vec3& position, const Quat& rotation);
  std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale) const;
  static RigidBody* BodyFor(const SceneObject& o);

  // Frame work
  void Sync(float dt, bool forStep);
  void Follow(detail::Actor& a);  // moved by code: follow the transform
  void EnsureSynced();
  bool AnythingAwake() const;
  void Step(float dt);
  void CollectTouches();
  void DeliverBegins();
  void RefilterAll();

  // Query helpers
  bool Eligible(const detail::Actor& a, LayerMask mask) const;
  bool PartEligible(const detail::ColliderRec& part) const;
};

namespace detail {
// Exact geometry against our shapes (box, sphere, capsule), in world space.
bool RayShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& from, const btVector3& dir,
              float maxDistance, float& t, btVector3& normal);
// A sphere of `radius` swept from `from` along unit `dir`; the caller has made sure it does not
// overlap the shape at `from`. `point` is on the shape's surface, `normal` faces the caster.
bool SweepShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& from, const btVector3& dir,
                float radius, float maxDistance, float& t, btVector3& point, btVector3& normal);
float SqrDistanceToShape(const btCollisionShape& shape, const btTransform& tr, const btVector3& p,
                         btVector3* closest = nullptr);
}  // namespace detail

}  // namespace korrin
