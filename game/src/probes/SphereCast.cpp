/*
 * Casts a sphere and keeps its direction and hit, so a bounce can be chained from the last result.
 */
#include "game/probes/SphereCast.hpp"

#include "korrin/core/scene_object.hpp"

using korrin::Vec3;

Vec3 SphereCast::relectDirection() const { return Vec3::Reflect(lastDirection.Normalized(), hitNormal()); }

bool SphereCast::CastOne(const Vec3& origin, const Vec3& direction) {
  lastDirection = direction;
  hitSomething = korrin::Physics::SphereCast(origin, radius, direction, hitResult, maxDistance, layerMask);
  return hitSomething;
}

// Both arguments come from the previous hit, worked out before CastOne overwrites lastDirection.
bool SphereCast::CastReflect() { return CastOne(hitPos(), relectDirection()); }

bool SphereCast::CompareHitResult(std::string_view tag) const { return hitResult.transform->sceneObject().CompareTag(tag); }
