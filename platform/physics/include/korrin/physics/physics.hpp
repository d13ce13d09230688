#pragma once
// Physics queries and world settings of the current engine, and the records they return.
//
// Every query takes a 32-bit layer mask: a collider takes part when the bit of its object's layer
// is set. No query allocates: multi-hit queries write into the caller's fixed array and return how
// many entries they filled. Queries see colliders where they were at the last synchronisation,
// which happens before every physics step, before the first query of each frame and on
// SyncTransforms(). Colliders of objects marked for destruction take no part.
#include <cstdint>
#include <functional>
#include <span>

#include "korrin/core/math.hpp"
#include "korrin/core/object.hpp"

namespace korrin {

class Collider;
class RigidBody;
class SceneObject;
class Transform;
class PhysicsWorld;

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;
// The mask with only `layer` set; 0 for a layer outside 0..31.
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }
constexpr bool MaskHasLayer(LayerMask mask, int layer) { return (LayerBit(layer) & mask) != 0; }

// One hit of a cast. A default record is the "nothing hit" record: zero point and normal, no
// collider, no transform.
struct CastHit {
  Vec3 point;         // on the surface of the collider hit
  Vec3 normal;        // unit surface normal at the point, facing the caster
  float distance = 0;  // along the cast: how far the ray or the sphere's centre travelled
  Ref<Collider> collider;
  Ref<Transform> transform;  // the collider's transform
};

// The start of a contact between two colliders, as one of them sees it. Delivered through
// Component::OnContactBegin to the enabled components of both objects, after the physics step in
// which the two began to touch.
struct Contact {
  Ref<Collider> thisCollider;    // the receiver's own collider
  Ref<Collider> collider;        // the other collider
  Ref<SceneObject> sceneObject;  // the other collider's object
  Ref<RigidBody> rigidBody;      // the other's body; empty when the other is a static collider
  Vec3 point;                    // world point between the two surfaces
  Vec3 normal;                   // unit normal at the point, from the other towards this object
  // Velocity of this object minus that of the other at the point, just before the step in which
  // the contact began.
  Vec3 relativeVelocity;
  bool trigger = false;  // either collider is a trigger: no physical response
  // Resolved pointers for use inside the hook; null when that object is gone.
  Collider* otherCollider() const;
  SceneObject* otherObject() const;
};

class Physics {
 public:
  // The physics world of the current engine, created on first use.
  static PhysicsWorld& World();

  // Sweeps a sphere of `radius` from `origin` along `direction` (need not be unit length) up to
  // `maxDistance` and reports the nearest hit. Colliders the sphere already overlaps at `origin`
  // are not reported, so a sweep that starts on a surface moves on to the next one.
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, CastHit& hit,
                         float maxDistance = mathf::kInfinity, LayerMask mask = kAllLayers);
  // Nearest hit of a ray. A ray that starts inside a collider does not report that collider.
  static bool Raycast(const Vec3& origin, const Vec3& direction, CastHit& hit,
                      float maxDistance = mathf::kInfinity, LayerMask mask = kAllLayers);
  static bool Raycast(const Ray& ray, CastHit& hit, float maxDistance = mathf::kInfinity,
                      LayerMask mask = kAllLayers);
  // Hits of a ray, at most hits.size(), in the order the broadphase finds them (not sorted by
  // distance). Returns the number written.
  static int RaycastAll(const Ray& ray, std::span<CastHit> hits, float maxDistance = mathf::kInfinity,
                        LayerMask mask = kAllLayers);
  // Colliders touching or inside the sphere, at most out.size(), each once. Returns the count.
  static int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out, LayerMask mask = kAllLayers);
  static int OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> out,
                           LayerMask mask = kAllLayers);

  // World settings.
  static Vec3 gravity();
  static void SetGravity(const Vec3& gravity);  // default (0, -9.81, 0)
  // Layer collision matrix: which pairs of layers make contacts (all by default). Queries do not
  // use it; they use their own mask.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void SetLayerCollisionMask(int layer, LayerMask collidesWith);
  static LayerMask GetLayerCollisionMask(int layer);
  // Whether queries report trigger colliders (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  // Moves every collider to where its transform is now.
  static void SyncTransforms();

  // Screen-point rays come from the main camera, which the render layer owns: it installs a
  // provider here. The provider takes a screen point in pixels (origin bottom-left) and must stay
  // valid while installed (capture Refs, not raw pointers). An empty function removes it.
  using ScreenRayProvider = std::function<Ray(Vec2)>;
  static void SetScreenRayProvider(ScreenRayProvider provider);
  static const ScreenRayProvider& screenRayProvider();
  static bool hasScreenRayProvider();
  // The ray through a screen point; throws MissingReference when no provider is installed.
  static Ray ScreenPointToRay(Vec2 screenPoint);
};

}  // namespace korrin
