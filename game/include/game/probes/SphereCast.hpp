#pragma once
// SphereCast: sweeps a sphere along a direction and keeps the last hit, with reflection. The aim
// preview bounces its path with CastOne followed by CastReflect: each sweep starts centred on the
// previous hit point and moves on to the next surface, because a sweep never reports colliders the
// sphere already overlaps where it starts.
#include <string_view>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/physics/physics.hpp"

class SphereCast : public korrin::Component {
 public:
  SphereCast() : korrin::Component(Ticks::No) {}

  // Set per scene: layers the sweep can hit.
  korrin::LayerMask layerMask = 0;
  float maxDistance = 50;
  float radius = 1;

  // Result of the last sweep.
  bool hitSomething = false;
  korrin::CastHit hitResult;
  // Direction of the last sweep exactly as passed in (not normalized).
  korrin::Vec3 lastDirection;

  korrin::Vec3 hitPos() const { return hitResult.point; }
  korrin::Vec3 hitNormal() const { return hitResult.normal; }
  // The normalized last direction mirrored about the last hit's normal, read now.
  korrin::Vec3 relectDirection() const;

  // Sweeps `radius` from `origin` along `direction` up to `maxDistance` against `layerMask`.
  bool CastOne(const korrin::Vec3& origin, const korrin::Vec3& direction);
  // Continues from the last hit point in the mirrored direction.
  bool CastReflect();
  // The last hit's transform carries `tag`. After a miss there is no transform: the call fails
  // (MissingReference), so callers test hitSomething first.
  bool CompareHitResult(std::string_view tag) const;
};
