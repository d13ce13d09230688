/*
 * Looks for colliders in a sphere around the object, writing them to an array that OnStart sizes
 * once; Overlap throws before that.
 */
#include "game/probes/OverlapSphere.hpp"

#include <span>
#include <string>

#include "korrin/core/object.hpp"
#include "korrin/core/scene_object.hpp"

void OverlapSphere::OnStart() {
  // A negative resultMax gives no slots instead of wrapping to a huge size.
  hitResult.assign(static_cast<size_t>(resultMax > 0 ? resultMax : 0), korrin::Ref<korrin::Collider>{});
  arrayMade_ = true;
}

bool OverlapSphere::Overlap() {
  if (!arrayMade_)
    throw korrin::MissingReference("OverlapSphere on '" + std::string(DisplayName()) +
                                   "': Overlap before the component started; its result array does not exist yet");
  overlapCount = korrin::Physics::OverlapSphere(transform().position(), radius,
                                                std::span<korrin::Ref<korrin::Collider>>(hitResult), layerMask);
  return overlapCount > 0;
}

bool OverlapSphere::Overlap(float _radius) {
  // Kept, so later calls without an argument use this radius too.
  radius = _radius;
  return Overlap();
}
