#pragma once
// RayCast: a ray with one or several hits, from a point or from the pointer, keeping the hits of
// the last cast. Each enemy looks one row ahead with it.
//
// The hit array is made when the component is created, `castCount` long: set `castCount` before
// creation (AddComponentWith). Changing it later does not resize the array; a multi-hit cast keeps
// at most min(castCount, array size) hits and warns once when castCount outgrew the array.
// The main camera is the platform's screen-ray provider (installed by the render layer), taken when
// the component starts and on UpdateCamera().
#include <vector>

#include "korrin/core/component.hpp"
#include "korrin/core/math.hpp"
#include "korrin/physics/physics.hpp"

class RayCast : public korrin::Component {
 public:
  RayCast() : korrin::Component(Ticks::No) {}

  korrin::LayerMask layerMask = 0;  // set per scene
  int castCount = 2;                // hits one multi-hit cast may keep; the array's size at creation
  float maxDistance = 50;

  int hitCount = 0;                          // hits of the last cast
  std::vector<korrin::CastHit> hitResult;    // made at creation, castCount long
  korrin::Vec3 lastDirection;                // direction of the last cast from a point
  korrin::Physics::ScreenRayProvider mainCamera;

  bool hitSomethings() const { return hitCount > 0; }
  korrin::Vec3 hitPos() const { return At(0).point; }
  korrin::Vec3 hitNormal() const { return At(0).normal; }
  // The ray from the main camera through the current pointer position (MissingReference without a
  // camera).
  korrin::Ray touchRay() const;
  // A new list of the points of hits 0 .. hitCount - 1.
  std::vector<korrin::Vec3> list() const;
  const korrin::CastHit& operator[](int i) const { return At(i); }

  // Nearest hit into slot 0 (the empty record on a miss); hitCount 1 or 0, returned.
  int CastOne(const korrin::Vec3& origin, const korrin::Vec3& direction);
  int CastOne(const korrin::Ray& ray);  // lastDirection unchanged
  // castCount 1: CastOne. Otherwise up to castCount hits (at most the array's size), in the physics
  // engine's order (not sorted by distance). True when something was hit.
  bool Cast(const korrin::Vec3& origin, const korrin::Vec3& direction);
  bool Cast(const korrin::Ray& ray);  // lastDirection unchanged
  bool CastTouch();
  // `_direction` normalized and mirrored about hitNormal.
  korrin::Vec3 Reflect(const korrin::Vec3& _direction) const;
  // CastOne from the last hit point along the mirrored last direction cast from a point.
  int CastReflect();
  korrin::Vec3 GetPoint(int i) const { return At(i).point; }
  korrin::Vec3 GetNormal(int i) const { return At(i).normal; }
  void UpdateCamera();

  void OnCreate() override;
  void OnStart() override;

 private:
  // Index outside the array: std::out_of_range naming the probe and the index.
  const korrin::CastHit& At(int i) const;
  korrin::CastHit& At(int i) { return const_cast<korrin::CastHit&>(static_cast<const RayCast&>(*this).At(i)); }
  bool warnedShortArray_ = false;
};
