#pragma once
// The physics world: an engine system that owns the Bullet world of one engine.
//
// Each fixed step (FixedStep hook, order 100):
//   1. colliders and bodies whose transforms were moved by code since the last step follow them;
//   2. Bullet steps once by the engine's fixed delta;
//   3. awake dynamic bodies write their simulated pose back to their transforms;
//   4. contact-begin hooks run for every pair of colliders that touch now and did not touch after
//      the previous step, each in the engine's hook guard.
// Created on first use by Physics::World() (and so by any collider or body that enters the world).
// Bullet stays behind the implementation: nothing here includes it.
#include <memory>
#include <span>

#include "korrin/core/engine.hpp"
#include "korrin/physics/physics.hpp"

namespace korrin {

class Collider;
class RigidBody;

class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr int kOrder = 100;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Queries: see Physics.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, CastHit& hit, float maxDistance,
                  LayerMask mask);
  bool Raycast(const Ray& ray, CastHit& hit, float maxDistance, LayerMask mask);
  int RaycastAll(const Ray& ray, std::span<CastHit> hits, float maxDistance, LayerMask mask);
  int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out, LayerMask mask);
  int OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> out, LayerMask mask);

  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);
  LayerMask layerCollisionMask(int layer) const;
  void SetLayerCollision(int layerA, int layerB, bool collide);
  void SetLayerCollisionMask(int layer, LayerMask collidesWith);
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);
  void SyncTransforms();

  void SetScreenRayProvider(Physics::ScreenRayProvider provider);
  const Physics::ScreenRayProvider& screenRayProvider() const;

  // Steps the world by `dt` seconds as one fixed step does (sync, step, write back, contacts).
  void Simulate(float dt);

  // Counts of Bullet collision objects in play (bodies, and static colliders that are switched
  // on) and of pairs touching after the last step.
  int collisionObjectCount() const;
  int touchingPairCount() const;

  // EngineSystem
  void FixedStep(Engine& engine) override;
  // Colliders and bodies leave the world in their OnDisable; this frees what a component still
  // holds when it goes without one (an object destroyed while inactive holds nothing).
  void ComponentDestroyed(Component& component) override;

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Physics;
  Impl& impl() { return *impl_; }
  std::unique_ptr<Impl> impl_;
};

}  // namespace korrin
