// The Physics facade: forwards to the current engine's world.
#include "korrin/physics/physics.hpp"

#include "korrin/core/log.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/physics/collider.hpp"
#include "korrin/physics/physics_world.hpp"

namespace korrin {

// Each side of a touch gets its own Contact with `collider` set to the opposite one, so no
// comparison with thisCollider is needed here.
Collider* Contact::otherCollider() const { return collider.get(); }
SceneObject* Contact::otherObject() const { return sceneObject.get(); }

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, CastHit& hit, float maxDistance,
                         LayerMask mask) {
  return World().SphereCast(origin, radius, direction, hit, maxDistance, mask);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, CastHit& hit, float maxDistance, LayerMask mask) {
  // The direction may have any non-zero length: the world normalises it, so maxDistance is a
  // distance and not a multiple of the vector.
  return World().Raycast(Ray(origin, direction), hit, maxDistance, mask);
}

bool Physics::Raycast(const Ray& ray, CastHit& hit, float maxDistance, LayerMask mask) {
  return World().Raycast(ray, hit, maxDistance, mask);
}

int Physics::RaycastAll(const Ray& ray, std::span<CastHit> hits, float maxDistance, LayerMask mask) {
  // Fills at most hits.size() entries, in the order the broadphase finds them and not by distance,
  // and returns how many it wrote.
  return World().RaycastAll(ray, hits, maxDistance, mask);
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out, LayerMask mask) {
  return World().OverlapSphere(center, radius, out, mask);
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::span<Ref<Collider>> out, LayerMask mask) {
  return World().OverlapSphere(center, radius, out, mask);
}

Vec3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const Vec3& gravity) { World().SetGravity(gravity); }

// The matrix stores the pairs that do collide, hence the negation. Ignoring 3 and 5 clears bit 5
// of row 3 and bit 3 of row 5; a change makes the actors leave and enter the world again.
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) { World().SetLayerCollision(layerA, layerB, !ignore); }

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !MaskHasLayer(World().layerCollisionMask(layerA), layerB);
}

// Replaces the whole row and mirrors each bit into the other rows, so a later call for another
// layer can undo part of this one.
void Physics::SetLayerCollisionMask(int layer, LayerMask collidesWith) { World().SetLayerCollisionMask(layer, collidesWith); }
LayerMask Physics::GetLayerCollisionMask(int layer) { return World().layerCollisionMask(layer); }

bool Physics::queriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { World().SetQueriesHitTriggers(hit); }
// Queries pick up moved transforms once per frame; call this to let them see a move made after
// that.
void Physics::SyncTransforms() { World().SyncTransforms(); }

void Physics::SetScreenRayProvider(ScreenRayProvider provider) { World().SetScreenRayProvider(std::move(provider)); }
const Physics::ScreenRayProvider& Physics::screenRayProvider() { return World().screenRayProvider(); }
bool Physics::hasScreenRayProvider() { return static_cast<bool>(World().screenRayProvider()); }

Ray Physics::ScreenPointToRay(Vec2 screenPoint) {
  const ScreenRayProvider& provider = World().screenRayProvider();
  // Throws instead of inventing a ray, so callers that may run without a camera test
  // hasScreenRayProvider first.
  if (!provider)
    throw MissingReference("Physics::ScreenPointToRay: no main camera; the render layer installs one with "
                           "Physics::SetScreenRayProvider");
  return provider(screenPoint);
}

}  // namespace korrin
