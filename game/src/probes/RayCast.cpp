/*
 * Casts rays and keeps the hits in an array sized from castCount at creation. The overloads taking
 * a direction remember it and forward to those taking a Ray, which fill the array and set
 * hitCount. CastTouch needs the ray provider fetched by UpdateCamera.
 */
#include "game/probes/RayCast.hpp"

#include <span>
#include <stdexcept>
#include <string>

#include "korrin/core/input.hpp"
#include "korrin/core/log.hpp"
#include "korrin/core/object.hpp"
#include "korrin/core/scene_object.hpp"

using korrin::CastHit;
using korrin::Ray;
using korrin::Vec3;

void RayCast::OnCreate() { hitResult.assign(static_cast<size_t>(castCount > 0 ? castCount : 0), CastHit{}); }

void RayCast::OnStart() { UpdateCamera(); }

void RayCast::UpdateCamera() { mainCamera = korrin::Physics::screenRayProvider(); }

const CastHit& RayCast::At(int i) const {
  // The bound is the number of slots, not hitCount, so callers compare with hitCount to know
  // whether a slot belongs to the last cast.
  if (i < 0 || i >= static_cast<int>(hitResult.size()))
    throw std::out_of_range("RayCast on '" + std::string(DisplayName()) + "': hit " + std::to_string(i) +
                            " is outside the " + std::to_string(hitResult.size()) + " hit slots");
  return hitResult[static_cast<size_t>(i)];
}

Ray RayCast::touchRay() const {
  if (!mainCamera)
    throw korrin::MissingReference("RayCast on '" + std::string(DisplayName()) +
                                   "': no main camera (the render layer installs it; call UpdateCamera after)");
  return mainCamera(korrin::Input::Current().pointerPosition());
}

std::vector<Vec3> RayCast::list() const {
  std::vector<Vec3> points;
  for (int i = 0; i < hitCount; ++i) points.push_back(At(i).point);
  return points;
}

int RayCast::CastOne(const Vec3& origin, const Vec3& direction) {
  // CastReflect reads this later; the Ray overloads leave it unchanged.
  lastDirection = direction;
  return CastOne(Ray(origin, direction));
}

int RayCast::CastOne(const Ray& ray) {
  // Throws when the array has no slots, before any ray is cast.
  CastHit& slot = At(0);
  hitCount = korrin::Physics::Raycast(ray, slot, maxDistance, layerMask) ? 1 : 0;
  return hitCount;
}

bool RayCast::Cast(const Vec3& origin, const Vec3& direction) {
  lastDirection = direction;
  return Cast(Ray(origin, direction));
}

bool RayCast::Cast(const Ray& ray) {
  if (castCount == 1) return CastOne(ray) > 0;
  // The array keeps its creation size; a castCount changed since is honoured up to that size, and a
  // larger one is reported once instead of silently losing hits.
  const int slots = static_cast<int>(hitResult.size());
  if (castCount > slots && !warnedShortArray_) {
    warnedShortArray_ = true;
    korrin::log::Warning("RayCast on '%.*s': castCount %d was set after creation; the hit array keeps %d hits "
                         "(set castCount with AddComponentWith)",
                         static_cast<int>(DisplayName().size()), DisplayName().data(), castCount, slots);
  }
  // With 4 slots, a castCount of 6 gives 4, 2 gives 2 and -1 gives 0, so the span never reaches
  // past the array.
  const int kept = castCount < 0 ? 0 : (castCount < slots ? castCount : slots);
  hitCount = korrin::Physics::RaycastAll(ray, std::span<CastHit>(hitResult.data(), static_cast<size_t>(kept)),
                                         maxDistance, layerMask);
  return hitCount > 0;
}

bool RayCast::CastTouch() { return Cast(touchRay()); }

Vec3 RayCast::Reflect(const Vec3& _direction) const { return Vec3::Reflect(_direction.Normalized(), hitNormal()); }

// Starts at the last hit, and CastOne stores the mirrored direction as the new lastDirection, so
// repeated calls follow the ray from bounce to bounce.
int RayCast::CastReflect() { return CastOne(hitPos(), Reflect(lastDirection)); }
